#include "app/ui/listfollow.h"

#include "app/db/connection.h"
#include "app/db/modcommondb.h"
#include "app/db/recordset.h"
#include "app/ui/listgrid.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace listFollow {

namespace {

// The list's order as the engine keeps it, for a row that comes: numbers as numbers, texts by the
// collation the query orders its column with (as the engine compares them, not as the program
// would), NULL first; equal ones by key.
int compareCells(const QVariant& a, const QVariant& b, const QString& collation) {
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull) return int(bNull) - int(aNull);
    const bool aText = a.typeId() == QMetaType::QString, bText = b.typeId() == QMetaType::QString;
    if (!aText && !bText) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (aText != bText) return aText ? 1 : -1; // the engine puts numbers before texts
    return db::Connection::collate(a.toString(), b.toString(), collation);
}

quint64 g_keysRead = 0;

// A row's key as the list compares it: a whole number without a text each, or the text stored.
template <class K> K keyAt(const db::Recordset& rows, int row, int col);

template <> qint64 keyAt<qint64>(const db::Recordset& rows, int row, int col) {
    ++g_keysRead;
    db::NumberCell cell;
    rows.numbers(row, &col, 1, &cell);
    return cell.type == db::CellType::Integer ? cell.whole : rows.value(row, col).toLongLong();
}

template <> QString keyAt<QString>(const db::Recordset& rows, int row, int col) {
    ++g_keysRead;
    return rows.text(row, col);
}

template <class K> QString indexName(const QString& keyField);
template <> QString indexName<qint64>(const QString& keyField) {
    return QStringLiteral("listFollow.rowsByNumber.") + keyField;
}
template <> QString indexName<QString>(const QString& keyField) {
    return QStringLiteral("listFollow.rowsByText.") + keyField;
}

// The row of each key a list shows, learnt as its rows are shown and kept as rows leave and come
// (the grid's model says so), so that a write followed looks up the rows it names: walking 300,000
// keys per list for each write cost more than the write. A row that leaves or comes in the middle
// moves every later one; rather than renumber them all, the move is noted and a row's number is
// brought up to date when it is looked up. When the notes grow past what renumbering every row
// costs, spread over them, the rows are learnt anew.
template <class K> class RowIndex : public QObject {
public:
    RowIndex(ListGrid* grid, const QString& keyField) : QObject(grid), m_grid(grid), m_keyField(keyField) {
        setObjectName(indexName<K>(keyField));
        const QAbstractItemModel* model = grid->model();
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            forget();
            learn();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { inserted(first, last); });
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) { removing(first, last); });
        learn();
    }

    static RowIndex* of(ListGrid* grid, const QString& keyField) {
        for (QObject* child : grid->children())
            if (child->objectName() == indexName<K>(keyField))
                if (auto* index = dynamic_cast<RowIndex*>(child)) return index;
        return new RowIndex(grid, keyField);
    }

    // The row showing key; -1 when none does.
    int rowOf(const K& key) {
        if (!current() || m_shifts.size() > mostShifts()) {
            forget();
            learn();
        } else {
            learn();
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto it = m_rows.find(key);
            if (it == m_rows.end()) return -1;
            int row = it->row;
            for (size_t i = it->seen; i < m_shifts.size(); ++i)
                if (row >= m_shifts[i].from) row += m_shifts[i].by;
            it->row = row;
            it->seen = m_shifts.size();
            if (row < m_grid->rowCount() && keyAt<K>(*m_source, row, m_keyCol) == key) return row;
            // Rows changed behind the grid's notices: learnt anew, once.
            forget();
            learn();
        }
        return -1;
    }

private:
    struct Place {
        int row;
        size_t seen; // the shifts already counted in row
    };
    // Rows from `from` on moved by `by`.
    struct Shift {
        int from, by;
    };

    size_t mostShifts() const { return std::max<size_t>(64, size_t(std::sqrt(double(m_learnt)))); }

    bool current() const {
        const std::shared_ptr<db::Recordset> rows = m_grid->recordset();
        return rows && rows.get() == m_source && rows->fillStamp() == m_fill;
    }

    void forget() {
        m_rows.clear();
        m_shifts.clear();
        m_learnt = 0;
        m_source = nullptr;
        m_keyCol = -1;
    }

    // The rows shown that are not known yet (those after the last one known).
    void learn() {
        if (!m_source) {
            const std::shared_ptr<db::Recordset> rows = m_grid->recordset();
            if (!rows || !rows->isOpen()) return;
            m_source = rows.get();
            m_fill = rows->fillStamp();
            m_keyCol = rows->fieldIndex(m_keyField);
        }
        if (m_keyCol < 0 || !current()) return;
        const int shown = std::min(m_grid->rowCount(), m_source->rowCount());
        if (m_learnt >= shown) return;
        for (int r = m_learnt; r < shown; ++r)
            m_rows.insert(keyAt<K>(*m_source, r, m_keyCol), Place{r, m_shifts.size()});
        m_learnt = shown;
    }

    void inserted(int first, int last) {
        if (!m_source || !current()) return;
        if (first >= m_learnt) {
            learn(); // rows read and shown after the others
            return;
        }
        const int count = last - first + 1;
        m_shifts.push_back({first, count});
        m_learnt += count;
        for (int r = first; r <= last; ++r)
            m_rows.insert(keyAt<K>(*m_source, r, m_keyCol), Place{r, m_shifts.size()});
    }

    void removing(int first, int last) {
        if (!m_source || !current() || first >= m_learnt) return;
        last = std::min(last, m_learnt - 1);
        for (int r = first; r <= last; ++r) {
            const auto it = m_rows.find(keyAt<K>(*m_source, r, m_keyCol));
            if (it != m_rows.end()) m_rows.erase(it);
        }
        m_shifts.push_back({last + 1, -(last - first + 1)});
        m_learnt -= last - first + 1;
    }

    ListGrid* m_grid;
    QString m_keyField;
    const db::Recordset* m_source = nullptr;
    quint64 m_fill = 0;
    int m_keyCol = -1;
    int m_learnt = 0; // rows 0..m_learnt-1 are known
    QHash<K, Place> m_rows;
    std::vector<Shift> m_shifts;
};

// "?,?,..." for n values.
QString marksFor(qsizetype n) {
    QStringList marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

template <class K>
Outcome followKeysOf(ListGrid* grid, db::Connection& conn, const SqlText& query, const QString& keyField,
                     const QList<K>& keys, const RowSteps& steps);

// The field of the query's ORDER BY, named alone as the list's rows name it; blank for none.
QString orderField(const QString& sql, bool* descending) {
    static const QRegularExpression orderBy(QStringLiteral("ORDER\\s+BY\\s+\"?([A-Za-z_][A-Za-z0-9_.]*)\"?"
                                                           "(?:\\s+(ASC|DESC))?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = orderBy.match(sql.trimmed());
    if (descending)
        *descending = m.hasMatch() && m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    if (!m.hasMatch()) return QString();
    QString field = m.captured(1);
    // A column named through its table: the list's rows name it alone.
    return field.mid(field.lastIndexOf(QLatin1Char('.')) + 1);
}

// The list's order as its query gives it, for a row placed by a follow: by the ORDER BY field (in
// its direction), equal ones by key; without one, the row goes at the end.
template <class K> struct ListOrder {
    int keyCol = -1, orderCol = -1;
    int answerKey = -1, answerOrder = -1;
    bool descending = false;
    QString collation = QStringLiteral("BINARY");
    bool ordered() const { return orderCol >= 0 && answerOrder >= 0; }
    // The row r of rows comes before the row a of answer.
    bool before(const db::Recordset& rows, int r, const db::Recordset& answer, int a) const {
        if (!ordered()) return true;
        int c = compareCells(rows.value(r, orderCol), answer.value(a, answerOrder), collation);
        if (descending) c = -c;
        return c < 0 || (c == 0 && keyAt<K>(rows, r, keyCol) < keyAt<K>(answer, a, answerKey));
    }
    // Where the row a of answer goes among rows from..to of rows, which are in the list's order.
    int place(const db::Recordset& rows, int from, int to, const db::Recordset& answer, int a) const {
        if (!ordered()) return to;
        int lo = from, hi = to;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (before(rows, mid, answer, a))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
};

// The rows a follow wrote while the list was still reading: the query's statement, started before
// the write, may still bring their old rows (or bring them twice), so each row of theirs that comes
// is left out; the rows they hold now whose place lies among the rows still to come wait and go in
// at their place as the reading passes it.
template <class K> class FollowedRowsAdjuster : public ListGrid::ReadRowsAdjuster {
public:
    explicit FollowedRowsAdjuster(const ListOrder<K>& order) : m_order(order) {}

    void follow(const K& key) {
        m_keys.insert(key);
        m_waiting.remove(key);
    }
    void wait(const K& key, db::Recordset row) {
        m_waiting.insert(key, std::make_shared<db::Recordset>(std::move(row)));
    }
    bool sameOrder(const ListOrder<K>& order) const {
        return order.keyCol == m_order.keyCol && order.orderCol == m_order.orderCol &&
               order.descending == m_order.descending && order.collation == m_order.collation;
    }

    void adjust(db::Recordset& rows, int from, bool complete) override {
        if (m_keys.isEmpty()) return;
        for (int r = rows.rowCount() - 1; r >= from; --r)
            if (m_keys.contains(keyAt<K>(rows, r, m_order.keyCol))) rows.removeRow(r);
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            const db::Recordset& row = **it;
            const ListOrder<K>& order = m_order;
            const int last = rows.rowCount() - 1;
            // Its place is known once a row that comes after it has been read, or the last row.
            if (!complete && (last < from || order.before(rows, last, row, 0))) {
                ++it;
                continue;
            }
            rows.insertRowFrom(order.place(rows, from, rows.rowCount(), row, 0), row, 0);
            it = m_waiting.erase(it);
        }
    }

private:
    ListOrder<K> m_order;
    QSet<K> m_keys;
    QHash<K, std::shared_ptr<db::Recordset>> m_waiting;
};

// The rows the list shows now for the keys, by key.
template <class K> QHash<K, int> rowsListed(ListGrid* grid, const QString& keyField, const QSet<K>& wanted) {
    QHash<K, int> listed;
    RowIndex<K>* index = RowIndex<K>::of(grid, keyField);
    for (const K& key : wanted) {
        const int r = index->rowOf(key);
        if (r >= 0) listed.insert(key, r);
    }
    return listed;
}

// The rows of the keys that belong to the list now, as its own query gives them.
template <class K>
db::Recordset rowsBelonging(db::Connection& conn, const SqlText& query, const QString& keyField,
                            const QSet<K>& wanted) {
    QVariantList params = query.params;
    for (const K& key : wanted)
        params << key;
    const QString narrowed = QStringLiteral("SELECT * FROM (") + query.text + QStringLiteral(") WHERE \"") + keyField +
                             QStringLiteral("\" IN (") + marksFor(wanted.size()) + QLatin1Char(')');
    return conn.query(narrowed, params);
}

// Every list keeps its own order: a row that comes, and one whose place changed, go where the
// list's ORDER BY puts them (at the end without one).
template <class K>
ListOrder<K> orderOf(db::Connection& conn, const QString& queryText, const db::Recordset& rows, int keyCol,
                     const db::Recordset& answer, int answerKey) {
    ListOrder<K> order;
    order.keyCol = keyCol;
    order.answerKey = answerKey;
    const QString orderName = orderField(queryText, &order.descending);
    order.orderCol = orderName.isEmpty() ? -1 : rows.fieldIndex(orderName);
    order.answerOrder = orderName.isEmpty() ? -1 : answer.fieldIndex(orderName);
    if (order.ordered()) order.collation = conn.resultCollation(queryText, orderName);
    return order;
}

// The adjuster a list still reading passes its slices through, now following the keys too: the
// one an earlier follow left, while the order it places by is the same.
template <class K>
std::shared_ptr<FollowedRowsAdjuster<K>> adjusterFollowing(ListGrid* grid, const ListOrder<K>& order,
                                                           const QSet<K>& wanted) {
    std::shared_ptr<FollowedRowsAdjuster<K>> adjuster;
    auto* kept = dynamic_cast<FollowedRowsAdjuster<K>*>(grid->readRowsAdjuster().get());
    if (kept && kept->sameOrder(order)) {
        adjuster = std::static_pointer_cast<FollowedRowsAdjuster<K>>(grid->readRowsAdjuster());
    } else {
        adjuster = std::make_shared<FollowedRowsAdjuster<K>>(order);
        grid->setReadRowsAdjuster(adjuster);
    }
    for (const K& key : wanted)
        adjuster->follow(key);
    return adjuster;
}

// The grid's rows brought to what the query answered for the keys, in steps: each answered row
// listed where it stays is read again in place, those that no longer belong leave, those whose
// place changed move, those that now belong come; the current record stays where it went.
template <class K> class RowsFollow {
public:
    // adjuster: the one a list still reading passes its slices through; none for a list read whole.
    RowsFollow(ListGrid* grid, const db::Recordset& answer, const ListOrder<K>& order, QHash<K, int> listed,
               const RowSteps& steps, std::shared_ptr<FollowedRowsAdjuster<K>> adjuster)
        : m_grid(grid), m_rows(grid->recordset()), m_answer(answer), m_order(order), m_listed(std::move(listed)),
          m_steps(steps), m_adjuster(std::move(adjuster)), m_currentRow(grid->currentRow()) {}

    Outcome run() {
        replaceStaying();
        takeOutLeaving();
        moveMoving();
        putInComing();
        keepCurrent();
        return m_outcome;
    }

private:
    bool reading() const { return m_adjuster != nullptr; }
    K answerKey(int a) const { return keyAt<K>(m_answer, a, m_order.answerKey); }

    // Whether the listed row r, answered as row a, now has its place elsewhere in the order.
    bool placeChanged(int r, int a) const {
        if (!m_order.ordered() || compareCells(m_rows->value(r, m_order.orderCol),
                                               m_answer.value(a, m_order.answerOrder), m_order.collation) == 0)
            return false;
        // Each neighbour is read only when needed: what a follow reads of the list's rows is weighed.
        if (r > 0 && !m_order.before(*m_rows, r - 1, m_answer, a)) return true; // now before the one above
        // Now after the one below; the last row shown of a list still reading may have its place
        // among the rows still to come.
        return r + 1 >= m_grid->rowCount() ? reading() : m_order.before(*m_rows, r + 1, m_answer, a);
    }

    // Each answered row: one not listed comes, one whose place changed moves, the others are read
    // again where they are.
    void replaceStaying() {
        for (int a = 0; a < m_answer.rowCount(); ++a) {
            const K key = answerKey(a);
            m_answered.insert(key);
            const auto it = m_listed.constFind(key);
            if (it == m_listed.cend()) {
                m_coming << a;
                continue;
            }
            const int r = *it;
            ++m_outcome.changed;
            if (placeChanged(r, a)) {
                m_moving << a;
                if (r == m_currentRow) {
                    m_currentMoves = true;
                    m_currentKey = key;
                }
                continue;
            }
            m_grid->replaceBoundRow(r, m_answer, a);
            if (m_steps.replaced) m_steps.replaced(r);
            if (r == m_currentRow) m_outcome.currentChanged = true;
        }
    }

    // A row taken out: the rows listed after it move up.
    void takeOut(int r) {
        if (m_grid->removeBoundRow(r) && !m_currentMoves) m_currentLeft = true;
        for (auto it = m_listed.begin(); it != m_listed.end(); ++it)
            if (*it > r) --*it;
    }

    // A row put in at its place, or kept for the rows still to come when its place lies among
    // them (-1).
    int putIn(int a) {
        const int at = m_order.place(*m_rows, 0, m_grid->rowCount(), m_answer, a);
        const K key = answerKey(a);
        if (reading() && at >= m_grid->rowCount()) {
            m_adjuster->wait(key, m_answer.copyRows(a, a + 1));
            return -1;
        }
        m_grid->insertBoundRow(at, m_answer, a);
        for (auto it = m_listed.begin(); it != m_listed.end(); ++it)
            if (*it >= at) ++*it;
        m_listed.insert(key, at);
        return at;
    }

    // Those that no longer belong leave, the last first so that the rows before keep their places.
    void takeOutLeaving() {
        QList<int> leaving;
        for (auto it = m_listed.cbegin(); it != m_listed.cend(); ++it)
            if (!m_answered.contains(it.key())) {
                leaving << it.value();
                ++m_outcome.left;
            }
        std::sort(leaving.begin(), leaving.end(), std::greater<int>());
        for (int r : leaving) {
            takeOut(r);
            if (m_steps.removed) m_steps.removed(r);
        }
        for (const K& key : m_listed.keys())
            if (!m_answered.contains(key)) m_listed.remove(key);
    }

    // Those that move, one by one, so that each later place is sought in a list in its order.
    void moveMoving() {
        for (int a : m_moving) {
            const int r = m_listed.take(answerKey(a));
            takeOut(r);
            const int at = putIn(a);
            if (at < 0) {
                if (m_steps.removed) m_steps.removed(r);
            } else if (m_steps.moved) {
                m_steps.moved(r, at);
            } else {
                if (m_steps.removed) m_steps.removed(r);
                if (m_steps.inserted) m_steps.inserted(at);
            }
        }
    }

    // Those that now belong come at their place.
    void putInComing() {
        for (int a : m_coming) {
            const int at = putIn(a);
            ++m_outcome.came;
            if (at >= 0 && m_steps.inserted) m_steps.inserted(at);
        }
    }

    void keepCurrent() {
        if (m_currentMoves) {
            // The current record moved with its row: it stays current where it went, and the list
            // stays where the user scrolled it rather than jump after a write made elsewhere.
            m_outcome.currentChanged = true;
            QScrollBar* bar = m_grid->verticalScrollBar();
            const int scrolled = bar->value();
            const auto it = m_listed.constFind(m_currentKey);
            if (it != m_listed.cend()) m_grid->setCurrentRow(*it);
            bar->setValue(scrolled);
            m_grid->announceCurrent();
        } else if (m_currentLeft) {
            m_outcome.currentChanged = true;
            m_grid->announceCurrent();
        }
    }

    ListGrid* m_grid;
    const std::shared_ptr<db::Recordset> m_rows;
    const db::Recordset& m_answer;
    const ListOrder<K>& m_order;
    QHash<K, int> m_listed; // the rows listed for the keys, kept up to date as rows leave and come
    const RowSteps& m_steps;
    const std::shared_ptr<FollowedRowsAdjuster<K>> m_adjuster;
    const int m_currentRow;
    Outcome m_outcome;
    QSet<K> m_answered;
    QList<int> m_coming, m_moving; // rows of the answer
    K m_currentKey{};
    bool m_currentMoves = false, m_currentLeft = false;
};

template <class K>
Outcome followKeysOf(ListGrid* grid, db::Connection& conn, const SqlText& query, const QString& keyField,
                     const QList<K>& keys, const RowSteps& steps) {
    const std::shared_ptr<db::Recordset> rows = grid ? grid->recordset() : nullptr;
    if (!rows || !rows->isOpen() || keys.isEmpty()) return {};
    const int keyCol = rows->fieldIndex(keyField);
    if (keyCol < 0) return {};
    // A list still reading follows among the rows it shows (all it has read, the rows kept for
    // those to come gone through first); the rest come in its slices.
    grid->showRowsRead();
    const bool reading = grid->isLoading();

    const QSet<K> wanted(keys.cbegin(), keys.cend());
    QHash<K, int> listed = rowsListed(grid, keyField, wanted);
    const db::Recordset answer = rowsBelonging(conn, query, keyField, wanted);
    const int answerKey = answer.fieldIndex(keyField);
    if (answerKey < 0 || answer.columnCount() != rows->columnCount()) return {};
    const ListOrder<K> order = orderOf<K>(conn, query.text, *rows, keyCol, answer, answerKey);
    std::shared_ptr<FollowedRowsAdjuster<K>> adjuster;
    if (reading) adjuster = adjusterFollowing(grid, order, wanted);
    return RowsFollow<K>(grid, answer, order, std::move(listed), steps, std::move(adjuster)).run();
}

} // namespace

void keepRowsByKey(ListGrid* grid, const QString& keyField, KeyKind kind) {
    if (!grid) return;
    if (kind == KeyKind::Number)
        RowIndex<qint64>::of(grid, keyField);
    else
        RowIndex<QString>::of(grid, keyField);
}

QList<int> rowsOfKeys(ListGrid* grid, const QString& keyField, const QList<qint64>& keys) {
    QList<int> rows;
    if (!grid || keys.isEmpty()) return rows;
    RowIndex<qint64>* index = RowIndex<qint64>::of(grid, keyField);
    for (qint64 key : QSet<qint64>(keys.cbegin(), keys.cend())) {
        const int r = index->rowOf(key);
        if (r >= 0) rows << r;
    }
    return rows;
}

int rowOfText(ListGrid* grid, const QString& keyField, const QString& key) {
    if (!grid || key.isEmpty()) return -1;
    return RowIndex<QString>::of(grid, keyField)->rowOf(key);
}

// Read by tests alone: their only way, without a clock, to show a follow that walks every listed row.
quint64 rowKeysRead() {
    return g_keysRead;
}

Outcome followKeys(ListGrid* grid, db::Connection& conn, const SqlText& query, const QString& keyField,
                   const QList<qint64>& keys, const RowSteps& steps) {
    return followKeysOf(grid, conn, query, keyField, keys, steps);
}

Outcome followKeys(ListGrid* grid, db::Connection& conn, const SqlText& query, const QString& keyField,
                   const QStringList& keys, const RowSteps& steps) {
    return followKeysOf(grid, conn, query, keyField, QList<QString>(keys), steps);
}

Touched touchedRecords(db::Connection& conn, const TableChanges& changes, const QStringList& queries,
                       TableChanges::Record kind) {
    Touched t;
    if (changes.isEmpty()) return t;
    if (changes.everything()) {
        t.all = true;
        return t;
    }
    QSet<QString> read;
    for (const QString& q : queries)
        for (const QString& table : conn.tablesRead(q))
            read.insert(table);
    QSet<qint64> keys;
    QSet<QString> texts;
    for (const QString& table : changes.tables()) {
        if (!read.contains(table)) continue;
        const TableChanges::Named* named = changes.named(table, kind);
        if (changes.allRowsOf(table) || !named || named->all) {
            t.all = true;
            return t;
        }
        keys.unite(named->ids);
        texts.unite(named->numbers);
        if (keys.size() + texts.size() > TableChanges::kMostRowsNamed) {
            t.all = true;
            return t;
        }
    }
    t.keys = QList<qint64>(keys.cbegin(), keys.cend());
    t.texts = QStringList(texts.cbegin(), texts.cend());
    return t;
}

bool touchesRecord(db::Connection& conn, const TableChanges& changes, const QStringList& queries,
                   const QString& keyTable, qint64 key) {
    if (changes.isEmpty()) return false;
    if (changes.everything()) return true;
    for (const QString& q : queries)
        for (const QString& table : conn.tablesRead(q)) {
            if (!changes.touches(table)) continue;
            if (table.compare(keyTable, Qt::CaseInsensitive) != 0 || changes.allRowsOf(table) ||
                changes.rowsOf(table).contains(key))
                return true;
        }
    return false;
}

void readAnewInPlace(const FollowedList& list) {
    const QString key = list.standingKey ? list.standingKey() : QString();
    if (!key.isEmpty()) list.grid->standOnKeyInNextRows(list.keyField, key, list.grid->verticalScrollBar()->value());
    list.readAnew();
}

namespace {

// The rows of the touched keys followed through the list's own query, the owner's steps around.
Outcome followRows(const FollowedList& list, const Touched& touched) {
    if (list.beforeRows && !list.beforeRows(touched)) return {};
    Outcome outcome;
    try {
        db::Connection& conn = modCommonDB::gConn();
        outcome = touched.texts.isEmpty()
                      ? followKeys(list.grid, conn, list.query(), list.keyField, touched.keys, list.steps)
                      : followKeys(list.grid, conn, list.query(), list.keyField, touched.texts, list.steps);
    } catch (...) {
        if (list.rowsFailed) list.rowsFailed();
        throw;
    }
    if (list.afterRows) list.afterRows(touched, outcome);
    return outcome;
}

} // namespace

Outcome follow(const FollowedList& list, const Touched& touched) {
    if (list.beforeFollow) list.beforeFollow(touched);
    Outcome outcome;
    bool rowsFollowed = false;
    if (touched.all) {
        // Its first rows wait for a turn of their own, as every other list's the notice reads anew.
        ListGrid::readAnewInTurn(list.owner, [list] {
            if (!list.stillListed || list.stillListed()) readAnewInPlace(list);
        });
    } else if (!touched.keys.isEmpty() || !touched.texts.isEmpty()) {
        outcome = followRows(list, touched);
        rowsFollowed = true;
    }
    if (list.showPane && (touched.pane || rowsFollowed)) list.showPane(touched, outcome);
    return outcome;
}

void follow(const FollowedList& list, const TableChanges& changes) {
    follow(list, list.touched(changes));
}

} // namespace listFollow
