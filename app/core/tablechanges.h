// What one committed write changed in the data file, as the engine reports it: for each table
// written, the rowids of the rows inserted, updated or deleted (the record id itself in every table
// keyed by one whole number), or "every row" where there were too many to name or the engine named
// none. A rewrite of the whole file (a restore, a reset, an import) is "everything". Table names
// compare without regard to case, as the engine's do.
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
    void merge(const TableChanges& other) {
        m_everything = m_everything || other.m_everything;
        for (auto it = other.m_tables.cbegin(); it != other.m_tables.cend(); ++it) {
            if (it->allRows) {
                addAllRows(it.key());
            } else {
                for (qint64 id : it->rows)
                    addRow(it.key(), id);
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

private:
    struct Table {
        QSet<qint64> rows;
        bool allRows = false;
    };
    QHash<QString, Table> m_tables; // lower-case name -> rows
    bool m_everything = false;
};
