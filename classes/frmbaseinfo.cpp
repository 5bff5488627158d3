/*
 * The reference-list dialog's behaviour: it builds its menus and tool bar, reads the list once
 * when first shown, and keeps the current row's code in CurrCode so that a re-read after a save or
 * delete lands on the right row. The row editor and mover run modally over it and report back
 * through CurrCode, ActionMode, DataChanged and RefreshList, and each tool checks the row count
 * again before it acts. A failed read goes through holdNoRows, which empties the grid and marks
 * the caption. When it closes with DataChanged set, done reloads the table's global class array
 * once.
 */
#include "classes/frmbaseinfo.h"

#include "app/browse/itemdialog.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/tooltable.h"
#include "app/ui/waitcursor.h"
#include "classes/core/modbaseinfo.h"
#include "classes/core/modclass.h"
#include "classes/frmbaseinfoitem.h"
#include "classes/frmbaseinfomove.h"

#include <QApplication>
#include <QCheckBox>

frmBaseInfo::frmBaseInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBaseInfo"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(modBaseInfo::captionFor(QString()));
    // Created empty here so that load() can fill it in place before the grid takes its columns.
    mxListCols = std::make_shared<XArray>();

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
    const ToolEntry tools[] = {
        {"miItemNew", "新建", ""},    {"miItemInsert", "插入", ""}, {"miItemMove", "移动", ""},
        {"miItemModify", "修改", ""}, {"miItemDelete", "删除", ""}, {"miItemSelect", "选择", ""},
    };
    // The same entries go to the edit menu and the tool bar, so a key reaches toolClick the same
    // way from either.
    addToolTable(abMain, QStringLiteral("mnuEdit"), tools);
    addToolTable(abMain, QStringLiteral("barMain"), tools);
    abMain->addSeparator(QStringLiteral("barMain"));
    abMain->addTool(QStringLiteral("barMain"), QStringLiteral("miFileExit"), QStringLiteral("退出"));

    const ListDialogClient client = addListDialogClient(this, abMain, QStringLiteral("新建/插入时沿用当前记录的数据"));
    tdgList = client.list;
    chkHoldData = client.holdData;
    resize(580, 440);

    connect(abMain, &ActionBar::toolClick, this, &frmBaseInfo::toolClick);
    connect(tdgList, &ListGrid::currentRowChanged, this, &frmBaseInfo::onRowChanged);
    // A double click is a pick; itemSelect refuses it outside pick mode, so in edit mode it does
    // nothing.
    connect(tdgList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { itemSelect(); });
}

frmBaseInfo::~frmBaseInfo() = default;

void frmBaseInfo::setTableName(const QString& tableName, bool isSelect, QWidget* ctr) {
    try {
        m_tableName = tableName;
        m_isSelect = isSelect;
        // Without a target box CurrCode keeps its value and the list opens on its first row.
        if (!ctr) return;
        m_target = ctr;
        bool ok = false;
        // The box's tag holds the code as text; a tag that is not a whole number (for example "")
        // leaves ok false and CurrCode unchanged.
        const qint32 code = ctr->property("tag").toString().toInt(&ok);
        if (ok) CurrCode = code;
    } catch (const std::exception&) {
        // Binding never stops the dialog from opening.
    }
}

void frmBaseInfo::showEvent(QShowEvent* e) {
    // The list is read only at the first show; later shows keep what was read.
    if (!m_loaded) load();
    QDialog::showEvent(e);
}

void frmBaseInfo::load() {
    m_loaded = true;
    const QString ctx = QStringLiteral("frmBaseInfo.Form_Load()");
    try {
        setWindowTitle(modBaseInfo::captionFor(m_tableName));
        modCommon::setGridStyle(tdgList, -1);
        modXArrayDB::loadGroupInto(6, *mxListCols);
        modTrueDBGrid::setColumns(tdgList, *mxListCols);
        // A pick list opens on the value its box holds.
        if (m_target) ActionMode = ::ActionMode::Saved;
        RefreshList(true);
        // Back to New, so a later re-read that follows no save or delete stands on the first row.
        if (m_target) ActionMode = ::ActionMode::New;
    } catch (const std::exception& e) {
        // The list's columns could not be read: the list is not read either.
        holdNoRows();
        modCommon::reportError(ctx, e);
    }
}

void frmBaseInfo::RefreshList(bool blnReGet) {
    const QString ctx = QStringLiteral("frmBaseInfo.RefreshList()");
    WaitCursor wait;
    try {
        // Binding moves the grid to its first row, which rewrites CurrCode.
        const qint32 wanted = CurrCode;
        // Taken before the rebinding moves the grid, for the delete case below.
        const int rowBefore = tdgList->currentRow();
        // A fresh query also runs when there is no recordset, as at the first read or after
        // holdNoRows dropped it.
        if (blnReGet || !mrs) {
            mrs = std::make_shared<db::Recordset>(modCommonDB::gConn().query(modBaseInfo::listSql(m_tableName)));
            tdgList->setRecordset(mrs);
        } else {
            tdgList->requery();
        }
        m_rowCount = mrs->rowCount();
        if (m_rowCount == 0) {
            CurrCode = -1;
        } else {
            int row = 0;
            if (ActionMode == ::ActionMode::Saved || ActionMode == ::ActionMode::Deleted) {
                const int codeColumn = mrs->fieldIndex(QStringLiteral("class_code"));
                bool found = false;
                for (int r = 0; r < m_rowCount && !found; ++r) {
                    if (mrs->value(r, codeColumn).toLongLong() == wanted) {
                        row = r;
                        found = true;
                    }
                }
                // A deleted row's neighbour takes its place: the row after it, or the one before
                // it when it was the last.
                if (!found && ActionMode == ::ActionMode::Deleted) row = qBound(0, rowBefore, m_rowCount - 1);
            }
            tdgList->setCurrentRow(row);
            // Called directly, so CurrCode matches the chosen row whether or not the grid signals
            // the move.
            onRowChanged(row);
        }
        setWindowTitle(modBaseInfo::captionFor(m_tableName));
        setToolStates();
    } catch (const std::exception& e) {
        holdNoRows();
        modCommon::reportError(ctx, e);
    }
}

void frmBaseInfo::holdNoRows() {
    // A read that failed (the file busy or damaged) leaves no rows of a read before, and the
    // caption says the list is not the table's: an empty list alone reads as a table without
    // rows, and tools left on would act on rows that are not there.
    tdgList->unbind();
    // The recordset is dropped, so the next RefreshList runs the query anew even when asked only
    // to requery.
    mrs.reset();
    m_rowCount = 0;
    CurrCode = -1;
    setWindowTitle(modBaseInfo::captionFor(m_tableName) + QStringLiteral("（读取未完成）"));
    setToolStates();
}

// With one row, insert, modify and delete are on and move is off; select also needs pick mode.
void frmBaseInfo::setToolStates() {
    abMain->setToolEnabled(QStringLiteral("miItemNew"), true);
    abMain->setToolEnabled(QStringLiteral("miItemInsert"), m_rowCount > 0);
    abMain->setToolEnabled(QStringLiteral("miItemMove"), m_rowCount > 1);
    abMain->setToolEnabled(QStringLiteral("miItemModify"), m_rowCount > 0);
    abMain->setToolEnabled(QStringLiteral("miItemDelete"), m_rowCount > 0);
    abMain->setToolEnabled(QStringLiteral("miItemSelect"), m_rowCount > 0 && m_isSelect);
    abMain->setToolEnabled(QStringLiteral("miFileExit"), true);
}

void frmBaseInfo::onRowChanged(int row) {
    // A row of -1 (no current row), no recordset or no class_code column leaves CurrCode as it
    // was.
    if (row < 0 || !mrs) return;
    const int codeColumn = mrs->fieldIndex(QStringLiteral("class_code"));
    if (codeColumn >= 0) CurrCode = qint32(mrs->value(row, codeColumn).toLongLong());
}

QString frmBaseInfo::classCode() const {
    const QVariant v = tdgList->currentValue(QStringLiteral("class_code"));
    // "-1" is the sentinel that itemDelete and itemSelect test for.
    return v.isValid() ? v.toString() : QStringLiteral("-1");
}

QString frmBaseInfo::ClassName() const {
    return tdgList->currentValue(QStringLiteral("class_name")).toString();
}

qint32 frmBaseInfo::ClassImportant() const {
    const QVariant v = tdgList->currentValue(QStringLiteral("important"));
    return v.isValid() ? qint32(v.toLongLong()) : -1;
}

void frmBaseInfo::toolClick(const QString& key) {
    // The tool states decide what may run; a disabled tool's key never arrives from the bars.
    if (!abMain->toolEnabled(key)) return;
    // The six actions follow the order of the tool table: new, insert, move, modify, delete,
    // select.
    listDialogToolClick(this, key,
                        {[this] { itemNew(); }, [this] { itemInsert(); }, [this] { itemMove(); },
                         [this] { itemModify(); }, [this] { itemDelete(); }, [this] { itemSelect(); }});
}

void frmBaseInfo::itemNew() {
    frmBaseInfoItem editor(this);
    editor.Init(this, frmBaseInfoItem::ModeNew);
    editor.exec();
}

void frmBaseInfo::itemInsert() {
    if (m_rowCount == 0) return;
    frmBaseInfoItem editor(this);
    editor.Init(this, frmBaseInfoItem::ModeInsert);
    editor.exec();
}

void frmBaseInfo::itemMove() {
    // A move needs another row to go relative to.
    if (m_rowCount < 2) return;
    frmBaseInfoMove mover(this);
    mover.Init(this);
    mover.exec();
}

void frmBaseInfo::itemModify() {
    if (m_rowCount == 0) return;
    ActionMode = ::ActionMode::Modify;
    frmBaseInfoItem editor(this);
    editor.Init(this, frmBaseInfoItem::ModeRename);
    editor.exec();
}

void frmBaseInfo::itemDelete() {
    const QString ctx = QStringLiteral("frmBaseInfo.miItemDelete()");
    try {
        if (m_rowCount == 0 || classCode() == QLatin1String("-1")) return;
        // Set before the checks, so a refusal or a cancel still leaves Deleted, and the next
        // re-read looks for CurrCode and falls back to its neighbour.
        ActionMode = ::ActionMode::Deleted;
        const qint32 code = classCode().toInt();
        // Asked before the confirmation, so the user is never asked about a row that may not go.
        switch (modBaseInfo::checkDelete(modCommonDB::gConn(), m_tableName, code)) {
        case modBaseInfo::DeleteCheck::Protected:
            modCommon::msgWarning(gLang().ERR_CANT_DELETE_SYSINFO);
            return;
        case modBaseInfo::DeleteCheck::InUse:
            modCommon::msgWarning(modBaseInfo::rowInUseText(m_tableName));
            return;
        case modBaseInfo::DeleteCheck::Allowed:
            break;
        }
        if (Msg::question(gLang().Q_ITEM_DELETE_CONFIRM, Msg::Buttons::OkCancelDefaultCancel) != Msg::Answer::Ok)
            return;
        modBaseInfo::deleteRow(modCommonDB::gConn(), m_tableName, code);
        DataChanged = true;
        // The recordset reruns its own query; CurrCode still holds the deleted code, which is not
        // found, so the neighbour rule chooses the row.
        RefreshList(false);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void frmBaseInfo::itemSelect() {
    // Outside pick mode, or on an empty list, nothing is handed over and the dialog stays open.
    if (!m_isSelect || m_rowCount == 0) return;
    const QString code = classCode();
    if (code.isEmpty() || code == QLatin1String("-1")) return;
    if (m_target) {
        m_target->setProperty("text", ClassName());
        // The code goes back as text in the tag, the form setTableName reads when the box opens
        // the list again.
        m_target->setProperty("tag", code);
    }
    accept();
}

void frmBaseInfo::done(int result) {
    // Guards against a second done, so the array is reloaded and the grid unbound only once.
    if (!m_closed) {
        m_closed = true;
        if (DataChanged) {
            try {
                // classArrayOf answers nullptr for a name that is not a class table, so no reload
                // is tried.
                if (XArrayPtr array = modClass::classArrayOf(m_tableName))
                    modClass::loadClassArray(modCommonDB::gConn(), m_tableName, *array);
            } catch (const std::exception& e) {
                modCommon::reportError(QStringLiteral("frmBaseInfo.Form_Unload()"), e);
            }
        }
        // The grid lets go of the recordset before the recordset is released.
        tdgList->unbind();
        mrs.reset();
    }
    QDialog::done(result);
}

QString baseInfoTableForTool(const QString& toolKey) {
    if (toolKey == QLatin1String("miBaseInfoStampUnit")) return QStringLiteral("tUnitClass");
    if (toolKey == QLatin1String("miBaseInfoStampType")) return QStringLiteral("tTypeClass");
    if (toolKey == QLatin1String("miBaseInfoTheme")) return QStringLiteral("tTheme");
    if (toolKey == QLatin1String("miBaseInfoMoney")) return QStringLiteral("tMoneyClass");
    // Any other key gives "", which callers can test to tell it is not a reference-list tool.
    return QString();
}

void openBaseInfo(const QString& tableName, QWidget* owner) {
    frmBaseInfo dialog(owner);
    // Edit mode with no target box: ActionMode stays New and the list opens on its first row.
    dialog.setTableName(tableName, false, nullptr);
    dialog.exec();
}
