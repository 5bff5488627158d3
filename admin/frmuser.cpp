/*
 * Runs the user window: the constructor builds the tool bar, the id and password boxes, the
 * login-list flag and the grid, connects tool clicks and row changes, and loads the list. Tool
 * keys go to the Item methods, and a row change loads that user through setItem and loadStored,
 * which also keep the snapshot a modify save is compared with. m_editing, m_actionMode and
 * m_currId are shared state: setItemReadOnly sets m_editing, and setItemToolStatus enables tools
 * from it and from m_currId. A typed password is hashed in hashBeside, whose m_hashing flag blocks
 * a second save and closing.
 */
#include "admin/frmuser.h"

#include "admin/core/useradmin.h"
#include "app/core/besidework.h"
#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/modcommondb.h"
#include "app/db/passwordhash.h"
#include "app/ui/actionbar.h"
#include "app/ui/gridlooks.h"
#include "app/ui/helppages.h"
#include "app/ui/listgrid.h"
#include "app/ui/tooltable.h"
#include "app/ui/waitcursor.h"
#include "app/ui/widgethelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Asked by closeEvent when the window is closed while a user is being edited.
const QString kUnsaved = QStringLiteral("您还未保存当前记录。确认保存吗？");

} // namespace

frmUser::frmUser(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUser"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("用户管理"));
    m_listCols = std::make_shared<XArray>();

    abMain = new ActionBar(this);
    abMain->addToolBar(QStringLiteral("barMain"), QStringLiteral("工具栏"));
    // toolClick matches these keys, and setItemToolStatus enables the six item keys by the same
    // names.
    const ToolEntry tools[] = {
        {"miItemNew", "新建", ""},    {"miItemModify", "修改", ""},
        {"miItemSave", "保存", ""},   {"miItemSaveNew", "保存并新建", ""},
        {"miItemCancel", "取消", ""}, {"miItemDelete", "删除", ""},
        {"-", nullptr, nullptr},      {"miHelp", "帮助", ""},
        {"-", nullptr, nullptr},      {"miFileExit", "退出", ""},
    };
    addToolTable(abMain, QStringLiteral("barMain"), tools);

    auto* ceMain = new QWidget(this);
    ceMain->setObjectName(QStringLiteral("ceMain"));
    txtUserId = new QLineEdit(ceMain);
    txtUserId->setObjectName(QStringLiteral("txtUserId"));
    txtUserPwd = new QLineEdit(ceMain);
    txtUserPwd->setObjectName(QStringLiteral("txtUserPwd"));
    txtUserPwd->setEchoMode(QLineEdit::Password);
    chkShow = new QCheckBox(QStringLiteral("登录时显示"), ceMain);
    chkShow->setObjectName(QStringLiteral("chkShow"));
    tdgList = new ListGrid(ceMain);
    tdgList->setObjectName(QStringLiteral("tdgList"));
    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("用户名:"), ceMain));
    fields->addWidget(txtUserId, 1);
    fields->addWidget(new QLabel(QStringLiteral("  密码:"), ceMain));
    fields->addWidget(txtUserPwd, 1);
    fields->addWidget(chkShow);
    auto* clientLayout = new QVBoxLayout(ceMain);
    clientLayout->setContentsMargins(8, 8, 8, 8);
    clientLayout->addLayout(fields);
    clientLayout->addWidget(tdgList, 1);
    abMain->installInto(this, ceMain);
    abMain->attachList(tdgList);
    setFixedSize(620, 420);

    // ItemChanged asks m_form whether these two boxes differ from what setItem or loadStored last
    // loaded into them.
    m_form.addField(QStringLiteral("user_id"), RecordForm::Kind::Text, txtUserId);
    m_form.addField(QStringLiteral("is_show"), RecordForm::Kind::Check, chkShow);

    connect(abMain, &ActionBar::toolClick, this, &frmUser::toolClick);
    // onRowChanged ignores this signal while editing.
    connect(tdgList, &ListGrid::currentRowChanged, this, &frmUser::onRowChanged);
    Form_Load();
}

frmUser::~frmUser() = default;

void frmUser::Form_Load() {
    try {
        // m_editing is made false first, so the row change fired when RefreshList binds the list
        // loads the first user instead of being ignored.
        setItemReadOnly(true);
        modCommon::setGridStyle(tdgList, -1);
        // The columns are read before the list is bound, so the grid shows them from its first
        // fill.
        modXArrayDB::loadGroupInto(7, *m_listCols);
        modTrueDBGrid::setColumns(tdgList, *m_listCols);
        // View mode clears the boxes when there are no users.
        RefreshList(ActionMode::View);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmUser.Form_Load()"), e);
    }
}

void frmUser::toolClick(const QString& key) {
    try {
        if (key == QLatin1String("miItemNew"))
            ItemNew();
        else if (key == QLatin1String("miItemModify"))
            ItemModify();
        else if (key == QLatin1String("miItemSave"))
            ItemSave();
        else if (key == QLatin1String("miItemSaveNew"))
            ItemSaveNew();
        else if (key == QLatin1String("miItemCancel"))
            ItemCancel();
        else if (key == QLatin1String("miItemDelete"))
            ItemDelete();
        else if (key == QLatin1String("miHelp"))
            helpPages::open(this);
        else if (key == QLatin1String("miFileExit"))
            close();
    } catch (const std::exception& e) {
        // Only logged: each Item method reports its own failures, so this catches only what
        // escapes them, such as opening help or closing.
        modCommon::logError(QStringLiteral("frmUser.adMain_ToolClick()"), e);
    }
}

void frmUser::RefreshList(ActionMode actionMode) {
    WaitCursor wait;
    try {
        m_list = std::make_shared<db::Recordset>(UserAdmin::listUsers(modCommonDB::gConn()));
        // Binding moves the grid to its first row, which loads that user.
        const QString wanted = m_currId;
        // Binding fires onRowChanged, which reloads m_currId from the first row. Saving user "b"
        // in a list a, b, c: binding loads "a", but wanted still holds "b", so the loop below
        // finds row 1.
        tdgList->setRecordset(m_list);
        if (m_list->rowCount() == 0) {
            m_currId.clear();
            // An empty list fires no row change, so the boxes would keep the last user shown.
            if (actionMode == ActionMode::Deleted || actionMode == ActionMode::View) setItem(QString());
        } else if (actionMode == ActionMode::Saved) {
            for (int r = 0; r < m_list->rowCount(); ++r)
                if (m_list->text(r, 0) == wanted) {
                    tdgList->setCurrentRow(r);
                    break;
                }
            // Loads the saved user whether or not the loop found a row for him.
            setItem(wanted);
        }
        // Modify and Delete are enabled only if the load above left a current user.
        setItemToolStatus(QStringLiteral("UnEdit"));
    } catch (const std::exception& e) {
        // The wait cursor ends before the error box is shown.
        wait.release();
        // No user of the list read before stays for 修改 or 删除 to act on.
        if (!m_editing) setItem(QString());
        m_currId.clear();
        setItemToolStatus(QStringLiteral("UnEdit"));
        modCommon::reportError(QStringLiteral("frmUser.RefreshList()"), e);
    }
}

void frmUser::onRowChanged(int row) {
    // A row of -1 means no current row. Rows are ignored while editing and before any list is
    // read.
    if (row < 0 || m_editing || !m_list) return;
    WaitCursor wait;
    // Column 0 holds the user id, as in RefreshList's search.
    setItem(m_list->text(row, 0));
    // A user whose read failed leaves nothing for 修改 or 删除.
    setItemToolStatus(QStringLiteral("UnEdit"));
}

void frmUser::setItemToolStatus(const QString& status) {
    // Any status other than "Editing", such as "UnEdit", means viewing.
    const bool editing = status == QLatin1String("Editing");
    // Only a user the window read and shows is changed or deleted.
    const bool shown = !m_currId.isEmpty();
    abMain->setToolEnabled(QStringLiteral("miItemNew"), !editing);
    abMain->setToolEnabled(QStringLiteral("miItemModify"), !editing && shown);
    abMain->setToolEnabled(QStringLiteral("miItemDelete"), !editing && shown);
    abMain->setToolEnabled(QStringLiteral("miItemCancel"), editing);
    abMain->setToolEnabled(QStringLiteral("miItemSave"), editing);
    abMain->setToolEnabled(QStringLiteral("miItemSaveNew"), editing);
}

void frmUser::setItemReadOnly(bool readOnly) {
    m_editing = !readOnly;
    tdgList->setEnabled(readOnly);
    // Boxes being edited take the NeedBackColor of the appearance settings; read-only ones take
    // the palette's button colour.
    const QColor back = readOnly ? palette().color(QPalette::Button) : modCommon::toQColor(gAppStyle().NeedBackColor);
    modCommon::setReadOnly(txtUserId, readOnly, back);
    modCommon::setReadOnly(txtUserPwd, readOnly, back);
    chkShow->setEnabled(!readOnly);
    // An empty box keeps the password on a change; the hint says so.
    txtUserPwd->setPlaceholderText(!readOnly && m_actionMode == ActionMode::Modify ? QStringLiteral("不修改请留空")
                                                                                   : QString());
}

// An empty id shows a blank record with the flag checked. setItem never changes m_currId itself,
// so ItemCancel can reload the user shown before ItemNew.
void frmUser::setItem(const QString& userId) {
    try {
        // The password box never shows a stored password: it only takes a new one.
        m_stored = {};
        if (userId.isEmpty()) {
            m_form.load(QStringLiteral("user_id"), QString());
            m_form.load(QStringLiteral("is_show"), 1);
            txtUserPwd->clear();
            return;
        }
        loadStored(userId);
        // Clearing after each load keeps ItemChanged("txtUserPwd") false until something is typed.
        txtUserPwd->clear();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmUser.setItem()"), e);
    }
}

void frmUser::loadStored(const QString& wanted) {
    // A copy: the id asked for is often m_currId itself, which is cleared below.
    const QString userId = wanted;
    // What was shown goes first: a read that fails or finds no user leaves the boxes empty and no
    // user for 修改 or 删除 to act on, never the one shown before.
    m_stored = {};
    m_currId.clear();
    m_form.load(QStringLiteral("user_id"), QString());
    m_form.load(QStringLiteral("is_show"), 1);
    db::Connection& conn = modCommonDB::gConn();
    // Read before the boxes are filled: a write landing between the two reads then makes the
    // save refuse rather than overwrite.
    db::RowSnapshot stored = UserAdmin::readStored(conn, userId);
    const auto row = UserAdmin::loadUser(conn, userId);
    if (!row) return;
    m_form.load(QStringLiteral("user_id"), row->id);
    m_form.load(QStringLiteral("is_show"), row->isShow ? 1 : 0);
    // The id is taken as the store holds it, not as it was asked for.
    m_currId = row->id;
    // The snapshot is kept only when the user was found, so a later modify save is compared with
    // the state read before the boxes were filled.
    m_stored = stored;
}

bool frmUser::ItemChanged(const QString& fieldName) const {
    // "ALL" checks the three boxes in turn and answers true at the first change; another name
    // checks only its box; an unknown name answers false.
    const bool all = fieldName == QLatin1String("ALL");
    if ((all || fieldName == QLatin1String("txtUserId")) && m_form.isChanged(QStringLiteral("user_id"))) return true;
    if ((all || fieldName == QLatin1String("txtUserPwd")) && !txtUserPwd->text().isEmpty()) return true;
    return (all || fieldName == QLatin1String("chkShow")) && m_form.isChanged(QStringLiteral("is_show"));
}

void frmUser::ItemNew() {
    try {
        // The mode is set before setItemReadOnly, so the keep-password hint is not shown for a new
        // user.
        m_actionMode = ActionMode::New;
        setItemToolStatus(QStringLiteral("Editing"));
        setItemReadOnly(false);
        setItem(QString());
        txtUserId->setFocus();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmUser.ItemNew()"), e);
    }
}

void frmUser::ItemModify() {
    try {
        // Only a user who was read and shown can be modified.
        if (m_currId.isEmpty()) return;
        m_actionMode = ActionMode::Modify;
        setItemToolStatus(QStringLiteral("Editing"));
        setItemReadOnly(false);
        txtUserId->setFocus();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmUser.ItemModify()"), e);
    }
}

bool frmUser::ItemSave() {
    // A second save while the first one's hash is made is not taken.
    if (m_hashing) return false;
    try {
        // Not editing counts as a successful save, so closing and Save and New go on.
        if (!m_editing) return true;
        db::Connection& conn = modCommonDB::gConn();
        const UserAdmin::Actor actor = UserAdmin::currentActor();
        const UserAdmin::UserInput input{txtUserId->text(), txtUserPwd->text(), chkShow->isChecked()};
        UserAdmin::Verdict verdict = UserAdmin::Verdict::Unchanged;
        // A new user is always written. A modified one is written only if some box changed;
        // otherwise the verdict stays Unchanged and nothing is written.
        const bool writes = m_actionMode == ActionMode::New || ItemChanged(QStringLiteral("ALL"));
        // A typed password is stored as its hash, which takes up to a second: made beside the
        // window, which answers meanwhile.
        const QString hash = writes && !modCommon::isBlank(input.password) ? hashBeside(input.password) : QString();
        if (m_actionMode == ActionMode::New)
            verdict = UserAdmin::addUser(conn, actor, input, hash);
        else if (writes)
            verdict = UserAdmin::modifyUser(conn, actor, m_currId, input, m_stored, hash);

        if (verdict == UserAdmin::Verdict::ChangedElsewhere) {
            // Asked with the save's transaction closed; No keeps every box as typed.
            if (Msg::question(UserAdmin::verdictText(verdict), Msg::Buttons::YesNoDefaultNo) == Msg::Answer::Yes)
                loadStored(m_currId);
            // False either way, so Save and New starts no new record and closing keeps the window
            // open.
            return false;
        }

        if (verdict != UserAdmin::Verdict::Done && verdict != UserAdmin::Verdict::Unchanged) {
            modCommon::msgWarning(UserAdmin::verdictText(verdict));
            // Focus goes to the box the refusal concerns.
            if (UserAdmin::concernsPassword(verdict))
                txtUserPwd->setFocus();
            else
                txtUserId->setFocus();
            return false;
        }
        // Saved mode tells RefreshList to find and reload the saved user.
        m_actionMode = ActionMode::Saved;
        setItemReadOnly(true);
        if (verdict == UserAdmin::Verdict::Done) {
            // The typed id, new or renamed, is the one RefreshList searches the list for.
            m_currId = input.id;
            RefreshList(ActionMode::Saved);
        } else {
            // Nothing was written, so the list is not read again and only the shown user is
            // reloaded.
            setItemToolStatus(QStringLiteral("UnEdit"));
            setItem(m_currId);
        }
        m_actionMode = ActionMode::Idle;
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmUser.ItemSave()"), e);
        return false;
    }
}

void frmUser::ItemSaveNew() {
    if (ItemSave()) {
        // Events queued by the save are handled before ItemNew blanks the boxes.
        QCoreApplication::processEvents();
        ItemNew();
    }
}

void frmUser::ItemCancel() {
    try {
        setItemReadOnly(true);
        m_actionMode = ActionMode::Idle;
        // With no users the boxes are blanked. Otherwise m_currId, which ItemNew leaves as it was,
        // is reloaded, dropping whatever was typed.
        setItem(m_list && m_list->rowCount() > 0 ? m_currId : QString());
        setItemToolStatus(QStringLiteral("UnEdit"));
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmUser.ItemCancel()"), e);
    }
}

void frmUser::ItemDelete() {
    try {
        // Not while editing, and only for a user who was read and shown.
        if (m_editing || m_currId.isEmpty()) return;
        db::Connection& conn = modCommonDB::gConn();
        const UserAdmin::Actor actor = UserAdmin::currentActor();
        // The rules are checked first, so a refusal is shown without asking to confirm. deleteUser
        // can still refuse.
        UserAdmin::Verdict verdict = UserAdmin::checkDelete(conn, actor, m_currId);
        if (verdict == UserAdmin::Verdict::Done) {
            if (Msg::question(gLang().Q_ITEM_DELETE_CONFIRM, Msg::Buttons::OkCancelDefaultCancel) != Msg::Answer::Ok)
                return;
            verdict = UserAdmin::deleteUser(conn, actor, m_currId);
        }
        if (verdict != UserAdmin::Verdict::Done) {
            modCommon::msgWarning(UserAdmin::verdictText(verdict));
            return;
        }
        // Deleted mode blanks the boxes if the list is now empty; otherwise binding loads the
        // first row.
        RefreshList(ActionMode::Deleted);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmUser.ItemDelete()"), e);
    }
}

QString frmUser::hashBeside(const QString& password) {
    const QString title = windowTitle();
    // Its tools, fields and list all wait; the window still paints and moves.
    setEnabled(false);
    setWindowTitle(title + QStringLiteral(" — 正在保存…"));
    m_hashing = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Run on both the normal and the throwing path, so the cursor is restored once and the window
    // is enabled again even if hashing fails.
    const auto restore = [&] {
        QApplication::restoreOverrideCursor();
        m_hashing = false;
        setEnabled(true);
        setWindowTitle(title);
    };
    QString hash;
    try {
        // hash is written by the work and read only after run returns.
        besideWork::run([&hash, &password] { hash = db::hashPassword(password); });
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return hash;
}

void frmUser::reject() {
    // Escape goes through close, so closeEvent's unsaved-changes question applies to it too.
    close();
}

void frmUser::closeEvent(QCloseEvent* e) {
    // The save under way ends within a second; the window is closed after it.
    if (m_hashing) {
        // Ignored without asking anything.
        e->ignore();
        return;
    }
    try {
        if (m_editing) {
            const Msg::Answer a = Msg::question(kUnsaved, Msg::Buttons::YesNoCancel);
            // A save that fails keeps the window open with what was typed.
            if (a == Msg::Answer::Cancel || (a == Msg::Answer::Yes && !ItemSave())) {
                e->ignore();
                return;
            }
            // Reached on No, or after a successful Yes.
            m_editing = false;
        }
    } catch (const std::exception& ex) {
        modCommon::reportError(QStringLiteral("frmUser.Form_QueryUnload()"), ex);
    }
    // Also reached after an exception, so a failed check never keeps the window open.
    e->accept();
    // The base class's reject sets the result and hides the dialog. frmUser::reject would call
    // close again.
    QDialog::reject();
}
