// The edit buffer of the two editable stamp grids, without widgets: the batch price grid
// (prices of the current set in tStampQuotation) and the opening-stock grid (opening counts in
// tStamp, which carry their change into the holdings).
//
// The grids show a client-side recordset that is read once per query. A typed cell is checked
// here as the kind of its column and, when accepted, kept as a pending value of its row; the
// row is written when the user leaves it, when the list is read again and when the window
// closes: prices in one bound UPDATE, opening counts through the holdings module as deltas.
// Written values are kept beside the recordset, so a list of 100,000 rows is never read again for
// one changed row; rows read again from the file (another window wrote them) drop them.
#pragma once

#include "app/db/holdings.h"
#include "app/db/recordset.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace db {
class Connection;
}

class BatchEdits {
public:
    static inline const QString kRowChangedElsewhere =
        QStringLiteral("此行已被本程序的另一个副本修改，未保存。表中现显示已保存的值，请重新输入。");

    enum class Target { Quotation, StockInit };
    // How a column takes input.
    enum class Kind { ReadOnly, Price, OpeningCount };

    struct Verdict {
        bool accepted = false;
        QString message;     // the warning when refused
        QVariantMap changes; // field -> new value when accepted (the carried holding included)
    };

    explicit BatchEdits(Target target) : m_target(target) {}

    Target target() const { return m_target; }
    Kind kindOf(const QString& field) const;
    bool isEditable(const QString& field) const { return kindOf(field) != Kind::ReadOnly; }

    // New rows: every pending and written value is dropped (write the pending row first).
    void setRows(std::shared_ptr<const db::Recordset> rows);
    const std::shared_ptr<const db::Recordset>& rows() const { return m_rows; }

    // The value a cell shows: pending, else written, else as read.
    QVariant value(int row, const QString& field) const;
    // The value the data file holds as far as this buffer knows: written, else as read.
    QVariant storedValue(int row, const QString& field) const;
    bool isChanged(int row, const QString& field) const;

    // Checks a typed text for a cell; nothing changes. Prices: a number >= 0. Opening counts: a
    // whole number 0..32767 whose difference to the cell keeps the holding beside it inside
    // -32768..32767 and, when the holding was not negative, at 0 or above.
    Verdict check(int row, const QString& field, const QString& text) const;
    // Checks and, when accepted, keeps the typed value as pending in its row (a holding beside an
    // opening count shows the change it will carry). The pending row of another row must have been
    // written first (AppError 5 otherwise).
    Verdict edit(int row, const QString& field, const QString& text);

    bool hasPending() const { return m_pendingRow >= 0; }
    int pendingRow() const { return m_pendingRow; }
    // Writes the pending row: prices in one UPDATE with every value bound; opening counts through
    // the holdings module, as the difference to the opening count the data file holds then, so a
    // holding moved by an order meanwhile is kept. Then its values count as stored. A refusal of
    // the holdings module is answered (nothing written); a failure is thrown. Either way the
    // pending values are dropped (the cells show the stored values again). Nothing pending:
    // nothing happens. A typed cell whose value another copy of the program changed since the row
    // showed it is refused (kRowChangedElsewhere) with nothing written, and the row then shows what
    // the file holds.
    holdings::Result writePending(db::Connection& conn);
    void discardPending();
    // The rows were read again from the data file: what this buffer wrote to them is in them now.
    // The pending row keeps what was typed into it.
    void rowsReread(const QList<int>& rows);
    // A row left the rows (what was typed or written into it goes with it), or one came before
    // row at: the rows after it move by one, and their values with them.
    // A row moved to its place in the list's order, from row to row to (as the list is then).
    void rowMoved(int from, int to);
    void rowRemoved(int row);
    void rowInserted(int at);

private:
    int fieldOf(const QString& field) const;
    QString carriedField(const QString& field) const;
    // The opening count whose change a holding column carries ("" for other columns).
    QString openingFieldOf(const QString& holdingField) const;

    Target m_target;
    std::shared_ptr<const db::Recordset> m_rows;
    int m_pendingRow = -1;
    QVariantMap m_pending;             // lower-case field -> value
    QHash<int, QVariantMap> m_written; // row -> lower-case field -> value
};
