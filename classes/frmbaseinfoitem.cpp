/*
 * Runs the one-box row editor that a frmBaseInfo list dialog opens for a new row, a row inserted
 * before the current one, or a rename. Init takes the mode, table, title and current row from the
 * list dialog. savePane checks the name and writes it through modBaseInfo in the way the mode
 * asks, and reportSaved makes the list read its rows again. The name box's "tag" property holds
 * the name it was loaded with; nameChanged, the rename write and the close question all compare
 * against it. Init must run before any save, because m_frm and m_table stay empty until then.
 */
#include "classes/frmbaseinfoitem.h"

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
#include "app/ui/widgethelpers.h"
#include "classes/core/modbaseinfo.h"
#include "classes/frmbaseinfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// A new row found no code left in the user's range; the row's transaction is closed by now.
bool idRangeFull() {
    modCommon::msgWarning(modStamp::idLimitText());
    // Returns false so savePane can return this call's result directly, and the editor stays open.
    return false;
}

} // namespace

frmBaseInfoItem::frmBaseInfoItem(QWidget* parent) : ItemDialog(parent, QStringLiteral("frmBaseInfoItem"), QString()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    // Both controls sit on one client widget, which the base dialog takes as its editor area.
    auto* client = new QWidget(this);
    txtClassName = new QLineEdit(client);
    txtClassName->setObjectName(QStringLiteral("txtClassName"));
    chkHoldData = new QCheckBox(QStringLiteral("新建时沿用当前数据"), client);
    chkHoldData->setObjectName(QStringLiteral("chkHoldData"));
    auto* form = new QFormLayout(client);
    form->addRow(QStringLiteral("名称:"), txtClassName);
    form->addRow(QString(), chkHoldData);
    setUpEditor(client);
    // One box: Enter saves it, as 保存 does.
    connect(txtClassName, &QLineEdit::returnPressed, this, [this] { abMain()->runTool(QStringLiteral("miItemSave")); });
    resize(360, 140);
}

void frmBaseInfoItem::Init(frmBaseInfo* frm, int ActionMode) {
    const QString ctx = QStringLiteral("frmBaseInfoItem.Init()");
    try {
        m_frm = frm;
        // The caller's int is cast to the base dialog's mode enum; the Mode values 0, 1, 6 and 7
        // are then compared through actionMode().
        setActionMode(::ActionMode(ActionMode));
        m_table = frm->tableName();
        setWindowTitle(frm->windowTitle());
        // The box is editable in every mode and gets the style's colour for a required field.
        modCommon::setReadOnly(txtClassName, false, modCommon::toQColor(gAppStyle().NeedBackColor));
        // Hold-data starts from the list dialog's own check box.
        chkHoldData->setChecked(frm->chkHoldData->isChecked());
        // Rename and insert each work on a single row, so save-and-new is switched off and
        // hold-data has no use.
        if (actionMode() == ModeRename || actionMode() == ModeInsert) {
            abMain()->setToolEnabled(QStringLiteral("miItemSaveNew"), false);
            chkHoldData->setEnabled(false);
        }
        if (actionMode() == ModeRename) {
            // A rename loads the row's current name as the loaded value, so nameChanged stays
            // false until the user edits it; the rest of Init concerns new rows only.
            modCommon::setTagText(txtClassName, frm->ClassName());
            return;
        }
        // A held name is copied only when the list has rows and the current class code is not
        // "-1".
        const bool hasRow = frm->rowCount() > 0 && frm->classCode() != QLatin1String("-1");
        // Disabling the option on an empty list leaves its checked state as it was.
        if (frm->rowCount() == 0) chkHoldData->setEnabled(false);
        if (chkHoldData->isChecked() && hasRow) {
            // An empty tag makes the held name count as changed.
            txtClassName->setText(frm->ClassName());
            txtClassName->setProperty("tag", QString());
        } else {
            // Otherwise both the box and its loaded value are blank, so an untouched box counts as
            // unchanged.
            modCommon::setTagText(txtClassName, QString());
        }
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

// This is an exact comparison with no trimming or folding, so an added space or a change of case
// counts as a change.
bool frmBaseInfoItem::nameChanged() const {
    return txtClassName->text() != modCommon::tagOf(txtClassName);
}

bool frmBaseInfoItem::validate() {
    const QString name = txtClassName->text();
    // Only a rename sends the row's own code to the name check; every other mode, and a missing
    // list dialog, send 0.
    const qint32 ownCode = actionMode() == ModeRename && m_frm ? m_frm->classCode().toInt() : 0;
    switch (modBaseInfo::checkName(modCommonDB::gConn(), m_table, name, ownCode)) {
    case modBaseInfo::NameCheck::Empty:
        modCommon::msgWarning(gLang().ERR_CLASS_NAME_NOT_BLANK);
        txtClassName->setFocus();
        return false;
    case modBaseInfo::NameCheck::Duplicate:
        modCommon::msgWarning(modBaseInfo::duplicateNameText());
        txtClassName->setFocus();
        return false;
    case modBaseInfo::NameCheck::Ok:
        break;
    }
    return true;
}

// m_lastValidation is set before anything else, so a failure after validation still lets
// closesAfterFailedSave close the editor.
bool frmBaseInfoItem::savePane() {
    const QString ctx = QStringLiteral("frmBaseInfoItem.Save()");
    try {
        m_lastValidation = validate();
        if (!m_lastValidation) return false;
        if (!m_frm) return false;
        // Stored as the duplicate test compares it, trimmed and folded.
        const QString name = boxText::storedName(txtClassName->text());
        qint32 code = 0;
        switch (actionMode()) {
        case ModeNew:
        case ModeSaveNew:
            // Both new modes append the row at the end of the list.
            code = modBaseInfo::appendRow(modCommonDB::gConn(), m_table, name);
            if (code == 0) return idRangeFull();
            break;
        case ModeInsert:
            // An insert places the new row before the list's current row, which is identified by
            // its code.
            code = modBaseInfo::insertRowBefore(modCommonDB::gConn(), m_table, name, m_frm->classCode().toInt());
            if (code == 0) return idRangeFull();
            break;
        case ModeRename:
            // A rename keeps the row's code; an unchanged name writes nothing and still counts as
            // saved.
            code = m_frm->classCode().toInt();
            if (nameChanged()) {
                QString stored;
                // The tag goes along as the name the write expects to replace; on false, stored
                // holds the name that was found instead.
                if (!modBaseInfo::renameRow(modCommonDB::gConn(), m_table, code, name, modCommon::tagOf(txtClassName),
                                            &stored)) {
                    // No keeps the name typed; Yes shows the name the other copy stored, and the
                    // next save writes over that one.
                    if (Msg::question(
                            QStringLiteral("此项的名称已被本程序的另一个副本修改为“%1”，未保存。是否载入已保存的名称？")
                                .arg(stored),
                            Msg::Buttons::YesNoDefaultNo) == Msg::Answer::Yes)
                        modCommon::setTagText(txtClassName, stored);
                    // Nothing was saved: a close that asked to save leaves the dialog open.
                    m_lastValidation = false;
                    return false;
                }
            }
            break;
        // Any other mode writes nothing.
        default:
            return false;
        }
        // The list dialog takes the stored row's code as its current code.
        m_frm->CurrCode = code;
        return true;
    } catch (const std::exception& e) {
        // m_lastValidation is still true here, so a close that asked to save closes anyway.
        modCommon::reportError(ctx, e);
        return false;
    }
}

void frmBaseInfoItem::reportSaved() {
    // The list is read again after every save, so the stored row shows and the tools follow the
    // new row count.
    m_frm->ActionMode = ActionMode::Saved;
    m_frm->DataChanged = true;
    m_frm->RefreshList(false);
}

// After save-new, hold clears only the loaded value, so the kept name counts as changed; without
// hold, both the text and the loaded value are cleared.
void frmBaseInfoItem::newInPane(bool hold) {
    QApplication::processEvents();
    if (hold)
        txtClassName->setProperty("tag", QString());
    else
        modCommon::setTagText(txtClassName, QString());
    txtClassName->setFocus();
}
