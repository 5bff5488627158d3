#include "app/ui/listfollow.h"

#include "app/db/connection.h"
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

// Rows gone from table went with rows of keyTable deleted by the same write: table's keyColumn
// refers to keyTable with rows that go when their key's row goes, and the write deleted rows of
// keyTable.
bool wentWithKeys(db::Connection& conn, const TableChanges& changes, const QString& table, const QString& keyTable,
                  const QString& keyColumn) {
    const QList<qint64> keyRows = changes.rowsOf(keyTable);
    if (keyRows.isEmpty()) return false;
    const db::Recordset refs = conn.query(QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(table));
    const int refTable = refs.fieldIndex(QStringLiteral("table")), from = refs.fieldIndex(QStringLiteral("from")),
              onDelete = refs.fieldIndex(QStringLiteral("on_delete"));
    bool cascades = false;
    for (int r = 0; r < refs.rowCount() && !cascades; ++r)
        cascades = refs.text(r, refTable).compare(keyTable, Qt::CaseInsensitive) == 0 &&
                   refs.text(r, from).compare(keyColumn, Qt::CaseInsensitive) == 0 &&
                   refs.text(r, onDelete).compare(QLatin1String("CASCADE"), Qt::CaseInsensitive) == 0;
    if (!cascades) return false;
    QVariantList params;
    for (qint64 id : keyRows)
        params << id;
    const qint64 still = conn.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE rowid IN (%2)")
                                         .arg(keyTable, marksFor(keyRows.size())),
                                     params)
                             .toLongLong();
    return still < keyRows.size();
}

template <class K>
Outcome followKeysOf(ListGrid* grid, db::Connection& conn, const SqlText& query, const QString& keyField,
                     const QList<K>& keys, const RowSteps& steps);

} // namespace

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

namespace {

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
template <class K> class FollowedArrivals : public ListGrid::Arrivals {
public:
    explicit FollowedArrivals(const ListOrder<K>& order) : m_order(order) {}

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

    void arriving(db::Recordset& rows, int from, bool complete) override {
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

template <class K>
Outcome followKeysOf(ListGrid* grid, db::Connection& conn, const SqlText& query, const QString& keyField,
                     const QList<K>& keys, const RowSteps& steps) {
    Outcome outcome;
    const std::shared_ptr<db::Recordset> rows = grid ? grid->recordset() : nullptr;
    if (!rows || !rows->isOpen() || keys.isEmpty()) return outcome;
    const int keyCol = rows->fieldIndex(keyField);
    if (keyCol < 0) return outcome;
    // A list still reading follows among the rows it shows (all it has read, the rows kept for
    // those to come gone through first); the rest come in its slices.
    grid->showRowsRead();
    const bool reading = grid->isLoading();

    // The rows now listed for the keys.
    QHash<K, int> listed;
    const QSet<K> wanted(keys.cbegin(), keys.cend());
    RowIndex<K>* index = RowIndex<K>::of(grid, keyField);
    for (const K& key : wanted) {
        const int r = index->rowOf(key);
        if (r >= 0) listed.insert(key, r);
    }

    // The list's own query decides which of them belong now.
    QVariantList params = query.params;
    for (const K& key : wanted)
        params << key;
    const QString narrowed = QStringLiteral("SELECT * FROM (") + query.text + QStringLiteral(") WHERE \"") + keyField +
                             QStringLiteral("\" IN (") + marksFor(wanted.size()) + QLatin1Char(')');
    const db::Recordset answer = conn.query(narrowed, params);
    const int answerKey = answer.fieldIndex(keyField);
    if (answerKey < 0 || answer.columnCount() != rows->columnCount()) return outcome;

    // Every list keeps its own order: a row that comes, and one whose place changed, go where the
    // list's ORDER BY puts them (at the end without one).
    ListOrder<K> order;
    order.keyCol = keyCol;
    order.answerKey = answerKey;
    const QString orderName = orderField(query.text, &order.descending);
    order.orderCol = orderName.isEmpty() ? -1 : rows->fieldIndex(orderName);
    order.answerOrder = orderName.isEmpty() ? -1 : answer.fieldIndex(orderName);
    if (order.ordered()) order.collation = conn.resultCollation(query.text, orderName);

    std::shared_ptr<FollowedArrivals<K>> arrivals;
    if (reading) {
        auto* kept = dynamic_cast<FollowedArrivals<K>*>(grid->arrivals().get());
        if (kept && kept->sameOrder(order)) {
            arrivals = std::static_pointer_cast<FollowedArrivals<K>>(grid->arrivals());
        } else {
            arrivals = std::make_shared<FollowedArrivals<K>>(order);
            grid->setArrivals(arrivals);
        }
        for (const K& key : wanted)
            arrivals->follow(key);
    }

    const int currentRow = grid->currentRow();
    K currentKey{};
    bool currentMoves = false;
    QSet<K> answered;
    QList<int> coming, moving;
    for (int a = 0; a < answer.rowCount(); ++a) {
        const K key = keyAt<K>(answer, a, answerKey);
        answered.insert(key);
        const auto it = listed.constFind(key);
        if (it == listed.cend()) {
            coming << a;
            continue;
        }
        const int r = *it;
        ++outcome.changed;
        // A row whose place in the order is another now moves there.
        if (order.ordered() &&
            compareCells(rows->value(r, order.orderCol), answer.value(a, order.answerOrder), order.collation) != 0 &&
            !((r == 0 || order.before(*rows, r - 1, answer, a)) &&
              (r + 1 >= grid->rowCount() ? !reading : !order.before(*rows, r + 1, answer, a)))) {
            moving << a;
            if (r == currentRow) {
                currentMoves = true;
                currentKey = key;
            }
            continue;
        }
        grid->replaceBoundRow(r, answer, a);
        if (steps.replaced) steps.replaced(r);
        if (r == currentRow) outcome.currentChanged = true;
    }

    // A row taken out: the rows listed after it move up.
    bool currentLeft = false;
    const auto takeOut = [&](int r) {
        if (grid->removeBoundRow(r) && !currentMoves) currentLeft = true;
        for (auto it = listed.begin(); it != listed.end(); ++it)
            if (*it > r) --*it;
    };
    // A row put in at its place, or kept for the rows still to come when its place lies among them.
    const auto putIn = [&](int a) -> int {
        const int at = order.place(*rows, 0, grid->rowCount(), answer, a);
        const K key = keyAt<K>(answer, a, answerKey);
        if (reading && at >= grid->rowCount()) {
            arrivals->wait(key, answer.copyRows(a, a + 1));
            return -1;
        }
        grid->insertBoundRow(at, answer, a);
        for (auto it = listed.begin(); it != listed.end(); ++it)
            if (*it >= at) ++*it;
        listed.insert(key, at);
        return at;
    };

    // Those that no longer belong leave, the last first so that the rows before keep their places.
    QList<int> leaving;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        if (!answered.contains(it.key())) {
            leaving << it.value();
            ++outcome.left;
        }
    std::sort(leaving.begin(), leaving.end(), std::greater<int>());
    for (int r : leaving) {
        takeOut(r);
        if (steps.removed) steps.removed(r);
    }
    for (const K& key : listed.keys())
        if (!answered.contains(key)) listed.remove(key);
    // Those that move, one by one, so that each later place is sought in a list in its order.
    for (int a : moving) {
        const K key = keyAt<K>(answer, a, answerKey);
        const int r = listed.take(key);
        takeOut(r);
        const int at = putIn(a);
        if (at < 0) {
            if (steps.removed) steps.removed(r);
        } else if (steps.moved) {
            steps.moved(r, at);
        } else {
            if (steps.removed) steps.removed(r);
            if (steps.inserted) steps.inserted(at);
        }
    }
    // Those that now belong come at their place.
    for (int a : coming) {
        const int at = putIn(a);
        ++outcome.came;
        if (at >= 0 && steps.inserted) steps.inserted(at);
    }

    if (currentMoves) {
        // The current record moved with its row: it stays current where it went, and the list stays
        // where the user scrolled it rather than jump after a write made elsewhere.
        outcome.currentChanged = true;
        QScrollBar* bar = grid->verticalScrollBar();
        const int scrolled = bar->value();
        const auto it = listed.constFind(currentKey);
        if (it != listed.cend()) grid->setCurrentRow(*it);
        bar->setValue(scrolled);
        grid->announceCurrent();
    } else if (currentLeft) {
        outcome.currentChanged = true;
        grid->announceCurrent();
    }
    return outcome;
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

QStringList columnOfRows(db::Connection& conn, const QString& table, const QString& column, const QString& matchColumn,
                         const QList<qint64>& ids, const SqlText& condition, bool* idsMissing) {
    if (idsMissing) *idsMissing = false;
    QStringList out;
    if (ids.isEmpty()) return out;
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    QVariantList params;
    for (qint64 id : wanted)
        params << id;
    QString sql = QStringLiteral("SELECT \"%1\", \"%2\" FROM \"%3\" WHERE \"%1\" IN (%4)")
                      .arg(matchColumn, column, table, marksFor(wanted.size()));
    if (!condition.isBlank()) {
        sql += QStringLiteral(" AND (") + condition.text + QLatin1Char(')');
        params += condition.params;
    }
    const db::Recordset rs = conn.query(sql, params);
    QSet<qint64> matched;
    QSet<QString> values;
    for (int r = 0; r < rs.rowCount(); ++r) {
        matched.insert(keyAt<qint64>(rs, r, 0));
        if (!rs.isNull(r, 1)) values.insert(rs.text(r, 1));
    }
    if (idsMissing) *idsMissing = matched.size() < wanted.size();
    return QStringList(values.cbegin(), values.cend());
}

Touched touchedRows(db::Connection& conn, const TableChanges& changes, const QStringList& queries,
                    const QString& keyTable, const QString& keyColumn) {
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
    for (const QString& table : changes.tables()) {
        if (!read.contains(table)) continue;
        if (changes.allRowsOf(table)) {
            t.all = true;
            return t;
        }
        const QList<qint64> rowids = changes.rowsOf(table);
        if (table.compare(keyTable, Qt::CaseInsensitive) == 0) {
            for (qint64 id : rowids)
                keys.insert(id);
            continue;
        }
        if (rowids.isEmpty()) continue;
        if (!conn.schemaColumn(table, keyColumn).isEmpty()) {
            bool gone = false;
            for (const QString& k : columnOfRows(conn, table, keyColumn, QStringLiteral("rowid"), rowids, {}, &gone))
                keys.insert(k.toLongLong());
            // A row deleted names no key any more: whichever it held may have changed, unless it
            // went with its key's own row, which the notice names itself.
            if (gone && !wentWithKeys(conn, changes, table, keyTable, keyColumn)) {
                t.all = true;
                return t;
            }
            continue;
        }
        // A table the key's rows refer to: the rows referring to the rows written.
        bool referred = false;
        for (const QString& k : keysReferring(conn, keyTable, keyColumn, table, rowids, &referred))
            keys.insert(k.toLongLong());
        if (!referred) {
            t.all = true; // names or figures shown beside every row
            return t;
        }
        if (keys.size() > TableChanges::kMostRowsNamed) break;
    }
    if (keys.size() > TableChanges::kMostRowsNamed) {
        t.all = true;
        return t;
    }
    t.keys = QList<qint64>(keys.cbegin(), keys.cend());
    return t;
}

QStringList keysReferring(db::Connection& conn, const QString& keyTable, const QString& keyColumn, const QString& table,
                          const QList<qint64>& rowids, bool* referred, const SqlText& condition, int most) {
    *referred = false;
    QSet<QString> keys;
    const db::Recordset refs = conn.query(QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(keyTable));
    const int refTable = refs.fieldIndex(QStringLiteral("table")), from = refs.fieldIndex(QStringLiteral("from")),
              to = refs.fieldIndex(QStringLiteral("to"));
    for (int r = 0; r < refs.rowCount(); ++r) {
        if (refs.text(r, refTable).compare(table, Qt::CaseInsensitive) != 0) continue;
        *referred = true;
        if (rowids.isEmpty() || keys.size() > most) continue;
        const QString parentKey = refs.isNull(r, to) ? QStringLiteral("rowid") : refs.text(r, to);
        QVariantList params;
        for (qint64 id : rowids)
            params << id;
        QString sql = QStringLiteral("SELECT DISTINCT \"%1\" FROM \"%2\" WHERE \"%1\" IS NOT NULL AND \"%3\" IN "
                                     "(SELECT \"%4\" FROM \"%5\" WHERE rowid IN "
                                     "(%6))")
                          .arg(keyColumn, keyTable, refs.text(r, from), parentKey, table, marksFor(rowids.size()));
        if (!condition.isBlank()) {
            sql += QStringLiteral(" AND (") + condition.text + QLatin1Char(')');
            params += condition.params;
        }
        // A class moved renumbers its siblings, which hundreds of thousands of stamps refer to: the
        // engine stops at the first key past what can be followed, not after reading them all. Each
        // reference's answer is cut on its own, so that one cut holds too many keys by itself.
        sql += QStringLiteral(" LIMIT ?");
        params << qint64(most) + 1;
        const db::Recordset rs = conn.query(sql, params);
        for (int k = 0; k < rs.rowCount(); ++k)
            if (!rs.isNull(k, 0)) keys.insert(rs.text(k, 0));
    }
    return QStringList(keys.cbegin(), keys.cend());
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

RowKeys::RowKeys(QString table, QString keyColumn, SqlText condition)
    : m_table(std::move(table)), m_keyColumn(std::move(keyColumn)), m_condition(std::move(condition)) {}

RowKeys::~RowKeys() = default;

void RowKeys::read(db::Connection& conn) {
    QString sql = QStringLiteral("SELECT rowid, \"%1\" FROM \"%2\"").arg(m_keyColumn, m_table);
    if (!m_condition.isBlank()) sql += QStringLiteral(" WHERE ") + m_condition.text;
    sql += QStringLiteral(" ORDER BY rowid");
    // On the window's connection, as of the state the list was read in: a read beside would go on
    // after a write that lands meanwhile and keep the keys as they are after it, where the follow
    // of that write needs those the list shows.
    m_rows = std::make_unique<db::Recordset>(conn.query(sql, m_condition.params));
    m_since.clear();
    m_read = true;
}

bool RowKeys::keptKey(qint64 rowid, QString* key) const {
    const auto since = m_since.constFind(rowid);
    if (since != m_since.cend()) {
        if (since->isNull()) return false;
        *key = *since;
        return true;
    }
    if (!m_rows) return false;
    int lo = 0, hi = m_rows->rowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (keyAt<qint64>(*m_rows, mid, 0) < rowid)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= m_rows->rowCount() || keyAt<qint64>(*m_rows, lo, 0) != rowid) return false;
    *key = m_rows->text(lo, 1);
    return true;
}

QStringList RowKeys::keysOf(db::Connection& conn, const QList<qint64>& rowids) {
    if (rowids.isEmpty()) return {};
    QVariantList params;
    for (qint64 id : rowids)
        params << id;
    QString sql = QStringLiteral("SELECT rowid, \"%1\" FROM \"%2\" WHERE rowid IN (%3)")
                      .arg(m_keyColumn, m_table, marksFor(rowids.size()));
    if (!m_condition.isBlank()) {
        sql += QStringLiteral(" AND (") + m_condition.text + QLatin1Char(')');
        params += m_condition.params;
    }
    const db::Recordset rs = conn.query(sql, params);
    QHash<qint64, QString> now;
    for (int r = 0; r < rs.rowCount(); ++r)
        now.insert(keyAt<qint64>(rs, r, 0), rs.text(r, 1));
    QSet<QString> keys;
    for (qint64 id : rowids) {
        QString was;
        if (keptKey(id, &was)) keys.insert(was); // the key the list may still show
        const auto is = now.constFind(id);
        if (is != now.cend()) keys.insert(*is);
        if (m_read) m_since.insert(id, is != now.cend() ? *is : QString());
    }
    return QStringList(keys.cbegin(), keys.cend());
}

} // namespace listFollow
