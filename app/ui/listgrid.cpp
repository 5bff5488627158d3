#include "app/ui/listgrid.h"

#include "app/core/apperror.h"
#include "app/ui/focusframe.h"
#include "app/ui/keptscrollbar.h"
#include "app/ui/listgriddelegate.h"
#include "app/ui/listgridmodel.h"
#include "app/ui/listgridreader.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

// The view: its columns, the rows bound and where it stands in them, its painting and what it takes
// typed, pasted or dropped. The model (listgridmodel.cpp) answers its cells, the delegate
// (listgriddelegate.cpp) paints them, and a list still being read is read in listgridreader.cpp.

using listGridReading::SliceReader;

ListGrid::ListGrid(QWidget* parent) : QTableView(parent) {
    m_model = new ListGridModel(this);
    setModel(m_model);
    setItemDelegate(new ListGridDelegate(this));
    setHorizontalScrollBar(new KeptScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new KeptScrollBar(Qt::Vertical, this));
    // The query orders the rows; sorting in the view would read every row.
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_firstRowsMost = listGridReading::kFirstRows;
    // Tab moves on to the next control, as everywhere else in a window; the arrow keys move
    // within the grid.
    setTabKeyNavigation(false);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                onCurrentChanged(current.isValid() ? current.row() : -1);
                // A grid that selects nothing frames its whole current row: the rows left and
                // reached are painted again, not only their current cells.
                if (selectionMode() == QAbstractItemView::NoSelection) viewport()->update();
            });
}

ListGrid::~ListGrid() = default;

void ListGrid::clearColumns() {
    rebind([this] { m_columns.clear(); }, true);
}

void ListGrid::setGridColumns(std::vector<GridColumn> columns) {
    rebind([&] { m_columns = std::move(columns); }, true);
}

const GridColumn& ListGrid::gridColumn(int column) const {
    if (column < 0 || column >= gridColumnCount()) throw AppError::subscriptOutOfRange();
    return m_columns[size_t(column)];
}

int ListGrid::columnOfField(const QString& field) const {
    if (field.isEmpty()) return -1;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].dataField.compare(field, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void ListGrid::setRecordset(std::shared_ptr<db::Recordset> recordset) {
    rebind(
        [&] {
            m_array.reset();
            m_recordset = std::move(recordset);
        },
        false);
}

void ListGrid::setArray(XArrayPtr array) {
    rebind(
        [&] {
            m_recordset.reset();
            m_array = std::move(array);
        },
        false);
}

void ListGrid::unbind() {
    rebind(
        [this] {
            m_recordset.reset();
            m_array.reset();
        },
        false);
}

void ListGrid::requery() {
    rebind(
        [this] {
            if (m_recordset) m_recordset->requery();
        },
        false);
}

void ListGrid::refresh() {
    rebind([] {}, true);
}

// New rows start at the first row and are always announced; new columns over the same rows keep
// the current row and announce it only when it had to change.
void ListGrid::rebind(const std::function<void()>& change, bool keepRow) {
    const int before = currentRow();
    m_model->startReset();
    SliceReader::instance().remove(this);
    m_readAfterPaint = false;
    if (!keepRow) {
        // Other rows: what was kept for the rows still to come of the last ones goes with them.
        m_readRowsAdjuster.reset();
        m_stand.bound = std::exchange(m_stand.asked, false);
        m_stand.searched = 0;
    }
    try {
        change();
        readFirstRows();
    } catch (...) {
        m_stand.bound = false;
        m_shown = m_recordset ? m_recordset->rowCount() : 0;
        mapSources();
        m_model->finishReset();
        applyLayout();
        announceCurrentRow(0, before, true);
        throw;
    }
    mapSources();
    m_model->finishReset();
    applyLayout();
    keepVerticalBar();
    if (!m_stand.bound) {
        announceCurrentRow(keepRow ? std::max(before, 0) : 0, before, !keepRow);
    } else if (!standOnKeyIfRead()) {
        // Until the row asked for is read, the first row is current without a word: the owner's
        // pane goes on showing the record it showed.
        m_quiet = true;
        if (rowCount() > 0 && gridColumnCount() > 0) setCurrentIndex(m_model->index(0, 0));
        m_quiet = false;
        if (currentRow() >= 0) m_recordset->setPosition(currentRow());
    }
    startReading();
}

void ListGrid::standOnKeyInNextRows(const QString& field, const QString& key, int scroll) {
    m_stand.field = field;
    m_stand.key = key;
    m_stand.scroll = scroll;
    m_stand.asked = true;
}

void ListGrid::standOnKeyInBoundRows(const QString& field, const QString& key, int scroll) {
    if (!isLoading()) return;
    m_stand.field = field;
    m_stand.key = key;
    m_stand.scroll = scroll;
    m_stand.searched = m_shown;
    m_stand.bound = true;
}

bool ListGrid::standOnKeyIfRead() {
    if (!m_stand.bound) return true;
    const int field = m_recordset ? m_recordset->fieldIndex(m_stand.field) : -1;
    int found = -1;
    if (field >= 0)
        for (int r = m_stand.searched; r < m_shown && found < 0; ++r)
            if (m_recordset->text(r, field) == m_stand.key) found = r;
    m_stand.searched = m_shown;
    if (found < 0 && field >= 0 && isLoading()) return false;
    m_stand.bound = false;
    if (found < 0) {
        announceCurrentRow(0, -1, true); // the rows hold it no more: their first
        return true;
    }
    announceCurrentRow(found, -1, true);
    // The rows of this slice were just inserted: the scroll bar takes their range before the
    // current row is scrolled to, or it stops at the end of the rows before them.
    updateGeometries();
    if (m_stand.scroll >= 0) verticalScrollBar()->setValue(m_stand.scroll);
    // The scroll kept shows the row stood on only where the rows before it stayed as they were;
    // in rows of another kind (another set's, many more or fewer) the row is brought into view,
    // or the pane would show a stamp the list does not. So is it where no scroll was kept.
    const int top = rowViewportPosition(found);
    if (top < 0 || top + rowHeight(found) > viewport()->height())
        scrollTo(model()->index(found, std::max(0, currentIndex().column())), PositionAtCenter);
    return true;
}

// New rows where there were none: the grid lays itself out at once for the current row (its row
// header widening with them) before it has set its vertical scroll bar's range, so the bar would
// come only on the next turn of the event loop (or, still shown for the rows before, be hidden
// and shown again), the viewport, the header and the horizontal bar laid out and painted twice.
// A bar that the rows will need takes its place at once; the grid's layout then sets its range.
void ListGrid::keepVerticalBar() {
    if (!isVisible()) return;
    QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() == bar->minimum() &&
        qint64(rowCount()) * verticalHeader()->defaultSectionSize() > viewport()->height())
        bar->setMaximum(bar->minimum() + 1);
}

void paintFocusWithoutCurrent(QAbstractItemView* view) {
    if (!view->hasFocus() || view->currentIndex().isValid()) return;
    QWidget* port = view->viewport();
    QPainter p(port);
    focusFrame::draw(&p, view, port->rect().adjusted(1, 1, -1, -1));
}

namespace {

// A grid that selects nothing (the theme ticks, which show their own colours) marks its current
// row with a focus frame round the whole row while it has the keys; the style's frame round one
// narrow cell is hardly seen.
void paintCurrentRowWithoutSelection(QTableView* grid) {
    if (!grid->hasFocus() || grid->selectionMode() != QAbstractItemView::NoSelection) return;
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) return;
    QRect row;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) row = row.united(grid->visualRect(current.siblingAtColumn(c)));
    if (row.isEmpty()) return;
    QPainter p(grid->viewport());
    QPen pen(grid->palette().color(QPalette::Highlight));
    pen.setWidth(2);
    p.setPen(pen);
    p.drawRect(row.adjusted(1, 1, -1, -1));
}

} // namespace

void ListGrid::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    paintFocusWithoutCurrent(this);
    paintCurrentRowWithoutSelection(this);
    if (m_readAfterPaint) {
        m_readAfterPaint = false;
        if (isLoading()) readInSlices();
    }
}

void ListGrid::mapSources() {
    m_sources.assign(m_columns.size(), -1);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].dataField.isEmpty()) continue;
        if (m_recordset)
            m_sources[i] = m_recordset->fieldIndex(m_columns[i].dataField);
        else if (m_array)
            m_sources[i] = int(i) < m_array->columnCount() ? int(i) : -1;
    }
}

// A reset gives the header fresh sections, so widths and hidden states go on again afterwards.
void ListGrid::applyLayout() {
    for (size_t i = 0; i < m_columns.size(); ++i) {
        setColumnWidth(int(i), GridColumn::twipsToPixels(m_columns[i].widthTwips));
        setColumnHidden(int(i), !m_columns[i].visible);
    }
}

void ListGrid::announceCurrentRow(int wanted, int before, bool always) {
    m_quiet = true;
    if (rowCount() > 0 && gridColumnCount() > 0) {
        int column = 0;
        while (column < gridColumnCount() - 1 && isColumnHidden(column))
            ++column;
        setCurrentIndex(m_model->index(std::min(wanted, rowCount() - 1), column));
    }
    m_quiet = false;
    const int row = currentRow();
    if (row >= 0 && m_recordset && m_recordset->isOpen()) m_recordset->setPosition(row);
    if (always || row != before) emit currentRowChanged(row);
}

void ListGrid::onCurrentChanged(int row) {
    if (!m_quiet) m_stand.bound = false; // the user's move comes first
    if (row >= 0 && row < rowCount() && m_recordset && m_recordset->isOpen()) m_recordset->setPosition(row);
    if (!m_quiet) emit currentRowChanged(row);
}

bool ListGrid::removeBoundRow(int row) {
    if (!m_recordset || row < 0 || row >= m_shown) return false;
    const int before = currentRow();
    m_quiet = true;
    m_model->startRemove(row);
    m_recordset->removeRow(row);
    --m_shown;
    if (row < m_stand.searched) --m_stand.searched;
    m_model->finishRemove();
    m_quiet = false;
    const int now = currentRow();
    if (now >= 0) m_recordset->setPosition(now);
    // The view moved its current index off the row quietly, or kept its number for the next
    // record: the caller announces the new current record once its own state follows the rows.
    return row == before;
}

void ListGrid::announceCurrent() {
    emit currentRowChanged(currentRow());
}

void ListGrid::insertBoundRow(int at, const db::Recordset& from, int fromRow) {
    if (!m_recordset || at < 0 || at > m_shown) return;
    const int before = currentRow();
    m_quiet = true;
    m_model->startInsert(at, at);
    m_recordset->insertRowFrom(at, from, fromRow);
    ++m_shown;
    if (at < m_stand.searched) ++m_stand.searched;
    m_model->finishInsert();
    m_quiet = false;
    if (currentRow() >= 0) m_recordset->setPosition(currentRow());
    if (before < 0) announceCurrentRow(0, -1, true);
}

void ListGrid::replaceBoundRow(int row, const db::Recordset& from, int fromRow) {
    if (!m_recordset || row < 0 || row >= m_shown) return;
    m_recordset->replaceRowFrom(row, from, fromRow);
    m_model->rowChanged(row);
}

int ListGrid::rowCount() const {
    if (m_recordset) return m_shown;
    if (m_array) return m_array->rowCount();
    return 0;
}

int ListGrid::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ListGrid::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount() || gridColumnCount() == 0) return;
    const QModelIndex current = currentIndex();
    setCurrentIndex(m_model->index(row, current.isValid() ? current.column() : 0));
}

QVariant ListGrid::currentValue(const QString& field) const {
    const int row = currentRow();
    return row < 0 ? QVariant() : cellValue(row, field);
}

bool ListGrid::commitOpenEditor() {
    if (state() != QAbstractItemView::EditingState) return false;
    // The delegate's editor is a direct child of the viewport while it is open.
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow()) continue;
        commitData(child);
        closeEditor(child, QAbstractItemDelegate::NoHint);
        return true;
    }
    return false;
}

void ListGrid::inputMethodEvent(QInputMethodEvent* e) {
    const bool editing = state() == QAbstractItemView::EditingState;
    QTableView::inputMethodEvent(e);
    if (editing || state() != QAbstractItemView::EditingState) return;
    // An input method's text that opened a cell's editor is its first input, as a key's is: the
    // view opens the editor over the value, all of it selected, without giving it the text (a
    // price committed by an input method was lost and the cell kept its value).
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow()) continue;
        QWidget* to = child;
        while (to->focusProxy())
            to = to->focusProxy();
        QCoreApplication::sendEvent(to, e);
        return;
    }
}

void ListGrid::keyPressEvent(QKeyEvent* e) {
    const bool paste =
        e->matches(QKeySequence::Paste) || (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ShiftModifier);
    if (!paste || !m_editable || state() == QAbstractItemView::EditingState || !currentIndex().isValid()) {
        QTableView::keyPressEvent(e);
        return;
    }
    // A paste on a cell not being edited is the cell's new text, as a key typed there is: the view
    // would take it for no key at all and drop it without a word. The editor opens over the value
    // and the paste replaces it, by the editor's own path.
    e->accept();
    if (!edit(currentIndex(), QAbstractItemView::EditKeyPressed, e)) return;
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow()) continue;
        QWidget* to = child;
        while (to->focusProxy())
            to = to->focusProxy();
        if (auto* line = qobject_cast<QLineEdit*>(to)) line->selectAll();
        QKeyEvent again(e->type(), e->key(), e->modifiers(), e->text());
        QCoreApplication::sendEvent(to, &again);
        return;
    }
}

QModelIndex ListGrid::cellTakingText(const QPoint& at) const {
    const QModelIndex index = indexAt(at);
    return m_editable && state() != QAbstractItemView::EditingState && index.isValid() &&
                   (index.flags() & Qt::ItemIsEditable)
               ? index
               : QModelIndex();
}

bool ListGrid::typeIntoCell(const QModelIndex& index, const QString& text) {
    if (!m_editable || state() == QAbstractItemView::EditingState || !index.isValid() ||
        !(index.flags() & Qt::ItemIsEditable))
        return false;
    setCurrentIndex(index);
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr)) return false;
    QWidget* to = indexWidget(index);
    while (to && to->focusProxy())
        to = to->focusProxy();
    auto* line = qobject_cast<QLineEdit*>(to);
    if (!line) return to != nullptr;
    line->setFocus();
    // Through the editor's own path, as typing: its rule for what it holds applies to the text.
    line->selectAll();
    line->insert(text);
    return true;
}

void ListGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton) {
        const QModelIndex index = cellTakingText(e->position().toPoint());
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QString text =
            clipboard->text(clipboard->supportsSelection() ? QClipboard::Selection : QClipboard::Clipboard);
        if (index.isValid() && !text.isEmpty() && typeIntoCell(index, text)) {
            e->accept();
            return;
        }
    }
    QTableView::mouseReleaseEvent(e);
}

void ListGrid::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasText() && cellTakingText(e->position().toPoint()).isValid()) {
        e->acceptProposedAction();
        return;
    }
    QTableView::dragEnterEvent(e);
}

void ListGrid::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasText() && cellTakingText(e->position().toPoint()).isValid()) {
        e->acceptProposedAction();
        return;
    }
    QTableView::dragMoveEvent(e);
}

void ListGrid::dropEvent(QDropEvent* e) {
    const QModelIndex index = cellTakingText(e->position().toPoint());
    if (!e->mimeData()->hasText() || !index.isValid()) {
        QTableView::dropEvent(e);
        return;
    }
    // Copied, never moved: the box the text was dragged from keeps it.
    if (e->possibleActions() & Qt::CopyAction) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->acceptProposedAction();
    }
    typeIntoCell(index, e->mimeData()->text());
}

void ListGrid::setEditable(bool editable) {
    if (m_editable == editable) return;
    m_editable = editable;
    viewport()->setAcceptDrops(editable);
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers);
    viewport()->update();
}

void ListGrid::setRowStyler(RowStyler styler) {
    m_rowStyler = std::move(styler);
    viewport()->update();
}

void ListGrid::setCellStyler(CellStyler styler) {
    m_cellStyler = std::move(styler);
    viewport()->update();
}

// --- Columns from the column settings --------------------------------------------------------

namespace modTrueDBGrid {

void setColumns(ListGrid* grid, const XArray& columns) {
    if (!grid) throw AppError::objectNotSet();
    using namespace modXArrayDB;
    std::vector<std::pair<int, GridColumn>> built;
    built.reserve(size_t(columns.rowCount()));
    for (int r = 0; r < columns.rowCount(); ++r) {
        GridColumn c;
        c.caption = columns.value(r, kColCaption).toString();
        c.alignment = columns.value(r, kColAlignment).toInt();
        c.dataField = columns.value(r, kColDataField).toString();
        c.sex = c.dataField.toUpper() == QLatin1String("SEX");
        c.headerAlignment = columns.value(r, kColHeaderAlignment).toInt();
        const QString format = columns.value(r, kColNumberFormat).toString();
        if (format == QLatin1String("Standard"))
            c.format = GridColumn::Format::Standard;
        else if (format == QLatin1String("CheckBox"))
            c.format = GridColumn::Format::CheckBox;
        c.visible = columns.value(r, kColVisible).toInt() != 0;
        c.widthTwips = columns.value(r, kColWidth).toInt();
        c.fetchStyle = columns.value(r, kColFetchStyle).toInt() != 0;
        c.locked = columns.value(r, kColLocked).toInt() != 0;
        built.emplace_back(columns.value(r, kColIdx).toInt(), c);
    }
    // All columns go in under one reset: rebuilding column by column would show the bound rows
    // again after every one of them.
    std::vector<GridColumn> ordered;
    ordered.reserve(built.size());
    for (const auto& [position, column] : built) {
        if (position < 0 || size_t(position) > ordered.size()) {
            grid->clearColumns();
            throw AppError::subscriptOutOfRange();
        }
        ordered.insert(ordered.begin() + position, column);
    }
    grid->setGridColumns(std::move(ordered));
}

} // namespace modTrueDBGrid
