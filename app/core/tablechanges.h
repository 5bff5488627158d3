// What one committed write changed in the data file, as the engine reports it: for each table
// written, the rowids of the rows inserted, updated or deleted (the record id itself in every table
// keyed by one whole number), or "every row" where there were too many to name or the engine named
// none. A rewrite of the whole file (a restore, a reset, an import) is "everything". Table names
// compare without regard to case, as the engine's do.
//
// Beside the rows, the data layer names once per commit the records they stand for, by the kind
// of record the lists are keyed by (named()): a price row its stamp, an order line its order and
// its stamp, a contact renamed the orders naming it. A list follows those keys and needs no
// reference of the schema of its own.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TableChanges {
public:
    // Past this many rows of one table the notice names the table alone: a follower reads it again
    // as a whole rather than look up thousands of rows one by one.
    static constexpr int kMostRowsNamed = 2000;

    // The kinds of record the lists are keyed by: a stamp and a contact by their id, an order by
    // its number.
    enum class Record { Stamp, Contact, Order };
    static constexpr int kRecordKinds = 3;

    // What the rows written to one table name of one kind of record: the keys they hold, and the
    // keys they held where a row was deleted or its key changed; all: more than kMostRowsNamed,
    // or rows whose records could not be told.
    struct Named {
        bool all = false;
        QSet<qint64> ids;      // stamps, contacts
        QSet<QString> numbers; // orders
        qsizetype size() const { return ids.size() + numbers.size(); }
    };

    static TableChanges everythingChanged() {
        TableChanges c;
        c.m_everything = true;
        return c;
    }

    void addRow(const QString& table, qint64 rowid) {
        Table& t = m_tables[table.toLower()];
        if (t.allRows) return;
        t.rows.insert(rowid);
        if (t.rows.size() > kMostRowsNamed) {
            t.allRows = true;
            t.rows.clear();
        }
    }
    void addAllRows(const QString& table) {
        Table& t = m_tables[table.toLower()];
        t.allRows = true;
        t.rows.clear();
    }
    // The rows of table name records of kind (none found yet); the keys found are added below.
    void namesRecords(const QString& table, Record kind) { namedOf(table, kind); }
    void addNamed(const QString& table, Record kind, qint64 id) {
        Named& n = namedOf(table, kind);
        if (n.all) return;
        n.ids.insert(id);
        if (n.size() > kMostRowsNamed) addAllNamed(table, kind);
    }
    void addNamed(const QString& table, Record kind, const QString& number) {
        Named& n = namedOf(table, kind);
        if (n.all) return;
        n.numbers.insert(number);
        if (n.size() > kMostRowsNamed) addAllNamed(table, kind);
    }
    void addAllNamed(const QString& table, Record kind) {
        Named& n = namedOf(table, kind);
        n.all = true;
        n.ids.clear();
        n.numbers.clear();
    }

    void merge(const TableChanges& other) {
        m_everything = m_everything || other.m_everything;
        for (auto it = other.m_tables.cbegin(); it != other.m_tables.cend(); ++it) {
            if (it->allRows) {
                addAllRows(it.key());
            } else {
                for (qint64 id : it->rows)
                    addRow(it.key(), id);
            }
            for (int k = 0; k < kRecordKinds; ++k) {
                if (!it->named[k].told) continue;
                const Record kind = Record(k);
                const Named& n = it->named[k].keys;
                if (n.all) {
                    addAllNamed(it.key(), kind);
                    continue;
                }
                namesRecords(it.key(), kind);
                for (qint64 id : n.ids)
                    addNamed(it.key(), kind, id);
                for (const QString& number : n.numbers)
                    addNamed(it.key(), kind, number);
            }
        }
    }

    bool isEmpty() const { return !m_everything && m_tables.isEmpty(); }
    bool everything() const { return m_everything; }
    // The file was rewritten as a whole, or the table was written at all.
    bool touches(const QString& table) const { return m_everything || m_tables.contains(table.toLower()); }
    // Rows of the table the notice cannot name one by one: every row may have changed.
    bool allRowsOf(const QString& table) const {
        if (m_everything) return true;
        const auto it = m_tables.constFind(table.toLower());
        return it != m_tables.cend() && it->allRows;
    }
    // The rowids named for the table (empty when it was not written or allRowsOf it).
    QList<qint64> rowsOf(const QString& table) const {
        const auto it = m_tables.constFind(table.toLower());
        return it == m_tables.cend() ? QList<qint64>() : QList<qint64>(it->rows.cbegin(), it->rows.cend());
    }
    // The tables written, in lower case.
    QStringList tables() const { return m_tables.keys(); }
    // What the rows written to table name of kind; null where they name no record of that kind
    // (a table that holds none, or was not written).
    const Named* named(const QString& table, Record kind) const {
        const auto it = m_tables.constFind(table.toLower());
        if (it == m_tables.cend() || !it->named[int(kind)].told) return nullptr;
        return &it->named[int(kind)].keys;
    }

private:
    struct Told {
        bool told = false;
        Named keys;
    };
    struct Table {
        QSet<qint64> rows;
        bool allRows = false;
        Told named[kRecordKinds];
    };
    Named& namedOf(const QString& table, Record kind) {
        Told& t = m_tables[table.toLower()].named[int(kind)];
        t.told = true;
        return t.keys;
    }
    QHash<QString, Table> m_tables; // lower-case name -> rows
    bool m_everything = false;
};
