/*
 * The edit half of the stamp pane gathers the pane's boxes, tags, change flags, picture and theme
 * arrays into one stampEdit::StampInput and hands it to the stampEdit functions for checking,
 * saving, reading, delete refusal and deleting. editInput is the one gathering point:
 * anythingChanged tests its flags and saveRecord sends it. The change tests split the form's
 * fields into the stamp-row fields and the two market prices (kFieldMintPrice, kFieldUsedPrice).
 * Every database call goes through modCommonDB::gConn(), and a stored read is keyed by the current
 * quotation set.
 */
#include "stamps/stampitemtab.h"

#include "app/core/appevents.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/amountbox.h"
#include "app/ui/longtextbox.h"
#include "app/ui/telvonpicturebox.h"
#include "app/ui/widgethelpers.h"
#include "stamps/core/modquotation.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>

StampItemTab::StampItemTab(QWidget* parent) : StampItemView(parent) {}

StampItemTab::~StampItemTab() = default;

// Any changed field other than the two market prices counts. For example, changed fields
// {priceMarketNew, memo} give true through memo, while {priceMarketNew} alone gives false. The
// parameter is never read, so every call tests all fields.
bool StampItemTab::ItemChanged(const QString&) const {
    for (const QString& field : m_form.changedFields())
        if (field != kFieldMintPrice && field != kFieldUsedPrice) return true;
    return false;
}

// "ALL" tests both prices, and a box name tests only its own price. For example,
// "txtPriceMarketCancel" with only the mint price changed skips the first test and fails the
// second.
bool StampItemTab::QuotationChanged(const QString& field) const {
    const bool all = field == QLatin1String("ALL");
    if ((all || field == QLatin1String("txtPriceMarketNew")) && m_form.isChanged(kFieldMintPrice)) return true;
    return (all || field == QLatin1String("txtPriceMarketCancel")) && m_form.isChanged(kFieldUsedPrice);
}

bool StampItemTab::anythingChanged() const {
    const stampEdit::StampInput in = editInput();
    // The form, price and picture flags come first, so the theme comparison runs only when none of
    // them is set.
    if (in.fieldsChanged || in.pricesChanged || in.picture.changed) return true;
    // Without either theme array there is nothing to compare, so the themes count as unchanged.
    if (!in.themes || !in.themesLoaded) return false;
    const stampEdit::ThemeChanges themes = stampEdit::themeChanges(*in.themes, *in.themesLoaded, false);
    return !themes.link.isEmpty() || !themes.unlink.isEmpty();
}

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
    // The stamp code as loaded is the box's tag, passed apart from its current text.
    in.stampCodeLoaded = modCommon::tagOf(m_details->txtStampCode);
    // cleanText is the spin box text without prefix, suffix or surrounding spaces, so the save
    // sees exactly what was typed.
    in.priceOriText = m_details->txtPriceOri->cleanText();
    in.priceMarketNewText = m_details->txtPriceMarketNew->cleanText();
    in.priceMarketCancelText = m_details->txtPriceMarketCancel->cleanText();
    // Only an AmountBox can report an untouched value; a plain QDoubleSpinBox gives nullopt.
    const auto untouched = [](QDoubleSpinBox* box) {
        const auto* amount = qobject_cast<AmountBox*>(box);
        return amount ? amount->untouched() : std::nullopt;
    };
    in.priceOriKept = untouched(m_details->txtPriceOri);
    in.priceMarketNewKept = untouched(m_details->txtPriceMarketNew);
    in.priceMarketCancelKept = untouched(m_details->txtPriceMarketCancel);
    in.fieldsChanged = ItemChanged();
    in.nameChanged = m_form.isChanged(QStringLiteral("stampName"));
    in.remarkChanged = m_form.isChanged(QStringLiteral("description"));
    in.memoChanged = m_form.isChanged(QStringLiteral("memo"));
    in.pricesChanged = QuotationChanged();
    in.picture.present = HasPicture();
    in.picture.changed = imgSmall->Changed();
    in.picture.bytes = m_picData;
    in.picture.ext = m_picExt;
    // The theme arrays are passed as the shared pointers the details tab holds, together with the
    // row snapshot and price set taken at load.
    in.themes = m_details->themes;
    in.themesLoaded = m_details->themesLoaded;
    in.loaded = m_stored;
    in.priceSet = m_priceSet;
    return in;
}

// Focus::None leaves box null, and the null is still handed to focusOnFirstTab.
void StampItemTab::focusBox(stampEdit::Focus focus) {
    QWidget* box = nullptr;
    switch (focus) {
    case stampEdit::Focus::Class:
        box = m_details->txtClass;
        break;
    case stampEdit::Focus::StampCode:
        box = m_details->txtStampCode;
        break;
    case stampEdit::Focus::StampName:
        box = m_details->txtStampName;
        break;
    case stampEdit::Focus::PriceOri:
        box = m_details->txtPriceOri;
        break;
    case stampEdit::Focus::PriceMarketNew:
        box = m_details->txtPriceMarketNew;
        break;
    case stampEdit::Focus::PriceMarketCancel:
        box = m_details->txtPriceMarketCancel;
        break;
    case stampEdit::Focus::Unit:
        box = m_details->txtUnit;
        break;
    case stampEdit::Focus::Type:
        box = m_details->txtStampType;
        break;
    case stampEdit::Focus::ValueMoney:
        box = m_details->txtValueMoney;
        break;
    case stampEdit::Focus::None:
        break;
    }
    focusOnFirstTab(box);
}

ItemPaneBase::SaveOutcome StampItemTab::saveRecord() {
    stampEdit::StampInput in = editInput();
    // Before each saveStamp call, the callback sets duplicateCodeConfirmed on the same captured
    // input, so every attempt sends identical fields.
    const auto r = saveAsking<stampEdit::SaveResult>([&in](bool confirmed) {
        in.duplicateCodeConfirmed = confirmed;
        return stampEdit::saveStamp(modCommonDB::gConn(), in);
    });
    // A refused save moves the focus to the box the result names.
    if (!r.saved) focusBox(r.focus);
    SaveOutcome outcome(r.saved, r.written, r.stampId);
    outcome.changedElsewhere = r.changedElsewhere;
    outcome.stored = r.stored;
    return outcome;
}

db::RowSnapshot StampItemTab::readStored(RecordId id) const {
    // No record reads nothing from the database and gives an empty snapshot.
    if (id == kNoRecord) return {};
    return stampEdit::readStored(modCommonDB::gConn(), id, currentQuotation().id());
}

// This resets the three change sources editInput reads: the form, the themes and the small
// picture's changed flag.
void StampItemTab::markSaved() {
    m_form.markSaved();
    m_details->markThemesSaved();
    imgSmall->setChanged(false);
}

QString StampItemTab::deleteRefusal(RecordId id) const {
    return stampEdit::deleteRefusal(modCommonDB::gConn(), id);
}

void StampItemTab::deleteRecord(RecordId id) {
    stampEdit::deleteStamp(modCommonDB::gConn(), id);
}

void StampItemTab::ImageExport() {
    stampEdit::PictureState picture;
    picture.present = HasPicture();
    picture.bytes = m_picData;
    picture.ext = m_picExt;
    // The file goes under the program folder's images directory and is named from the stamp code
    // and name. An empty path marks a failure, which is shown as a warning with the returned
    // message.
    const stampEdit::PictureExport done = stampEdit::exportPicture(
        QCoreApplication::applicationDirPath() + QStringLiteral("/images"), StampCode(), StampName(), picture);
    if (done.path.isEmpty())
        modCommon::msgWarning(done.message);
    else
        modCommon::msgInfo(done.message);
}
