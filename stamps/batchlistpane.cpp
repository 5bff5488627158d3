#include "stamps/batchlistpane.h"

#include "app/browse/resultlist.h"
#include "app/core/apperror.h"
#include "app/core/appevents.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/core/recordid.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listfollow.h"
#include "app/ui/listtdg.h"
#include "stamps/stampfollow.h"
#include "stamps/stampnavigator.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString plainText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Draws and edits the cells through the pane, so typed values show before their row is written
// and every typed text passes the pane's check before it is kept.
class BatchCellDelegate : public QStyledItemDelegate {
public:
    explicit BatchCellDelegate(BatchListPane* pane) : QStyledItemDelegate(pane), m_pane(pane) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const GridColumn& col = m_pane->tdgList->gridColumn(index.column());
        if (col.locked || !m_pane->edits().isEditable(col.dataField)) return nullptr;
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        m_pane->editorOpened(editor, index.row(), index.column());
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        const GridColumn& col = m_pane->tdgList->gridColumn(index.column());
        line->setText(plainText(m_pane->edits().value(index.row(), col.dataField)));
        line->selectAll();
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        m_pane->cellTyped(index.row(), index.column(), static_cast<QLineEdit*>(editor)->text());
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const GridColumn& col = m_pane->tdgList->gridColumn(index.column());
        if (m_pane->edits().isChanged(index.row(), col.dataField))
            option->text = m_pane->cellText(index.row(), index.column());
    }

private:
    BatchListPane* m_pane;
};

} // namespace

BatchListPane::BatchListPane(BatchEdits::Target target, XArrayPtr columns, const QString& name, QWidget* parent)
    : QWidget(parent), m_edits(target), m_columns(std::move(columns)), m_name(name) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabMain = new QTabWidget(this);
    layout->addWidget(tabMain);
    tdgList = new ListGrid(tabMain);
    tdgList->setObjectName(QStringLiteral("tdgList"));
    tabMain->addTab(tdgList, QStringLiteral("查询结果(0)"));
    tdgList->setItemDelegate(new BatchCellDelegate(this));
    connect(tdgList, &ListGrid::currentRowChanged, this, [this](int row) { rowChanged(row); });
    connect(tdgList, &ListGrid::rowsComplete, this, [this] { rowsComplete(); });
    listFollow::keepRowsByKey(tdgList, QStringLiteral("stamp_id"), listFollow::KeyKind::Number);
    setUpFollow();
    if (target == BatchEdits::Target::Quotation)
        m_redFields = {QStringLiteral("price_ori"), QStringLiteral("price_market_new_ori"),
                       QStringLiteral("price_market_cancel_ori")};
    else
        m_redFields = {QStringLiteral("price_ori"), QStringLiteral("count_new_init"),
                       QStringLiteral("count_cancel_init")};
}

BatchListPane::~BatchListPane() = default;

QString BatchListPane::ctx(const char* procedure) const {
    return m_name + QLatin1Char('.') + QLatin1String(procedure);
}

void BatchListPane::Init(StampNavigator* nav) {
    m_nav = nav;
    tabMain->setTabText(0, QStringLiteral("查询结果(0)"));
    m_red = modCommon::toQColor(255);
    if (!m_columns) throw AppError::objectNotSet();
    modTrueDBGrid::setColumns(tdgList, *m_columns);
    tdgList->setEditable(true);
    tdgList->setCellStyler([this](int row, int column, CellStyle& style) { return cellStyle(row, column, style); });
}

int BatchListPane::CurrTab() const {
    return tabMain->currentIndex();
}
void BatchListPane::setCurrTab(int tab) {
    tabMain->setCurrentIndex(tab);
}

void BatchListPane::RefreshList(bool blnReGet, ActionMode) {
    try {
        if (!m_nav) throw AppError::objectNotSet();
        tabMain->setCurrentIndex(0);
        // A row the data file refuses is reported by save(); the new choice is listed all the same.
        // What is still in an open cell editor belongs to the row written.
        commitOpenEditor();
        save();
        const SqlText query = m_nav->QuerySql();
        m_currentRow = -1;
        const db::Recordset* before = m_rows.get();
        // A long list shows its first screen at once and reads the rest on the event loop; the
        // rows only grow, so what is typed meanwhile stays with its row.
        m_count = modCommonDB::listTdg(nullptr, tdgList, m_rows, query.text, blnReGet, false, query.params, true);
        // A new query that failed (said by listTdg) has left the rows of the choice before: they are
        // no answer to this one, and none of them stays to be typed into.
        m_queryFailed = blnReGet && m_rows.get() == before;
        if (m_queryFailed && m_rows) {
            tdgList->unbind();
            m_rows.reset();
            m_count = 0;
        }
        bound();
        showCount(!tdgList->isLoading());
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("RefreshList()"), e);
    }
}

void BatchListPane::rowsComplete() {
    m_count = m_rows ? m_rows->rowCount() : 0;
    showCount(true);
}

void BatchListPane::showCount(bool complete) {
    // A list whose reading failed (its query, or before its last row) says so, as the browse lists do.
    const bool cut = m_queryFailed || (m_rows && m_rows->isCut());
    tabMain->setTabText(0, QStringLiteral("查询结果(") + resultList::countText(m_count, cut) +
                               (complete || cut ? QString() : QStringLiteral("+")) + QLatin1Char(')'));
}

bool BatchListPane::isReading() const {
    return tdgList->isLoading();
}

// New rows (or the old ones read again) replace what the buffer held.
void BatchListPane::bound() {
    m_edits.setRows(m_rows);
    m_currentRow = tdgList->currentRow();
    tdgList->viewport()->update();
}

bool BatchListPane::save() {
    if (!m_edits.hasPending()) return true;
    try {
        const holdings::Result written = m_edits.writePending(modCommonDB::gConn());
        tdgList->viewport()->update();
        if (!written.ok) {
            Msg::warning(written.message);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        tdgList->viewport()->update();
        modCommon::reportError(ctx("save()"), e);
        return false;
    }
}

void BatchListPane::setAppEvents(AppEvents* events) {
    if (m_events) disconnect(m_events, nullptr, this, nullptr);
    m_events = events;
    if (!m_events) return;
    connect(m_events, &AppEvents::tablesChanged, this, [this](const TableChanges& changes) { followTables(changes); });
}

void BatchListPane::setUpFollow() {
    m_follow.owner = this;
    m_follow.grid = tdgList;
    m_follow.keyField = QStringLiteral("stamp_id");
    m_follow.query = [this] { return m_nav->QuerySql(); };
    m_follow.touched = [this](const TableChanges& changes) {
        if (!m_nav || !m_rows || !m_rows->isOpen()) return listFollow::Touched();
        return stampFollow::touched(changes, modCommonDB::gConn(), m_nav->QuerySql().text);
    };
    m_follow.beforeFollow = [this](const listFollow::Touched& touched) { settlePendingRow(touched); };
    m_follow.stillListed = [this] { return m_nav && m_rows && m_rows->isOpen(); };
    m_follow.standingKey = [this] {
        const int field = m_rows->fieldIndex(QStringLiteral("stamp_id"));
        const QVariant current = m_currentRow >= 0 && field >= 0 && m_currentRow < m_rows->rowCount()
                                     ? m_rows->value(m_currentRow, field)
                                     : QVariant();
        return current.isValid() ? current.toString() : QString();
    };
    m_follow.readAnew = [this] { RefreshList(true, ActionMode::View); };
    m_follow.steps.removed = [this](int row) { m_edits.rowRemoved(row); };
    m_follow.steps.inserted = [this](int at) { m_edits.rowInserted(at); };
    m_follow.steps.replaced = [this](int row) { m_edits.rowsReread({row}); };
    m_follow.steps.moved = [this](int from, int to) { m_edits.rowMoved(from, to); };
    m_follow.afterRows = [this](const listFollow::Touched&, const listFollow::Outcome& outcome) {
        if (outcome.left || outcome.came) {
            m_count = m_rows->rowCount();
            showCount(!tdgList->isLoading());
        }
        m_currentRow = tdgList->currentRow();
        if (outcome.any()) tdgList->viewport()->update();
    };
}

void BatchListPane::settlePendingRow(const listFollow::Touched& touched) {
    if (!touched.any()) return;
    // The whole list anew: what is typed in an open editor is taken first, and written then unless
    // its stamp is gone.
    if (touched.all) commitOpenEditor();
    const int stampField = m_rows->fieldIndex(QStringLiteral("stamp_id"));
    // A row being typed into whose stamp is gone: what was typed goes with it, unwritten.
    if (m_edits.hasPending() && stampField >= 0) {
        const QVariant pendingStamp = m_rows->value(m_edits.pendingRow(), stampField);
        if (!modCommonDB::gConn()
                 .scalar(QStringLiteral("SELECT 1 FROM tStamp WHERE stamp_id=?"), {pendingStamp})
                 .isValid())
            m_edits.discardPending();
    }
}

void BatchListPane::followTables(const TableChanges& changes) {
    try {
        listFollow::follow(m_follow, changes);
    } catch (const std::exception& e) {
        modCommon::logError(ctx("followTables()"), e);
    }
}

void BatchListPane::rereadStamps(const QList<qint64>& stampIds) {
    try {
        if (!m_rows || !m_rows->isOpen() || m_rows->rowCount() == 0 || stampIds.isEmpty()) return;
        QStringList columns;
        const bool prices = m_edits.target() == BatchEdits::Target::Quotation;
        for (int c = 0; c < m_rows->columnCount(); ++c) {
            const QString name = m_rows->columnName(c);
            // The names are the list's own columns; the prices and keys of a set come from its rows.
            const bool ofSet = prices && (name.compare(QLatin1String("quotation_id"), Qt::CaseInsensitive) == 0 ||
                                          name.compare(QLatin1String("stamp_id"), Qt::CaseInsensitive) == 0 ||
                                          name.startsWith(QLatin1String("price_market"), Qt::CaseInsensitive));
            columns << (prices ? (ofSet ? QStringLiteral("Q.") : QStringLiteral("S.")) : QString()) + name;
        }
        QVariantList keys;
        for (qint64 id : stampIds)
            keys << id;
        QList<int> rows;
        if (prices) {
            const QVariant setId = m_rows->value(0, m_rows->fieldIndex(QStringLiteral("quotation_id")));
            rows =
                m_rows->rereadRows(QStringLiteral("stamp_id"), keys,
                                   QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                                       QStringLiteral(" FROM tStampQuotation Q JOIN tStamp S ON S.stamp_id=Q.stamp_id"
                                                      " WHERE Q.quotation_id=? AND Q.stamp_id=?"),
                                   {toRecordId(setId)});
        } else {
            rows = m_rows->rereadRows(QStringLiteral("stamp_id"), keys,
                                      QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                                          QStringLiteral(" FROM tStamp WHERE stamp_id=?"));
        }
        m_edits.rowsReread(rows);
        if (!rows.isEmpty()) tdgList->viewport()->update();
    } catch (const std::exception& e) {
        modCommon::logError(ctx("rereadStamps()"), e);
    }
}

void BatchListPane::rowChanged(int row) {
    // The grid commits an open editor before it moves, so the row left is complete here.
    if (row != m_currentRow && m_edits.hasPending() && m_edits.pendingRow() != row) save();
    m_currentRow = row;
}

bool BatchListPane::cellTyped(int row, int column, const QString& text) {
    try {
        const GridColumn& col = tdgList->gridColumn(column);
        // An editor opened and left commits the text it was given: nothing was typed, so nothing
        // is checked (an older file's negative price or count, an ∞ price, an empty cell).
        if (text == plainText(m_edits.value(row, col.dataField))) return true;
        if (m_edits.hasPending() && m_edits.pendingRow() != row && !save()) return false;
        const BatchEdits::Verdict v = m_edits.edit(row, col.dataField, text);
        if (!v.accepted) {
            // The warning comes once the grid has finished the cancelled edit, not inside it; then
            // the cell opens again with what was typed, to be mended rather than typed anew.
            const QString message = v.message;
            QTimer::singleShot(0, this, [this, message, row, column, text] {
                Msg::warning(message);
                reopenWith(row, column, text);
            });
            return false;
        }
        tdgList->viewport()->update();
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("cellTyped()"), e);
        return false;
    }
}

void BatchListPane::reopenWith(int row, int column, const QString& text) {
    const bool editing = m_editor && m_editor->isVisible();
    if (!isVisible() || editing || row >= tdgList->model()->rowCount() || column >= tdgList->model()->columnCount())
        return;
    const QModelIndex cell = tdgList->model()->index(row, column);
    tdgList->setCurrentIndex(cell);
    tdgList->edit(cell);
    auto* line = qobject_cast<QLineEdit*>(m_editor.data());
    if (!line || m_editorRow != row || m_editorColumn != column) return;
    line->setText(text);
    line->selectAll();
}

void BatchListPane::editorOpened(QWidget* editor, int row, int column) {
    m_editor = editor;
    m_editorRow = row;
    m_editorColumn = column;
}

void BatchListPane::commitOpenEditor() {
    if (auto* line = qobject_cast<QLineEdit*>(m_editor.data()); line && line->isVisible())
        cellTyped(m_editorRow, m_editorColumn, line->text());
}

QString BatchListPane::cellText(int row, int column) const {
    if (column < 0 || column >= tdgList->gridColumnCount()) return QString();
    const GridColumn& col = tdgList->gridColumn(column);
    if (!m_edits.isChanged(row, col.dataField)) return tdgList->cellText(row, column);
    const QVariant v = m_edits.value(row, col.dataField);
    if (col.format == GridColumn::Format::Standard && v.isValid()) return modCommon::formatMoney(v);
    return plainText(v);
}

bool BatchListPane::cellStyle(int row, int column, CellStyle& style) const {
    if (column < 0 || column >= tdgList->gridColumnCount()) return false;
    const QString field = tdgList->gridColumn(column).dataField;
    if (!m_redFields.contains(field, Qt::CaseInsensitive)) return false;
    const QVariant v = m_edits.storedValue(row, field);
    if (!v.isValid() || !modCommon::isNumberValue(v) || v.toDouble() != 0) return false;
    style.foreground = m_red;
    return true;
}

void BatchListPane::SetStyle() {
    try {
        const clsAppStyle& s = gAppStyle();
        modCommon::setTabStyle(tabMain);
        modCommon::setEditGridStyle(tdgList);
        // The last column is a price or a count, right-aligned: stretched over the rest of the
        // grid its values would stand far from their caption. It keeps its own width.
        tdgList->horizontalHeader()->setStretchLastSection(false);
        if (s.TdgStampDiffType == 0) {
            tdgList->setAlternatingRowColors(false);
            QPalette pal = tdgList->palette();
            const QColor base = modCommon::toQColor(s.TdgStampHasNoBackColor);
            if (base.isValid()) pal.setColor(QPalette::Base, base);
            tdgList->setPalette(pal);
        }
        tdgList->viewport()->update();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("SetStyle()"), e);
    }
}

void BatchListPane::RefreshColumnHeader() {
    try {
        if (m_columns) modTrueDBGrid::setColumns(tdgList, *m_columns);
        tdgList->viewport()->update();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("RefreshColumnHeader()"), e);
    }
}

QuotationList::QuotationList(QWidget* parent)
    : BatchListPane(BatchEdits::Target::Quotation, gxListColsQuotation, QStringLiteral("QuotationList"), parent) {}

StockInitList::StockInitList(QWidget* parent)
    : BatchListPane(BatchEdits::Target::StockInit, gxListColsStockInit, QStringLiteral("StockInitList"), parent) {}
