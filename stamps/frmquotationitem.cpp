/*
 * Edits one quotation set in a date box and a remark box. Each box keeps, in its "tag" property,
 * the text it held when it was filled, so ItemChanged can tell typed input from shown data.
 * frmQuotation calls Init before exec: Modify shows the highlighted set, and New shows the
 * highlighted set's date and remark when hold-data is ticked. savePane checks the date and then
 * either creates a set in a write job that 取消 can stop, taking the highlighted set's id as
 * copyFrom when hold-data is ticked, or changes the highlighted set while passing the tags as the
 * values shown. On success it sets the caller's CurrCode, and reportSaved makes the caller re-read
 * its list.
 */
#include "stamps/frmquotationitem.h"

#include "app/core/apperror.h"
#include "app/core/boxtext.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/ids.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "app/ui/gridlooks.h"
#include "app/ui/jobwait.h"
#include "app/ui/memobox.h"
#include "app/ui/waitcursor.h"
#include "stamps/core/quotationsets.h"
#include "stamps/frmquotation.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Only line edits and memo boxes have text; any other widget reads as empty, so ItemChanged then
// compares "" with its tag.
QString textOf(const QWidget* box) {
    if (auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
    if (auto* memo = qobject_cast<const MemoBox*>(box)) return memo->text();
    return QString();
}

void paint(QWidget* box, qint32 colour) {
    const QColor c = modCommon::toQColor(colour);
    // A colour that maps to no valid QColor leaves the box's palette unchanged.
    if (!c.isValid()) return;
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, c);
    box->setPalette(pal);
}

} // namespace

frmQuotationItem::frmQuotationItem(QWidget* parent)
    : ItemDialog(parent, QStringLiteral("frmQuotationItem"), QStringLiteral("行情管理")) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto* ceMain = new QWidget(this);
    auto* form = new QFormLayout;
    txtQuotationDate = new QLineEdit(ceMain);
    txtQuotationDate->setObjectName(QStringLiteral("txtQuotationDate"));
    txtRemark = new MemoBox(ceMain);
    txtRemark->setObjectName(QStringLiteral("txtRemark"));
    txtRemark->setFixedHeight(90);
    form->addRow(QStringLiteral("行情日期:"), txtQuotationDate);
    form->addRow(QStringLiteral("说明:"), txtRemark);
    chkHoldData = new QCheckBox(QStringLiteral("新建时沿用当前数据(含邮品行情)"), ceMain);
    chkHoldData->setObjectName(QStringLiteral("chkHoldData"));
    auto* v = new QVBoxLayout(ceMain);
    v->setContentsMargins(10, 10, 10, 10);
    v->addLayout(form);
    v->addWidget(chkHoldData);
    v->addStretch(1);
    setUpEditor(ceMain);
    resize(420, 230);

    paint(txtQuotationDate, gAppStyle().NeedBackColor);
    paint(txtRemark, gAppStyle().OptionalBackColor);
}

frmQuotationItem::~frmQuotationItem() = default;

void frmQuotationItem::setBox(QWidget* box, const QString& text, const QString& tag) {
    // The tag is the baseline that ItemChanged compares against and that savePane passes to
    // changeSet as the values shown.
    box->setProperty("tag", tag);
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
    if (auto* memo = qobject_cast<MemoBox*>(box)) memo->setText(text);
}

void frmQuotationItem::Init(frmQuotation* frm, ::ActionMode mode) {
    m_caller = frm;
    setActionMode(mode);
    if (frm) setWindowTitle(frm->windowTitle());
    // Null when no caller is given or no row is highlighted; Modify then leaves the boxes empty as
    // built.
    const QuotationSets::QuotationSet* highlighted = frm ? frm->currentSet() : nullptr;
    if (mode == ::ActionMode::Modify) {
        // A change never creates a set, so Modify hides Save & New and disables the hold-data box.
        abMain()->setToolVisible(QStringLiteral("miItemSaveNew"), false);
        chkHoldData->setEnabled(false);
        if (highlighted) {
            setBox(txtQuotationDate, highlighted->date, highlighted->date);
            setBox(txtRemark, highlighted->remark, highlighted->remark);
        }
        return;
    }
    chkHoldData->setChecked(frm && frm->chkHoldData->isChecked());
    // Hold-data needs a highlighted set to copy from, so the box is disabled without one.
    if (!highlighted) chkHoldData->setEnabled(false);
    if (chkHoldData->isChecked() && highlighted) {
        // Taken over, not typed: the tags stay empty so that the close question counts them.
        setBox(txtQuotationDate, highlighted->date, QString());
        setBox(txtRemark, highlighted->remark, QString());
    } else {
        setItem(QString());
    }
}

void frmQuotationItem::setItem(const QString& text) {
    // Clears both boxes and their tags only for an empty argument; any other text leaves them as
    // they are.
    if (!text.isEmpty()) return;
    setBox(txtQuotationDate, QString(), QString());
    setBox(txtRemark, QString(), QString());
}

void frmQuotationItem::ItemNew() {
    try {
        setActionMode(kModeNew);
        // With hold-data ticked, the texts are kept for the next new set, but their tags are
        // emptied so the kept texts count as changes.
        if (chkHoldData->isChecked()) {
            txtQuotationDate->setProperty("tag", QString());
            txtRemark->setProperty("tag", QString());
        } else {
            setItem(QString());
        }
        txtQuotationDate->setFocus();
    } catch (const std::exception& e) {
        modCommon::reportError(context("ItemNew()"), e);
    }
}

bool frmQuotationItem::checkItem() {
    // One blank is a date as typed; only an empty box is refused.
    if (txtQuotationDate->text().isEmpty()) {
        Msg::warning(gLang().ERR_QUOTATION_DATE_NOT_BLANK);
        txtQuotationDate->setFocus();
        return false;
    }
    return true;
}

bool frmQuotationItem::ItemChanged() const {
    for (const QWidget* box : {static_cast<const QWidget*>(txtQuotationDate), static_cast<const QWidget*>(txtRemark)})
        if (box->isEnabled() && textOf(box) != box->property("tag").toString()) return true;
    return false;
}

bool frmQuotationItem::savePane() {
    if (!checkItem() || !m_caller) return false;
    try {
        WaitCursor wait;
        // Stored as names are, its digits folded: " ２０２５－０３ " is the set of 2025-03 and sorts
        // with it. Blanks alone stay a date as typed.
        const QString typed = txtQuotationDate->text();
        const QString folded = boxText::storedName(modCommon::foldWidth(typed));
        const QString date = folded.isEmpty() ? typed : folded;
        const QString remark = txtRemark->text();
        if (actionMode() == kModeNew || actionMode() == kModeSaveNew) {
            const QuotationSets::QuotationSet* highlighted = m_caller->currentSet();
            // 0 when hold-data is off or no set is highlighted.
            const qint64 copyFrom = chkHoldData->isChecked() && highlighted ? highlighted->id : 0;
            qint32 id = 0;
            // A price row for every stamp: beside the window, and 取消 rolls the whole set back.
            if (JobWait::runWrite(this, QString(), [&](db::JobControl& control, db::Connection& conn) {
                    control.setStep(QStringLiteral("正在写入新行情的价格"));
                    id = QuotationSets::createSet(conn, date, remark, copyFrom, {control.stepListener()});
                }) != db::LongJob::Outcome::Done)
                return false; // 取消: nothing was written; the input stays in the boxes.
            // -1: the id range is used up; the set's transaction is closed before the warning.
            if (id == -1) {
                modCommon::msgWarning(modStamp::idLimitText());
                return false;
            }
            // Any non-positive id other than -1 is an error; the catch below reports it and the
            // input stays in the boxes.
            if (id <= 0) throw AppError(3021, QStringLiteral("No new quotation set id could be read."));
            // reportSaved's RefreshList then stands on the new set.
            m_caller->CurrCode = id;
        } else if (actionMode() == kModeModify && ItemChanged()) {
            const QuotationSets::QuotationSet* highlighted = m_caller->currentSet();
            if (!highlighted) throw AppError(3021, QStringLiteral("No quotation set is highlighted."));
            const qint64 id = highlighted->id;
            // The tags hold the date and remark as they were shown; changeSet answers false when
            // it did not store the set.
            const std::pair<QString, QString> shown{txtQuotationDate->property("tag").toString(),
                                                    txtRemark->property("tag").toString()};
            if (!QuotationSets::changeSet(modCommonDB::gConn(), id, date, remark, shown)) {
                // No keeps what was typed; Yes shows what the other copy stored, and the next save
                // writes over that.
                if (Msg::question(
                        QStringLiteral("此行情已被本程序的另一个副本修改，未保存。是否载入已保存的日期和说明？"),
                        Msg::Buttons::YesNoDefaultNo) == Msg::Answer::Yes) {
                    // All sets are re-read and the one with this id is shown; if it no longer
                    // exists, the boxes keep what was typed.
                    for (const QuotationSets::QuotationSet& set : QuotationSets::listSets(modCommonDB::gConn()))
                        if (set.id == id) {
                            setBox(txtQuotationDate, set.date, set.date);
                            setBox(txtRemark, set.remark, set.remark);
                        }
                }
                // Both answers end the save unfinished, so the dialog stays open.
                return false;
            }
            m_caller->CurrCode = id;
        }
        return true;
    } catch (const std::exception& e) {
        // The input stays in the boxes for another try.
        modCommon::reportError(context("ItemSave()"), e);
        return false;
    }
}

void frmQuotationItem::reportSaved() {
    // The caller re-reads its list and stands on the CurrCode set in savePane.
    m_caller->RefreshList(false);
    // A set has now been saved and is highlighted, so hold-data can be offered for the next new
    // set even if the box was disabled at Init.
    if (actionMode() == kModeSaveNew) chkHoldData->setEnabled(true);
}

void frmQuotationItem::newInPane(bool) {
    // Queued events run first, before ItemNew resets the boxes for the next set.
    QApplication::processEvents();
    ItemNew();
}
