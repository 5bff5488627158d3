#include "app/ui/listfollow.h"

#include "app/db/connection.h"
#include "app/db/recordset.h"
#include "app/ui/listgrid.h"

#include <QHash>
#include <QRegularExpression>

namespace listFollow {

namespace {

// The list's order as the engine keeps it, for a row that comes: numbers as numbers, texts without
// regard to case, NULL first; equal ones by key.
int compareCells(const QVariant& a, const QVariant& b) {
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull) return int(bNull) - int(aNull);
    const bool aText = a.typeId() == QMetaType::QString, bText = b.typeId() == QMetaType::QString;
    if (!aText && !bText) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (aText != bText) return aText ? 1 : -1; // the engine puts numbers before texts
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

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

Outcome followKeys(ListGrid* grid, db::Connection& conn, const SqlText& query, const QString& keyField,
                   const QList<qint64>& keys, const RowSteps& steps) {
    Outcome outcome;
    const std::shared_ptr<db::Recordset> rows = grid ? grid->recordset() : nullptr;
    if (!rows || !rows->isOpen() || keys.isEmpty()) return outcome;
    const int keyCol = rows->fieldIndex(keyField);
    if (keyCol < 0) return outcome;
    if (grid->isLoading()) grid->loadAll();

    // The rows now listed for the keys, found by their whole-number key without a text each.
    QHash<qint64, int> listed;
    const QSet<qint64> wanted(keys.cbegin(), keys.cend());
    for (int r = 0; r < rows->rowCount() && listed.size() < wanted.size(); ++r) {
        db::NumberCell cell;
        rows->numbers(r, &keyCol, 1, &cell);
        const qint64 key = cell.type == db::CellType::Integer ? cell.whole : rows->value(r, keyCol).toLongLong();
        if (wanted.contains(key)) listed.insert(key, r);
    }

    // The list's own query decides which of them belong now.
    QStringList marks;
    QVariantList params = query.params;
    for (qint64 key : wanted) {
        marks << QStringLiteral("?");
        params << key;
    }
    const QString narrowed = QStringLiteral("SELECT * FROM (") + query.text + QStringLiteral(") WHERE \"") + keyField +
                             QStringLiteral("\" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    const db::Recordset answer = conn.query(narrowed, params);
    const int answerKey = answer.fieldIndex(keyField);
    if (answerKey < 0 || answer.columnCount() != rows->columnCount()) return outcome;

    const int currentRow = grid->currentRow();
    QSet<qint64> answered;
    QList<int> coming;
    for (int a = 0; a < answer.rowCount(); ++a) {
        const qint64 key = answer.value(a, answerKey).toLongLong();
        answered.insert(key);
        const auto it = listed.constFind(key);
        if (it == listed.cend()) {
            coming << a;
            continue;
        }
        grid->replaceBoundRow(*it, answer, a);
        if (steps.replaced) steps.replaced(*it);
        ++outcome.changed;
        if (*it == currentRow) outcome.currentChanged = true;
    }
    // Those that no longer belong leave, the last first so that the rows before keep their places.
    QList<int> leaving;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        if (!answered.contains(it.key())) leaving << it.value();
    std::sort(leaving.begin(), leaving.end(), std::greater<int>());
    bool currentLeft = false;
    for (int r : leaving) {
        if (grid->removeBoundRow(r)) currentLeft = true;
        if (steps.removed) steps.removed(r);
        ++outcome.left;
    }
    // Those that now belong come at their place in the list's order (at the end without one).
    bool descending = false;
    const QString order = orderField(query.text, &descending);
    const int orderCol = order.isEmpty() ? -1 : rows->fieldIndex(order);
    const int answerOrder = order.isEmpty() ? -1 : answer.fieldIndex(order);
    for (int a : coming) {
        int at = rows->rowCount();
        if (orderCol >= 0 && answerOrder >= 0) {
            const QVariant value = answer.value(a, answerOrder);
            const qint64 key = answer.value(a, answerKey).toLongLong();
            const auto before = [&](int r) { // the row r comes before the new one
                int c = compareCells(rows->value(r, orderCol), value);
                if (descending) c = -c;
                return c < 0 || (c == 0 && rows->value(r, keyCol).toLongLong() < key);
            };
            int lo = 0, hi = rows->rowCount();
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (before(mid))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            at = lo;
        }
        grid->insertBoundRow(at, answer, a);
        if (steps.inserted) steps.inserted(at);
        ++outcome.came;
    }
    if (currentLeft) {
        outcome.currentChanged = true;
        grid->announceCurrent();
    }
    return outcome;
}

} // namespace listFollow
