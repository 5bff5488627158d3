#include "app/ui/listgridreader.h"

#include "app/core/errortail.h"
#include "app/ui/listgrid.h"
#include "app/ui/listgridmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <limits>

namespace listGridReading {

SliceReader& SliceReader::instance() {
    static QPointer<SliceReader> reader;
    if (!reader) reader = new SliceReader(QCoreApplication::instance());
    return *reader;
}

void SliceReader::add(ListGrid* grid, std::function<void()> read) {
    for (const Entry& e : m_lists)
        if (e.owner == grid) return;
    m_lists.push_back({grid, std::move(read), false});
    m_timer.start();
}

void SliceReader::once(QObject* owner, std::function<void()> run) {
    for (Entry& e : m_lists)
        if (e.owner == owner && e.once) {
            e.run = std::move(run);
            return;
        }
    m_lists.push_back({owner, std::move(run), true});
    m_timer.start();
}

void SliceReader::remove(const ListGrid* grid) {
    m_lists.erase(
        std::remove_if(m_lists.begin(), m_lists.end(), [grid](const Entry& e) { return !e.once && e.owner == grid; }),
        m_lists.end());
    if (m_lists.empty()) m_timer.stop();
}

bool SliceReader::hasOnce() const {
    return std::any_of(m_lists.begin(), m_lists.end(), [](const Entry& e) { return e.once && e.owner; });
}

SliceReader::SliceReader(QObject* parent) : QObject(parent) {
    // Not 0: a timer due at once is due again at once, and Qt fires it again in the same turn
    // while other timers of that turn are still to come; a millisecond later waits for the next.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, [this] { runNext(); });
}

void SliceReader::runNext() {
    m_lists.erase(std::remove_if(m_lists.begin(), m_lists.end(), [](const Entry& e) { return !e.owner; }),
                  m_lists.end());
    if (m_lists.empty()) {
        m_timer.stop();
        return;
    }
    // The list read goes last; a list that ends its reading takes itself out.
    const Entry next = m_lists.front();
    m_lists.pop_front();
    if (!next.once) m_lists.push_back(next);
    if (m_lists.empty()) m_timer.stop();
    next.run();
}

} // namespace listGridReading

// --- The grid's reading ----------------------------------------------------------------------

using namespace listGridReading;

namespace {

// Reads until the recordset holds rows rows or is complete, or budgetMs have passed on clock. A
// read beside gives the rows found so far and never waits for more: a list whose rows need a scan
// of the whole table would hold the window for the scan.
void readRowsFor(db::Recordset& rs, int rows, const QElapsedTimer& clock, int budgetMs) {
    if (rs.readsBeside()) {
        while (!rs.isComplete() && rs.rowCount() < rows && clock.elapsed() < budgetMs)
            if (rs.takeArrived(std::min(kRowsPerLook * 16, rows - rs.rowCount())) == 0) break;
        return;
    }
    while (!rs.isComplete() && rs.rowCount() < rows && clock.elapsed() < budgetMs)
        rs.fetchMore(std::min(kRowsPerLook, rows - rs.rowCount()));
}

} // namespace

void ListGrid::readFirstRows() {
    if (m_recordset && !m_recordset->isComplete() && m_recordset->rowCount() < kFirstRows) {
        QElapsedTimer read;
        read.start();
        if (m_recordset->readsBeside()) {
            // The window waits (without work of its own) as long as it read before, for as many
            // rows; what has not come by then comes in the slices, the first screen as soon as
            // its rows are found.
            m_recordset->waitForRows(m_firstRowsMost - m_recordset->rowCount(), kFirstReadMs);
            read.start();
        } else {
            m_recordset->fetchMore(std::max(1, kFirstScreenRows - m_recordset->rowCount()));
        }
        readRowsFor(*m_recordset, m_firstRowsMost, read, kFirstReadMs);
    }
    adjustReadRows();
    m_shown = m_recordset ? m_recordset->rowCount() : 0;
}

void ListGrid::setFirstRowsMost(int rows) {
    m_firstRowsMost = std::max(rows, kFirstRows);
}

void ListGrid::startReading() {
    m_readAfterPaint = false;
    m_lastShown.start();
    if (!isLoading()) return;
    if (isVisible()) {
        // The event loop would run the first slice before the first screen's paint.
        m_readAfterPaint = true;
        viewport()->update();
        QTimer::singleShot(kFirstPaintWaitMs, this, [this] {
            if (!m_readAfterPaint) return;
            m_readAfterPaint = false;
            if (isLoading()) readInSlices();
        });
    } else {
        readInSlices();
    }
}

bool ListGrid::isLoading() const {
    return m_recordset && (!m_recordset->isComplete() || m_shown < m_recordset->rowCount());
}

void ListGrid::readAnewInTurn(QObject* owner, std::function<void()> read) {
    SliceReader::instance().once(owner, std::move(read));
}

bool ListGrid::anyToReadAnew() {
    return SliceReader::instance().hasOnce();
}

void ListGrid::readInSlices() {
    SliceReader::instance().add(this, [this] { readMoreRows(); });
}

void ListGrid::readMoreRows() {
    if (!isLoading()) {
        SliceReader::instance().remove(this);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    try {
        readRowsFor(*m_recordset, std::numeric_limits<int>::max(), slice, kSliceMs);
    } catch (const std::exception& e) {
        // The rows read so far stay listed; the recordset has ended its statement.
        modCommon::logError(QStringLiteral("ListGrid.readMoreRows()"), e);
    }
    // A list that does not fill its first screen yet shows each row as it is found.
    if (!m_recordset->isComplete() && m_lastShown.isValid() && m_lastShown.elapsed() < kShowEveryMs &&
        (m_shown >= kFirstScreenRows || m_recordset->rowCount() == m_shown))
        return;
    showReadRows();
}

void ListGrid::loadAll() {
    if (!isLoading()) return;
    try {
        m_recordset->fetchAll();
    } catch (...) {
        showReadRows();
        throw;
    }
    showReadRows();
}

void ListGrid::adjustReadRows() {
    if (!m_readRowsAdjuster || !m_recordset) return;
    try {
        m_readRowsAdjuster->adjust(*m_recordset, std::min(m_shown, m_recordset->rowCount()), m_recordset->isComplete());
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("ListGrid.adjustReadRows()"), e);
    }
    if (m_recordset->isComplete()) m_readRowsAdjuster.reset();
}

void ListGrid::showReadRows() {
    adjustReadRows();
    const int read = m_recordset ? m_recordset->rowCount() : 0;
    if (read > m_shown) {
        m_model->startInsert(m_shown, read - 1);
        m_shown = read;
        m_lastShown.start();
        m_model->finishInsert();
        standOnKeyIfRead();
        // The first rows may have been none: the new ones bring the current row.
        if (currentRow() < 0 && !m_stand.bound) announceCurrentRow(0, -1, true);
        emit rowsRead();
    } else if (!isLoading()) {
        standOnKeyIfRead();
    }
    if (!isLoading()) {
        SliceReader::instance().remove(this);
        emit rowsComplete();
    }
}
