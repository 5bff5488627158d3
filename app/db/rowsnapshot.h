// What a window read of stored rows, kept so that its save writes only over what it read: two
// copies of the program may hold one data file, and a save that wrote the values a window loaded
// back over what the other copy stored meanwhile would undo that copy's work without a word.
//
// A snapshot is a list of queries, each with its bound values and the rows it answered when the
// window read its record. compare() runs them again, inside the save's transaction, and says
// whether the stored rows are still the ones read. Each query names only the columns the window
// shows and writes (never the holdings the orders move, nor who saved when), so a change that
// does not meet the window's values never stops its save.
//
// The window takes its snapshot before it fills its boxes: a write landing between the two reads
// then makes the save refuse, never overwrite. A save takes the snapshot anew inside its own
// transaction, so the copy's own save is never taken for another copy's change.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace db {

class Connection;

// The text of the refusal when the rows a window read were changed by another copy.
inline const QString kRecordChangedElsewhere =
    QStringLiteral("此记录已被本程序的另一个副本修改，未保存。是否载入已保存的记录？");

class RowSnapshot {
public:
    // The stored rows against the rows read: as read; changed (another copy wrote them); or gone
    // (the first query, the record's own row, answers nothing now though it answered then).
    enum class Verdict { AsRead, Changed, Gone };

    // True once a query was read into it; an empty snapshot (a new record's) compares as read.
    bool isTaken() const { return !m_parts.isEmpty(); }

    // Reads the rows the query answers now and keeps them with it. Throws what the engine throws.
    void read(Connection& conn, const QString& sql, const QVariantList& params = {});
    // Keeps rows the caller read itself (a cell of a grid, as its list query gave it) for the
    // query that reads the same values alone.
    void keep(const QString& sql, const QVariantList& params, const QList<QVariantList>& rows);

    // Runs every query again and compares; throws what the engine throws.
    Verdict compare(Connection& conn) const;
    // The same queries read again: what the file holds now, for the next save to compare with.
    RowSnapshot reread(Connection& conn) const;

private:
    struct Part {
        QString sql;
        QVariantList params;
        QList<QVariantList> rows;
    };
    static QList<QVariantList> rowsOf(Connection& conn, const QString& sql, const QVariantList& params);
    static bool sameRows(const QList<QVariantList>& a, const QList<QVariantList>& b);

    QList<Part> m_parts;
};

} // namespace db
