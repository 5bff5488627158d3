/*
 * Builds the list pane's tab panel and grid, relays row moves and double clicks, and lets a click,
 * Enter or space on the current row read it again while the item pane is empty. The event filter
 * looks at a mouse press before the grid acts on it, and the click handler acts only on what that
 * press recorded. It also holds the caption, count and row-lookup helpers of resultList.
 */
#include "app/browse/resultlist.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

ResultList::ResultList(QWidget* parent, const QString& caption) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabMain = new QTabWidget(this);
    layout->addWidget(tabMain);
    tdgList = new ListGrid(tabMain);
    tdgList->setObjectName(QStringLiteral("tdgList"));
    tabMain->addTab(tdgList, caption);
    connect(tdgList, &ListGrid::currentRowChanged, this, [this](int row) { tdgList_RowColChange(row); });
    connect(tdgList, &QAbstractItemView::doubleClicked, this, [this] { emit ListDblClick(); });
    connect(tdgList, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The flag is cleared at every click, so it only ever covers the press that set it.
        const bool again = m_pressOnEmptied;
        m_pressOnEmptied = false;
        if (again && index.row() == tdgList->currentRow() && itemPaneEmpty()) readCurrentRowAgain();
    });
    // Keys reach the grid itself but mouse presses reach its viewport, so both are filtered.
    tdgList->installEventFilter(this);
    tdgList->viewport()->installEventFilter(this);
}

bool ResultList::eventFilter(QObject* watched, QEvent* e) {
    if (watched == tdgList->viewport() && e->type() == QEvent::MouseButtonPress) {
        // Known before the press moves the current row: a press on another row reads that one.
        const auto* mouse = static_cast<QMouseEvent*>(e);
        const int row = tdgList->indexAt(mouse->position().toPoint()).row();
        m_pressOnEmptied =
            mouse->button() == Qt::LeftButton && row >= 0 && row == tdgList->currentRow() && itemPaneEmpty();
    } else if (watched == tdgList && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const int k = key->key();
        const bool reads = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space;
        // The keypad bit is dropped so that the keypad's Enter counts as a plain Enter.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (reads && mods == Qt::NoModifier && tdgList->currentRow() >= 0 && itemPaneEmpty()) {
            readCurrentRowAgain();
            // Returning true keeps the key from the grid once the row has been read again.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void ResultList::readCurrentRowAgain() {
    // With the shown key invalidated, a loader that compares keys does not skip the row as already
    // shown.
    m_shown.valid = false;
    tdgList_RowColChange(tdgList->currentRow());
}

int ResultList::CurrTab() const {
    return tabMain->currentIndex();
}

void ResultList::setCurrTab(int tab) {
    tabMain->setCurrentIndex(tab);
}

bool ResultList::dropRowsOfFailedQuery(bool reGet, const db::Recordset* before) {
    // A query read in steps fails at its first step, after its recordset took the place of the
    // rows before: failed all the same, and nothing else (the totals) reads the choice again only
    // to say the same failure once more.
    m_queryFailed = reGet && (m_rows.get() == before || (m_rows && m_rows->isCut() && m_rows->rowCount() == 0));
    if (!m_queryFailed) return false;
    if (m_rows) {
        // The grid is unbound before the recordset it reads its cells from is released.
        tdgList->unbind();
        m_rows.reset();
    }
    m_shown.valid = false;
    return true;
}

namespace resultList {

QString caption(qint32 count, bool cut) {
    return QStringLiteral("查询结果(") + countText(count, cut) + QLatin1Char(')');
}

QString countText(qint32 count, bool cut) {
    return QString::number(count) + (cut ? QStringLiteral("（读取未完成）") : QString());
}

int rowOfKey(const db::Recordset& rows, int field, const QString& key, Qt::CaseSensitivity cs) {
    if (key.isEmpty() || field < 0) return 0;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, field).compare(key, cs) == 0) return r;
    return 0;
}

int rowOfId(const db::Recordset& rows, int field, qint64 id) {
    // This gives -1 where rowOfKey gives 0, so a caller can tell no match from the first row.
    if (field < 0) return -1;
    for (int r = 0; r < rows.rowCount(); ++r) {
        db::NumberCell cell;
        rows.numbers(r, &field, 1, &cell);
        // Integer cells are compared as read, and other cell types go through
        // QVariant::toLongLong.
        const qint64 v = cell.type == db::CellType::Integer ? cell.whole : rows.value(r, field).toLongLong();
        if (v == id) return r;
    }
    return -1;
}

} // namespace resultList
