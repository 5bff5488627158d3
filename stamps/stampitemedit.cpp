// The edit half of the stamp item pane: starting a new stamp, a copy or a change, the change
// tests, the save and the delete. The checks and writes themselves live in stampedit.h; this file
// only gathers what the pane shows and puts the result back.
#include "stamps/stampitemtab.h"

#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/ui/listgrid.h"
#include "app/ui/telvonpicturebox.h"
#include "app/ui/widgethelpers.h"
#include "classes/core/modclass.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCheckBox>

namespace {

const QString kFieldClass = QStringLiteral("class");
const QString kFieldMintPrice = QStringLiteral("priceMarketNew");
const QString kFieldUsedPrice = QStringLiteral("priceMarketCancel");

// Each lookup box shows the name of its stored code, looked up in the matching class array at the
// time of the call.
RecordForm::NameOf nameIn(const XArrayPtr& classes) {
    // The global arrays are reloaded in place, so holding the pointer sees every reload.
    return [classes](const QString& code) { return modClass::getClassName(*classes, code); };
}

} // namespace

// Change tracking, isChanged and markSaved all work by these keys, so the two price keys must stay
// the same as kFieldMintPrice and kFieldUsedPrice.
void StampItemTab::bindForm() {
    using Kind = RecordForm::Kind;
    m_form.addLookup(kFieldClass, txtClass, nameIn(gxStampClass));
    m_form.addLookup(QStringLiteral("unit"), txtUnit, nameIn(gxUnitClass));
    m_form.addLookup(QStringLiteral("type"), txtStampType, nameIn(gxTypeClass));
    m_form.addLookup(QStringLiteral("money"), txtValueMoney, nameIn(gxMoneyClass));
    m_form.addField(QStringLiteral("stampName"), Kind::Text, txtStampName);
    m_form.addField(QStringLiteral("stampCode"), Kind::Text, txtStampCode);
    m_form.addField(QStringLiteral("publishDate"), Kind::Date, txtPublishDate);
    m_form.addField(QStringLiteral("priceOri"), Kind::Number, txtPriceOri);
    m_form.addField(QStringLiteral("description"), Kind::Text, txtDescription);
    m_form.addField(QStringLiteral("memo"), Kind::Text, txtMemo);
    m_form.addField(QStringLiteral("hasScattered"), Kind::Check, chkHasScattered);
    m_form.addField(kFieldMintPrice, Kind::Number, txtPriceMarketNew);
    m_form.addField(kFieldUsedPrice, Kind::Number, txtPriceMarketCancel);
}

// Any changed field other than the two market prices counts; the prices are tracked on their own
// by QuotationChanged. The argument is ignored.
bool StampItemTab::ItemChanged(const QString&) const {
    for (const QString& field : m_form.changedFields())
        if (field != kFieldMintPrice && field != kFieldUsedPrice) return true;
    return false;
}

// "ALL" tests both prices, a box name tests only its own price, and any other name answers false.
// For example, "txtPriceMarketNew" with only the used price changed answers false.
bool StampItemTab::QuotationChanged(const QString& field) const {
    const bool all = field == QLatin1String("ALL");
    if ((all || field == QLatin1String("txtPriceMarketNew")) && m_form.isChanged(kFieldMintPrice)) return true;
    return (all || field == QLatin1String("txtPriceMarketCancel")) && m_form.isChanged(kFieldUsedPrice);
}

void StampItemTab::ItemNew(bool isHoldData) {
    try {
        ActionMode = stampEdit::kModeNew;
        // With isHoldData the boxes keep what they show as the new stamp's start; otherwise
        // loading "" clears them.
        if (!isHoldData) setItem(QString());
        setCurrTab(0);
        txtStampName->setFocus();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("StampItemTab.ItemNew()"), e);
    }
}

void StampItemTab::ItemNewCopy(const QString& itemId) {
    try {
        // The mode is set before the source stamp is loaded, so the save that follows inserts a
        // new stamp with the copied values instead of changing itemId.
        ActionMode = stampEdit::kModeNew;
        setCurrTab(0);
        setItem(itemId);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("StampItemTab.ItemNewCopy()"), e);
    }
}

void StampItemTab::ItemModify(const QString& itemId) {
    try {
        ActionMode = stampEdit::kModeModify;
        setItem(itemId);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("StampItemTab.ItemModify()"), e);
    }
}

// Gathers what the pane shows into one StampInput; the number texts come from cleanText, without
// prefix, suffix or surrounding spaces.
stampEdit::StampInput StampItemTab::editInput() const {
    stampEdit::StampInput in;
    in.actionMode = ActionMode;
    in.stampId = IDCurr;
    in.className = ClassName();
    stampEdit::StampFields& f = in.fields;
    f.classCode = classCode();
    f.stampCode = StampCode();
    f.stampName = StampName();
    f.publishDate = PublishDate();
    f.unitCode = UnitCode();
    f.typeCode = TypeCode();
    f.valueMoneyCode = ValueMoneyCode();
    f.remark = Description();
    f.memo = Memo();
    f.hasScattered = HasScattered();
    // The code as loaded, kept in the box's tag, lets the check tell an unchanged code from a
    // newly typed one.
    in.stampCodeLoaded = modCommon::tagOf(txtStampCode);
    in.priceOriText = txtPriceOri->cleanText();
    in.priceMarketNewText = txtPriceMarketNew->cleanText();
    in.priceMarketCancelText = txtPriceMarketCancel->cleanText();
    in.fieldsChanged = ItemChanged();
    in.pricesChanged = QuotationChanged();
    in.picture.present = HasPicture();
    in.picture.changed = imgSmall->Changed();
    in.picture.bytes = m_picData;
    in.picture.ext = m_picExt;
    // The theme arrays are passed as shared pointers, not copies.
    in.themes = m_xTheme;
    in.themesLoaded = m_xThemeOri;
    return in;
}

// Focus::None leaves both the focus and the tab alone; any other value switches to the first tab
// and focuses that box.
void StampItemTab::focusBox(stampEdit::Focus focus) {
    QWidget* box = nullptr;
    switch (focus) {
    case stampEdit::Focus::Class: box = txtClass; break;
    case stampEdit::Focus::StampCode: box = txtStampCode; break;
    case stampEdit::Focus::StampName: box = txtStampName; break;
    case stampEdit::Focus::PriceOri: box = txtPriceOri; break;
    case stampEdit::Focus::PriceMarketNew: box = txtPriceMarketNew; break;
    case stampEdit::Focus::PriceMarketCancel: box = txtPriceMarketCancel; break;
    case stampEdit::Focus::None: break;
    }
    if (!box) return;
    setCurrTab(0);
    box->setFocus();
}

bool StampItemTab::ItemSave() {
    try {
        // What leaving the date box would have done: a save from the tool bar takes no focus.
        if (!m_readOnly) normalizePublishDate();
        stampEdit::StampInput in = editInput();
        const auto r = saveAsking<stampEdit::SaveResult>([&in](bool confirmed) {
            in.duplicateCodeConfirmed = confirmed;
            return stampEdit::saveStamp(in);
        });
        // A refused or declined save wrote nothing, so only the focus moves and the pane keeps the
        // user's input.
        if (!r.saved) {
            focusBox(r.focus);
            return false;
        }
        // Only New and Modify adopt the id, a new stamp taking the id the save gave it.
        if (ActionMode == stampEdit::kModeNew || ActionMode == stampEdit::kModeModify) {
            IDCurr = r.stampId;
            // What was stored is now the loaded state, so a second save finds nothing to write.
            m_form.markSaved();
            modXArrayDB::copyXArray(*m_xTheme, *m_xThemeOri);
            imgSmall->setChanged(false);
        }
        // While ItemChange is emitted the mode reads Saved, and Idle afterwards; the signal goes
        // out only when something was written, so the lists reload only then.
        ActionMode = qint16(::ActionMode::Saved);
        if (r.written) emit ItemChange(false, int(::ActionMode::Saved));
        ActionMode = qint16(::ActionMode::Idle);
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("StampItemTab.ItemSave()"), e);
        return false;
    }
}

void StampItemTab::ItemDelete() {
    try {
        // With no stamp loaded there is nothing to delete.
        if (IDCurr.trimmed().isEmpty()) return;
        if (!confirmItemDelete(stampEdit::deleteRefusal(IDCurr))) return;
        stampEdit::deleteStamp(IDCurr);
        // ItemChange reports Deleted only after deleteStamp returned without throwing.
        emit ItemChange(false, int(::ActionMode::Deleted));
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("StampItemTab.ItemDelete()"), e);
    }
}

void StampItemTab::ImageExport() {
    stampEdit::PictureState picture;
    picture.present = HasPicture();
    picture.bytes = m_picData;
    picture.ext = m_picExt;
    // The picture goes into the images folder beside the program; an empty path shows the message
    // as a warning, any other path as information.
    const stampEdit::PictureExport done = stampEdit::exportPicture(
        QCoreApplication::applicationDirPath() + QStringLiteral("/images"), StampCode(), StampName(), picture);
    if (done.path.isEmpty())
        modCommon::msgWarning(done.message);
    else
        modCommon::msgInfo(done.message);
}
