#include "app/print/reportdocument.h"

#include "app/core/apperror.h"
#include "app/core/twips.h"
#include "app/db/connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>

namespace report {

namespace {

// Space under the last line of a row that grew for its text, before the next row.
constexpr int kRowGap = 40;

void applyPage(Definition& def, const PageSetup& page) {
    def.paperWidth = page.paperWidth;
    def.paperHeight = page.paperHeight;
    def.marginLeft = page.marginLeft;
    def.marginTop = page.marginTop;
    def.marginRight = page.marginRight;
    def.marginBottom = page.marginBottom;
}

// One entry per row, the tallest, in row order.
std::vector<std::pair<int, int>> onePerRow(std::vector<std::pair<int, int>> tall) {
    std::sort(tall.begin(), tall.end());
    std::vector<std::pair<int, int>> once;
    once.reserve(tall.size());
    for (const auto& t : tall) {
        if (!once.empty() && once.back().first == t.first)
            once.back().second = std::max(once.back().second, t.second);
        else
            once.push_back(t);
    }
    return once;
}

// Rows handed to a measuring thread at a time: enough that copying them out and handing them over
// is little beside measuring them. A list shorter than this is measured on the caller's thread.
constexpr int kChunkRows = 4096;
// The smallest chunk handed out towards a list's end.
constexpr int kLastChunkRows = 256;

// Threads that measure a long list: its rows are read (on the caller's thread) at about the pace
// three or four of them measure.
int measuringThreads() {
    return std::clamp(QThread::idealThreadCount() - 1, 0, 4);
}

// Threads that measure rows for every print-out of the run. They are started with the first long
// list and kept until the program ends: a thread new to a font loads it and measures each
// character anew, which cost a long list's preview tens of milliseconds a thread every time it
// opened, and ending the threads as much again at its end. Each keeps a fitter per font family
// (a fitter keeps the widths it has measured, and is not to be shared between threads).
class MeasuringPool {
public:
    struct Task {
        const void* owner = nullptr;
        QString family;
        std::function<void(const TextFitter&)> run;
    };

    // The pool of the run, started on first use with threads threads; nullptr without an
    // application object (the fonts need one) or where there is no thread to spare.
    static MeasuringPool* instance(int threads) {
        if (!pool() && threads > 0 && QCoreApplication::instance()) {
            pool() = new MeasuringPool(threads);
            // Before the application object takes the fonts down: the threads end first.
            qAddPostRoutine([] {
                delete pool();
                pool() = nullptr;
            });
        }
        return pool();
    }
    static MeasuringPool* existing() { return pool(); }

    int threads() const { return int(m_threads.size()); }

    void submit(Task task) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_queue.push_back(std::move(task));
        }
        m_wake.notify_one();
    }

    // Drops the owner's tasks not yet begun and waits for those being run.
    void cancel(const void* owner) {
        std::unique_lock<std::mutex> guard(m_lock);
        m_queue.erase(
            std::remove_if(m_queue.begin(), m_queue.end(), [owner](const Task& t) { return t.owner == owner; }),
            m_queue.end());
        m_idle.wait(guard, [this, owner] { return std::count(m_running.begin(), m_running.end(), owner) == 0; });
    }

    // How many threads the pool has started in this run, for tests.
    static int threadsStarted() { return started().load(); }

private:
    explicit MeasuringPool(int threads) : m_running(size_t(threads), nullptr) {
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back(QThread::create([this, i] { work(size_t(i)); }));
            m_threads.back()->start();
            ++started();
        }
    }

    ~MeasuringPool() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
            m_queue.clear();
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t->wait();
    }

    static MeasuringPool*& pool() {
        static MeasuringPool* p = nullptr;
        return p;
    }
    static std::atomic<int>& started() {
        static std::atomic<int> n{0};
        return n;
    }

    void work(size_t index) {
        std::map<QString, std::unique_ptr<TextFitter>> fitters;
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) break;
            Task task = std::move(m_queue.front());
            m_queue.pop_front();
            m_running[index] = task.owner;
            guard.unlock();
            std::unique_ptr<TextFitter>& fitter = fitters[task.family];
            if (!fitter) fitter = std::make_unique<TextFitter>(task.family);
            task.run(*fitter);
            task = Task();
            guard.lock();
            m_running[index] = nullptr;
            m_idle.notify_all();
        }
        guard.unlock();
        // The fitters' fonts go on the thread that made them.
        fitters.clear();
    }

    std::mutex m_lock;
    std::condition_variable m_wake, m_idle;
    std::deque<Task> m_queue;
    std::vector<const void*> m_running; // the owner of the task each thread runs
    bool m_stop = false;
    std::vector<std::unique_ptr<QThread>> m_threads;
};

} // namespace

// A document's chunks of rows with the measuring threads. A chunk holds a copy of its rows, so
// the list that reads them may fill, close or read them anew meanwhile; it names its generation,
// so work on rows the document has since dropped is dropped too.
class Document::Measurers {
public:
    struct Chunk {
        quint64 generation = 0;
        int first = 0; // the chunk's first row among the document's rows
        int count = 0;
        db::Recordset rows;
        Columns columns;
        TallRows tall;
        KeptFits kept;
        std::exception_ptr error; // what measuring threw, thrown again on the document's thread
    };

    Measurers(const Document& doc, MeasuringPool& pool, int threads) : m_doc(doc), m_pool(pool), m_threads(threads) {}

    ~Measurers() {
        // The pool outlives every document but one destroyed after the program's end.
        if (MeasuringPool::existing() == &m_pool) m_pool.cancel(this);
    }

    // The threads this document's chunks may keep busy.
    int threads() const { return m_threads; }

    // Chunks handed over and not yet taken back.
    int outstanding() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_outstanding;
    }

    void hand(std::unique_ptr<Chunk> chunk) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_outstanding;
        }
        // std::function needs a task it can copy.
        auto shared = std::make_shared<std::unique_ptr<Chunk>>(std::move(chunk));
        m_pool.submit({this, m_doc.m_def.fontFamily,
                       [this, shared](const TextFitter& fitter) { measure(std::move(*shared), fitter); }});
    }

    // The chunks measured since last asked; waits up to waitMs for one when there are none yet
    // and some are still being measured.
    std::vector<std::unique_ptr<Chunk>> takeDone(int waitMs) {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_done.empty() && m_outstanding > 0 && waitMs > 0)
            m_doneWake.wait_for(guard, std::chrono::milliseconds(waitMs), [this] { return !m_done.empty(); });
        std::vector<std::unique_ptr<Chunk>> done;
        done.swap(m_done);
        m_outstanding -= int(done.size());
        return done;
    }

private:
    void measure(std::unique_ptr<Chunk> chunk, const TextFitter& fitter) {
        try {
            m_doc.measureRows(chunk->rows, chunk->columns, 0, chunk->rows.rowCount(), chunk->first, fitter, chunk->tall,
                              chunk->kept);
        } catch (...) {
            chunk->error = std::current_exception();
        }
        chunk->rows.close(); // its blocks go back for the next chunk's copy, on this thread
        std::lock_guard<std::mutex> guard(m_lock);
        m_done.push_back(std::move(chunk));
        m_doneWake.notify_one();
    }

    const Document& m_doc;
    MeasuringPool& m_pool;
    const int m_threads;
    mutable std::mutex m_lock;
    std::condition_variable m_doneWake;
    std::vector<std::unique_ptr<Chunk>> m_done;
    int m_outstanding = 0;
};

int Document::measuringThreadsStarted() {
    return MeasuringPool::threadsStarted();
}

Document::Document(Definition def, db::Recordset rows, const QDate& printDate)
    : Document(std::move(def), std::make_shared<db::Recordset>(std::move(rows)), printDate) {
    prepareAll();
}

Document::Document(Definition def, std::shared_ptr<db::Recordset> rows, const QDate& printDate, RowsRead rowsRead,
                   OwnRows ownRows)
    : m_def(std::move(def)), m_fitter(m_def.fontFamily), m_rows(std::move(rows)), m_rowsRead(std::move(rowsRead)),
      m_ownRows(std::move(ownRows)), m_rowsFillStamp(m_rows->fillStamp()),
      m_printDate(printDate.isValid() ? printDate.toString(QStringLiteral("yyyy-MM-dd")) : QString()) {
    bindColumns();
}

Document::~Document() = default;

void Document::bindColumns() {
    m_columns.clear();
    for (const Control& c : m_def.detail.controls) {
        if (c.field.isEmpty()) continue;
        const int col = m_rows->fieldIndex(c.field);
        if (col < 0)
            throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                                "requested name or ordinal: ") +
                                     c.field);
        m_columns.insert(&c, col);
    }
}

bool Document::isReading() const {
    return !m_rows->isComplete();
}

int Document::rowsRead() const {
    return m_rows->rowCount();
}

double Document::measuredPart() const {
    if (m_prepared) return 1;
    return isReading() || m_rows->rowCount() == 0 ? 0 : double(m_measured) / m_rows->rowCount();
}

bool Document::listedRowsLost() const {
    return m_ownRows && (!m_rows->isOpen() || m_rows->isCut() || m_rows->fillStamp() != m_rowsFillStamp);
}

void Document::takeOwnRows() {
    m_rows = m_ownRows();
    m_ownRows = {};
    startOver();
    bindColumns();
}

void Document::startOver() {
    m_rowsFillStamp = m_rows->fillStamp();
    m_measured = 0;
    m_handedOut = 0;
    ++m_rowsGeneration;
    m_tallRows.clear();
    m_keptFits.clear();
    m_measuredRanges.clear();
    m_pendingTall.clear();
    m_laidOut = 0;
    m_layout = Layout();
}

void Document::noteMeasured(int from, int to) {
    if (to > from) m_measuredRanges.emplace(from, to - from);
}

void Document::layOutMeasured() {
    int end = m_laidOut;
    while (!m_measuredRanges.empty() && m_measuredRanges.begin()->first == end) {
        end += m_measuredRanges.begin()->second;
        m_measuredRanges.erase(m_measuredRanges.begin());
    }
    if (!m_layout.isGrowing() && m_layout.pageCount() == 0) m_layout = Layout::growing(m_def, tallLineHeight());
    if (end == m_laidOut) return;
    // The taller rows among those now laid out, in row order and once each (a row is taller for
    // each text that wraps): the rest wait for the rows before them.
    const auto below = std::partition(m_pendingTall.begin(), m_pendingTall.end(),
                                      [end](const std::pair<int, int>& t) { return t.first < end; });
    TallRows tall = onePerRow(TallRows(m_pendingTall.begin(), below));
    m_pendingTall.erase(m_pendingTall.begin(), below);
    m_layout.addRows(end - m_laidOut, tall);
    m_tallRows.insert(m_tallRows.end(), tall.begin(), tall.end());
    m_laidOut = end;
}

int Document::pagesReady() const {
    if (m_prepared) return m_layout.pageCount();
    // The last page of a growing layout may take more rows.
    return std::max(0, m_layout.pageCount() - 1);
}

bool Document::measureRead(const QElapsedTimer& clock, int budgetMs) {
    const int rows = m_rows->rowCount();
    if (!m_measurers && rows - m_measured >= kChunkRows) {
        const int threads = measuringThreads();
        if (MeasuringPool* pool = MeasuringPool::instance(threads)) {
            m_measurers = std::make_unique<Measurers>(*this, *pool, std::min(threads, pool->threads()));
            m_handedOut = m_measured;
        }
    }
    if (!m_measurers) {
        // Up to the budget, looked at after every row: rows of names that all wrap are shaped in a
        // few hundred microseconds each; a row of a very long text goes to a measuring thread.
        std::vector<int> handed;
        const int from = m_handedOut;
        const int to = measureRows(
            *m_rows, m_columns, from, rows, 0, m_fitter, m_pendingTall, m_keptFits,
            [&] { return clock.elapsed() >= budgetMs; },
            [&](int row) {
                const LongRow r = handOffRow(row);
                if (r == LongRow::HandedOff) handed.push_back(row);
                return r;
            });
        int at = from;
        for (const int row : handed) {
            noteMeasured(at, row);
            at = row + 1;
        }
        noteMeasured(at, to);
        m_measured += to - from - int(handed.size());
        m_handedOut = to;
        return m_measured == rows;
    }
    // Chunks waiting or being measured at most: bounds the copies held at once.
    const int most = 2 * m_measurers->threads();
    for (;;) {
        handOutChunks(clock, budgetMs);
        takeMeasured(0);
        if (m_measured == rows) return true;
        // While rows still come, reading them goes on here.
        if (!m_rows->isComplete() || clock.elapsed() >= budgetMs) return false;
        // All have come: this thread measures too, the rows not yet handed out a slice at a time
        // while the threads have their fill, and waits for the threads once every row is with them.
        if (m_handedOut < rows && m_measurers->outstanding() >= most) {
            // Few rows at a time: the threads do most, and a slice of this thread's goes over
            // its budget by no more than one long name (the first shaped cost tens of ms).
            constexpr int kMeasureSlice = 8;
            // A row of a very long text waits for the next chunk, which takes it to a thread.
            const int to = measureRows(
                *m_rows, m_columns, m_handedOut, std::min(rows, m_handedOut + kMeasureSlice), 0, m_fitter,
                m_pendingTall, m_keptFits, [&] { return clock.elapsed() >= budgetMs; },
                [](int) { return LongRow::StopBefore; });
            if (to == m_handedOut) takeMeasured(int(budgetMs - std::min<qint64>(budgetMs, clock.elapsed())));
            noteMeasured(m_handedOut, to);
            m_measured += to - m_handedOut;
            m_handedOut = to;
        } else if (m_handedOut == rows) {
            takeMeasured(int(budgetMs - std::min<qint64>(budgetMs, clock.elapsed())));
        }
    }
}

Document::LongRow Document::handOffRow(int row) {
    if (!m_measurers) {
        const int threads = measuringThreads();
        MeasuringPool* pool = MeasuringPool::instance(threads);
        if (!pool) return LongRow::MeasureHere;
        m_measurers = std::make_unique<Measurers>(*this, *pool, std::min(threads, pool->threads()));
    }
    // As many copies at once as chunks: each takes a block of the rows' size for itself.
    if (m_measurers->outstanding() >= 2 * m_measurers->threads()) return LongRow::StopBefore;
    auto chunk = std::make_unique<Measurers::Chunk>();
    chunk->generation = m_rowsGeneration;
    chunk->first = row;
    chunk->count = 1;
    chunk->rows = m_rows->copyRows(row, row + 1);
    chunk->columns = m_columns;
    m_measurers->hand(std::move(chunk));
    return LongRow::HandedOff;
}

void Document::handOutChunks(const QElapsedTimer& clock, int budgetMs) {
    const int most = 2 * m_measurers->threads();
    const int rows = m_rows->rowCount();
    const bool allRead = m_rows->isComplete();
    int outstanding = m_measurers->outstanding();
    while (m_handedOut < rows && outstanding < most) {
        // Once all rows are here, the chunks grow smaller towards the end, so the threads finish
        // about together rather than one measuring a whole chunk alone at the end.
        const int size =
            allRead ? std::clamp((rows - m_handedOut) / (2 * most), kLastChunkRows, kChunkRows) : kChunkRows;
        const int to = std::min(rows, m_handedOut + size);
        if (to - m_handedOut < size && !allRead) return;
        auto chunk = std::make_unique<Measurers::Chunk>();
        chunk->generation = m_rowsGeneration;
        chunk->first = m_handedOut;
        chunk->count = to - m_handedOut;
        chunk->rows = m_rows->copyRows(m_handedOut, to);
        chunk->columns = m_columns;
        m_measurers->hand(std::move(chunk));
        m_handedOut = to;
        ++outstanding;
        if (clock.elapsed() >= budgetMs) return;
    }
}

void Document::takeMeasured(int waitMs) {
    for (auto& chunk : m_measurers->takeDone(waitMs)) {
        if (chunk->generation != m_rowsGeneration) continue;
        if (chunk->error) std::rethrow_exception(chunk->error);
        m_measured += chunk->count;
        noteMeasured(chunk->first, chunk->first + chunk->count);
        m_pendingTall.insert(m_pendingTall.end(), chunk->tall.begin(), chunk->tall.end());
        std::move(chunk->kept.begin(), chunk->kept.end(), std::back_inserter(m_keptFits));
    }
}

bool Document::prepareSome(int budgetMs) {
    return prepareFor(budgetMs, false);
}

void Document::prepareAll() {
    while (!prepareFor(std::numeric_limits<int>::max(), true)) {
    }
}

bool Document::prepareFor(int budgetMs, bool readListed) {
    if (m_prepared) return true;
    // Slices small enough that a slow disk still returns within the budget.
    constexpr int kReadSlice = 2000;
    QElapsedTimer clock;
    clock.start();
    if (listedRowsLost()) takeOwnRows();
    while (!m_rows->isComplete()) {
        // The rows read so far are measured (or handed to the threads) as they come, and laid out
        // on pages as far as they are measured: the first pages show while the rest is read.
        measureRead(clock, budgetMs);
        layOutMeasured();
        // Another holder is the list reading these rows: its slices bring them.
        if (!readListed && m_ownRows && m_rows.use_count() > 1) return false;
        // Rows read beside the window are taken as they come: a query that examines every stamp
        // to find a few would keep the preview waiting for them.
        const bool waitForRows = budgetMs == std::numeric_limits<int>::max() || !m_rows->readsBeside();
        if (!waitForRows) {
            const int came = m_rows->takeArrived(kReadSlice);
            // A write made the read start over: the rows taken before it are gone.
            if (!m_ownRows && m_rows->fillStamp() != m_rowsFillStamp) startOver();
            if (came == 0 && !m_rows->isComplete()) return false;
        } else {
            m_rows->fetchMore(kReadSlice);
            if (!m_ownRows && m_rows->fillStamp() != m_rowsFillStamp) startOver();
        }
        if (clock.elapsed() >= budgetMs && !m_rows->isComplete()) return false;
    }
    if (listedRowsLost()) {
        takeOwnRows();
        return false;
    }
    const bool measured = measureRead(clock, budgetMs);
    layOutMeasured();
    if (!measured) return false;
    // Every row is measured and laid out: the texts that count them go in, and the report footer
    // follows the last row.
    if (m_rowsRead) m_rowsRead(m_def, m_rows->rowCount());
    m_layout.finish();
    // Looked up by row and control while pages are drawn, on any thread; never changed after.
    std::sort(m_keptFits.begin(), m_keptFits.end(), [](const KeptFit& a, const KeptFit& b) {
        return std::tie(a.row, a.control) < std::tie(b.row, b.control);
    });
    m_prepared = true;
    // The threads have nothing more to do for this document.
    m_measurers.reset();
    return true;
}

int Document::tallLineHeight() const {
    // A row grows only for texts wrapped at the smallest size.
    return int(
        std::ceil(std::max(m_fitter.metrics(kMinPoints, false).height(), m_fitter.metrics(kMinPoints, true).height())));
}

FittedText Document::fit(const Control& c, const QString& text, BandKind band) const {
    return fit(c, text, band, m_fitter);
}

FittedText Document::fit(const Control& c, const QString& text, BandKind band, const TextFitter& fitter) const {
    const double points = c.pointSize > 0 ? c.pointSize : m_def.pointSize;
    // A detail text may take the band's height below its top; other bands keep to the box.
    const double room = band == BandKind::Detail ? std::max(c.height, m_def.detail.height - c.top) : c.height;
    return fitter.fit(text, points, c.bold, textBox(c).width, room);
}

const FittedText* Document::keptFit(const Control& c, int row) const {
    if (!m_prepared) return nullptr;
    const auto it = std::lower_bound(m_keptFits.begin(), m_keptFits.end(), std::make_pair(row, &c),
                                     [](const KeptFit& k, const std::pair<int, const Control*>& key) {
                                         return std::tie(k.row, k.control) < std::tie(key.first, key.second);
                                     });
    return it != m_keptFits.end() && it->row == row && it->control == &c ? &it->fitted : nullptr;
}

int Document::measureRows(const db::Recordset& rows, const Columns& columns, int from, int to, int rowBase,
                          const TextFitter& fitter, TallRows& tall, KeptFits& kept, const std::function<bool()>& stop,
                          const std::function<LongRow(int row)>& handOff) const {
    const Band& detail = m_def.detail;
    struct Bound {
        const Control* c;
        double points, width;
        int col;
        NumberFormat number;
        int numberChars;
    };
    std::vector<Bound> bound;
    for (const Control& c : detail.controls) {
        if (!c.isBound()) continue;
        const double points = c.pointSize > 0 ? c.pointSize : m_def.pointSize;
        const double width = textBox(c).width;
        // A number in a number format: its length alone tells most, without writing it.
        const int col = c.expression || c.format.isEmpty() ? -1 : columns.value(&c, -1);
        const int numberChars =
            col < 0 ? 0 : fitter.surelyOneLineChars(QStringLiteral("0123456789,.-"), points, c.bold, width);
        bound.push_back({&c, points, width, col, numberFormat(c.format), numberChars});
    }
    // Row by row, so that a caller with a budget may stop after any row: a row of long texts
    // costs tens of milliseconds, a few of them together more than a slice's budget.
    std::vector<QString> values(bound.size());
    for (int row = from; row < to; ++row) {
        bool longText = false;
        for (size_t i = 0; i < bound.size(); ++i) {
            const Bound& b = bound[i];
            values[i] = QString();
            if (b.col >= 0) {
                const db::CellType type = rows.cellType(row, b.col);
                if (type == db::CellType::Null) continue;
                if (type == db::CellType::Integer || type == db::CellType::Real) {
                    const int most = numberTextLength(rows.value(row, b.col).toDouble(), b.number);
                    if (most >= 0 && most <= b.numberChars) continue;
                }
            }
            values[i] = cellText(rows, columns, *b.c, row);
            longText = longText || values[i].size() > kLongText;
        }
        // A text of many thousand characters takes longer to shape than a slice may last (a
        // million characters, a quarter of a second): its row goes to a measuring thread whole.
        if (longText && handOff) {
            const LongRow r = handOff(rowBase + row);
            if (r == LongRow::StopBefore) return row;
            if (r == LongRow::HandedOff) continue;
        }
        for (size_t i = 0; i < bound.size(); ++i) {
            const Bound& b = bound[i];
            const Control& c = *b.c;
            const QString& value = values[i];
            // A value that fits on one line never makes its row taller. Its characters' summed
            // advances tell that for nearly all values without shaping them.
            if (value.isEmpty() || fitter.surelyOneLine(value, b.points, c.bold, b.width)) continue;
            FittedText f = fit(c, value, BandKind::Detail, fitter);
            const int needed = c.top + int(std::ceil(f.height())) + kRowGap;
            if (f.lines.size() < 2 || needed <= detail.height) continue;
            tall.emplace_back(rowBase + row, needed);
            if (f.lines.size() >= kKeptLines) kept.push_back({rowBase + row, &c, std::move(f)});
        }
        if (stop && row + 1 < to && stop()) return row + 1;
    }
    return to;
}

QString Document::setPageSetup(const PageSetup& page) {
    Definition def = m_def;
    applyPage(def, page);
    auto mm = [](int twipsLength) { return QString::number(twipsLength * 25.4 / twips::kPerInch, 'f', 1); };
    if (def.contentWidth() < m_def.usedWidth())
        return QStringLiteral("所选纸张去掉左右页边距后宽 %1 毫米，本报表的各列需要 %2 毫米，无法排版。"
                              "请选择更宽的纸张、横向或更窄的页边距。")
            .arg(mm(std::max(0, def.contentWidth())), mm(m_def.usedWidth()));
    try {
        if (m_prepared) {
            m_layout = Layout(def, m_rows->rowCount(), m_tallRows, tallLineHeight());
        } else if (m_layout.isGrowing()) {
            // The rows laid out so far go on the new paper, and those still to come after them.
            Layout layout = Layout::growing(def, tallLineHeight());
            layout.addRows(m_laidOut, m_tallRows);
            m_layout = layout;
        } else {
            Layout(def, 0); // the bands fit the paper (the pages are laid out on it as rows come)
        }
    } catch (const AppError&) {
        return QStringLiteral("所选纸张去掉上下页边距后高 %1 毫米，放不下表头、页脚和一行数据，无法排版。"
                              "请选择更高的纸张或更窄的页边距。")
            .arg(mm(std::max(0, def.paperHeight - def.marginTop - def.marginBottom)));
    }
    // Only the page changes: the controls keep their places (the bound ones are looked up by
    // their address), and the texts their columns.
    applyPage(m_def, page);
    return QString();
}

QString Document::text(const Control& c, int row, int page) const {
    if (c.expression || !c.field.isEmpty()) return cellText(*m_rows, m_columns, c, row);
    return expandPlaceholders(c.text, m_printDate, page + 1, m_layout.pageCount());
}

QString Document::cellText(const db::Recordset& rows, const Columns& columns, const Control& c, int row) const {
    if (c.expression) return formatValue(c.expression(rows, row), c.format);
    const int col = columns.value(&c, -1);
    if (col < 0 || row < 0) return QString();
    // Plain fields skip the QVariant: most cells of a long list are texts.
    if (c.format.isEmpty() && rows.cellType(row, col) != db::CellType::Real) return rows.text(row, col);
    return formatValue(rows.value(row, col), c.format);
}

std::shared_ptr<Document> prepare(db::Connection& conn, Definition def, const QString& sql, const QVariantList& params,
                                  const QDate& printDate) {
    db::Recordset rows = conn.query(sql, params);
    return std::make_shared<Document>(std::move(def), std::move(rows), printDate);
}

} // namespace report
