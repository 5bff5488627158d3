/*
 * The quotation sets dialog builds its menu and toolbar in the constructor, loads its column
 * settings and the sets on the first show, and fills the grid from the sets read from the
 * database. RefreshList re-reads the sets, copies each set's fields into the row array by each
 * grid column's data field, and then stands on CurrCode. Callers set CurrCode first: the set
 * editor after a save, and the delete handler. Tool clicks reach the new, modify, delete and
 * select handlers; new and modify open frmQuotationItem modally, and that dialog calls RefreshList
 * back after storing.
 */
#include "stamps/frmquotation.h"

#include "app/browse/itemdialog.h"
#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "app/ui/gridlooks.h"
#include "app/ui/jobwait.h"
#include "app/ui/listgrid.h"
#include "app/ui/waitcursor.h"
#include "stamps/core/modquotation.h"
#include "stamps/frmquotationitem.h"

#include <QApplication>
#include <QCheckBox>

frmQuotation::frmQuotation(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQuotation"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("行情管理"));
    m_columns = std::make_shared<XArray>();
    m_rows = std::make_shared<XArray>();

    abMain = new ActionBar(this);
    abMain->addMenuBar(QStringLiteral("mnuMain"));
    abMain->addPopup(QStringLiteral("mnuFile"));
    abMain->addPopup(QStringLiteral("mnuEdit"));
    abMain->addSubBand(QStringLiteral("mnuMain"), QStringLiteral("miFile"), QStringLiteral("文件(&F)"),
                       QStringLiteral("mnuFile"));
    abMain->addSubBand(QStringLiteral("mnuMain"), QStringLiteral("miEdit"), QStringLiteral("编辑(&E)"),
                       QStringLiteral("mnuEdit"));
    abMain->addTool(QStringLiteral("mnuFile"), QStringLiteral("miFileExit"), QStringLiteral("退出(Q)"));
    abMain->addToolBar(QStringLiteral("barMain"), QStringLiteral("工具栏"));
    // Each edit tool is added twice under one key, once as a menu item and once as a toolbar
    // button with its own caption, so a click on either reaches toolClick with the same key.
    struct Tool {
        const char* key;
        const char* menuCaption;
        const char* caption;
    };
    const Tool tools[] = {
        {"miItemNew", "新建", "新建"},
        {"miItemModify", "修改", "修改"},
        {"miItemDelete", "删除", "删除"},
        {"miSelect", "选择", "设为当前行情"},
    };
    for (const Tool& t : tools) {
        const QString key = QString::fromUtf8(t.key);
        abMain->addTool(QStringLiteral("mnuEdit"), key, QString::fromUtf8(t.menuCaption));
        abMain->addTool(QStringLiteral("barMain"), key, QString::fromUtf8(t.caption));
    }
    abMain->addSeparator(QStringLiteral("barMain"));
    abMain->addTool(QStringLiteral("barMain"), QStringLiteral("miFileExit"), QStringLiteral("退出"));

    // The shared list-dialog client supplies the grid and the hold-data box; frmQuotationItem
    // reads chkHoldData when it opens for a new set.
    const ListDialogClient client =
        addListDialogClient(this, abMain, QStringLiteral("新建时沿用当前记录的数据(含邮品行情)"));
    tdgList = client.list;
    chkHoldData = client.holdData;
    resize(640, 440);

    connect(abMain, &ActionBar::toolClick, this, &frmQuotation::toolClick);
    // Moving the highlight keeps CurrCode and the miSelect tool in step with the highlighted set.
    connect(tdgList, &ListGrid::currentRowChanged, this, [this](int) { setSelect(); });
}

frmQuotation::~frmQuotation() = default;

void frmQuotation::showEvent(QShowEvent* e) {
    // Loading runs on the first show only, so a later show does not add the columns again or
    // re-read the list.
    if (!m_loaded) load();
    QDialog::showEvent(e);
}

void frmQuotation::load() {
    m_loaded = true;
    try {
        modCommon::setGridStyle(tdgList, -1);
        // The grid columns come from these settings, and RefreshList sizes its row array by them,
        // so this must run before the first RefreshList.
        modXArrayDB::loadGroupInto(5, *m_columns);
        modTrueDBGrid::setColumns(tdgList, *m_columns);
        RefreshList(true);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmQuotation.Form_Load()"), e);
    }
}

void frmQuotation::RefreshList(bool) {
    WaitCursor wait;
    try {
        // Kept apart from CurrCode, because the highlight can move while the grid is refilled and
        // setSelect then rewrites CurrCode.
        const qint64 wanted = CurrCode;
        m_sets = QuotationSets::listSets(modCommonDB::gConn());
        // The grid shows array column i in grid column i, so the array follows the column settings'
        // fields, hidden ones included.
        const int columns = tdgList->gridColumnCount();
        m_rows->redim(m_sets.size(), columns);
        for (int r = 0; r < m_sets.size(); ++r) {
            const QuotationSets::QuotationSet& s = m_sets[r];
            for (int c = 0; c < columns; ++c) {
                const QString field = tdgList->gridColumn(c).dataField.toLower();
                // A grid column whose field is none of the four below gets an empty value.
                QVariant v;
                if (field == QLatin1String("quotation_id"))
                    v = s.id;
                else if (field == QLatin1String("quotation_date"))
                    v = s.date;
                else if (field == QLatin1String("active_status"))
                    v = s.activeStatus;
                else if (field == QLatin1String("remark"))
                    v = s.remark;
                m_rows->setValue(r, c, v);
            }
        }
        tdgList->setArray(m_rows);
        if (m_sets.isEmpty()) {
            // -1 marks an empty list; because no set has that id, the next refill that finds sets
            // stands on row 0.
            CurrCode = -1;
        } else {
            int row = 0;
            // Row 0 when wanted is not found; with ids 9, 7, 3 and wanted 7 the loop ends with row
            // 1.
            for (int r = 0; r < m_sets.size(); ++r)
                if (m_sets[r].id == wanted) row = r;
            tdgList->setCurrentRow(row);
            CurrCode = m_sets[row].id;
        }
        const bool rows = !m_sets.isEmpty();
        abMain->setToolEnabled(QStringLiteral("miItemNew"), true);
        // Modify and delete need a highlighted set, so they are enabled only when sets exist; new
        // and exit stay enabled.
        abMain->setToolEnabled(QStringLiteral("miItemModify"), rows);
        abMain->setToolEnabled(QStringLiteral("miItemDelete"), rows);
        abMain->setToolEnabled(QStringLiteral("miFileExit"), true);
        setSelect();
    } catch (const std::exception& e) {
        // The busy cursor is released before the error box, so the cursor is normal while the
        // message shows.
        wait.release();
        modCommon::reportError(QStringLiteral("frmQuotation.RefreshList()"), e);
    }
}

const QuotationSets::QuotationSet* frmQuotation::currentSet() const {
    const int row = tdgList->currentRow();
    // A row outside the list, such as -1 when the grid has no current row, gives nullptr, and each
    // handler checks for it.
    return row >= 0 && row < m_sets.size() ? &m_sets[row] : nullptr;
}

void frmQuotation::setSelect() {
    const QuotationSets::QuotationSet* s = currentSet();
    if (s) CurrCode = s->id;
    // Another copy of the program may have made another set current since this one read its
    // current set: only a set current both in the list as read and in this copy has nothing to do.
    abMain->setToolEnabled(QStringLiteral("miSelect"),
                           s && !(s->activeStatus == 1 && s->id == currentQuotation().id()));
}

void frmQuotation::toolClick(const QString& key) {
    try {
        ListDialogTools tools;
        tools.itemNew = [this] { itemNew(); };
        tools.itemModify = [this] { itemModify(); };
        tools.itemDelete = [this] { itemDelete(); };
        tools.itemSelect = [this] { itemSelect(); };
        listDialogToolClick(this, key, tools);
    } catch (const std::exception& e) {
        // Errors of a tool click are only logged here; each handler reports its own errors.
        modCommon::logError(QStringLiteral("frmQuotation.abMain_ToolClick()"), e);
    }
}

void frmQuotation::openEditor(ActionMode mode) {
    // The editor is modal and lives on the stack; after a save it calls RefreshList itself through
    // reportSaved.
    frmQuotationItem editor(this);
    editor.Init(this, mode);
    editor.exec();
}

void frmQuotation::itemNew() {
    openEditor(ActionMode::New);
}

void frmQuotation::itemModify() {
    // Without a highlighted set there is nothing to edit.
    if (!currentSet()) return;
    openEditor(ActionMode::Modify);
}

void frmQuotation::itemDelete() {
    try {
        const QuotationSets::QuotationSet* s = currentSet();
        if (!s) return;
        const qint64 id = s->id;
        // The verdict weighs the set against the current set as this copy knows it; a protected
        // set or the current set only gets a warning.
        switch (QuotationSets::checkDelete(id, currentQuotation().id())) {
        case QuotationSets::DeleteVerdict::Protected:
            Msg::warning(gLang().ERR_CANT_DELETE_SYSINFO);
            return;
        case QuotationSets::DeleteVerdict::Current:
            Msg::warning(QStringLiteral("不能删除当前行情!"
                                        "\r\n\r\n"
                                        "请先将另一个行情设为当前行情，再删除此行情。"));
            return;
        case QuotationSets::DeleteVerdict::Allowed:
            break;
        }
        if (Msg::question(gLang().Q_ITEM_DELETE_CONFIRM, Msg::Buttons::OkCancelDefaultCancel) != Msg::Answer::Ok)
            return;
        // The price rows of every stamp: beside the window, and 取消 rolls the whole delete back.
        if (JobWait::runWrite(this, QString(), [id](db::JobControl& control, db::Connection& conn) {
                control.setStep(QStringLiteral("正在删除行情的价格"));
                QuotationSets::deleteSet(conn, id, {control.stepListener()});
            }) != db::LongJob::Outcome::Done)
            return; // 取消: the set is whole again, nothing to tell.
        // The list stands on the set that followed the deleted one.
        const int row = tdgList->currentRow();
        // m_sets still holds the deleted set, so row + 1 is the set that followed it. With 5 sets,
        // deleting row 2 stands on row 3's id, and deleting row 4 stands on row 3's id; deleting
        // the only set gives -1.
        CurrCode = row + 1 < m_sets.size() ? m_sets[row + 1].id : (row > 0 ? m_sets[row - 1].id : -1);
        RefreshList(true);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmQuotation.itemDelete()"), e);
        // After a failure the list is still re-read, so it shows what the database holds.
        RefreshList(true);
    }
}

void frmQuotation::itemSelect() {
    try {
        const QuotationSets::QuotationSet* s = currentSet();
        if (!s) return;
        if (Msg::question(gLang().Q_QUOTATION_CHANGE_CONFIRM, Msg::Buttons::OkCancel) != Msg::Answer::Ok) return;
        {
            WaitCursor wait;
            // Tells the status band, the stamp lists and the batch price window on success.
            QuotationSets::makeCurrent(modCommonDB::gConn(), s->id);
        }
        // The dialog closes only after makeCurrent has returned; if it throws, the catch reports
        // the error and the dialog stays open.
        accept();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmQuotation.itemSelect()"), e);
    }
}
