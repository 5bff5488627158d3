// One order as the order window edits it, without widgets: the header (class, number, date,
// contact, amounts, remark), its lines, the reservation and renumbering of a new order's number,
// the checks, and the save that moves the holdings, writes the lines and the header in one
// transaction.
//
// The lines live here, not in the data file, until a save commits: the model keeps the lines as
// the file holds them apart from the lines being edited, and takes the edited ones
// as stored only after the commit. A save that failed and is tried again thus applies the
// holdings exactly once and writes every line.
#pragma once

#include "app/core/recordid.h"
#include "app/db/rowsnapshot.h"
#include "orders/core/orderholdings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace db {
class Connection;
class Recordset;
} // namespace db

struct OrderLine {
    qint64 id = 0; // the line's tOrderWare id; 0 until a save has stored it
    RecordId stampId = kNoRecord;
    QString stampCode; // copies of the stamp's as the line was entered
    QString stampName;
    QString unitName;
    qint64 countNew = 0;
    double priceNew = 0;
    qint64 countCancel = 0;
    double priceCancel = 0;
    QString remark;

    double total() const { return priceNew * double(countNew) + priceCancel * double(countCancel); }
    bool operator==(const OrderLine& o) const;
    bool operator!=(const OrderLine& o) const { return !(*this == o); }
};

// A stamp as the lines name it.
struct StampRef {
    RecordId stampId = kNoRecord;
    QString stampCode;
    QString stampName;
    QString unitName;
};

// Which box a refusal points at.
enum class OrderField { None, Date, OrderNo, Contact, StampName, PriceNew, CountNew, PriceCancel, CountCancel, Lines };

struct OrderCheck {
    bool ok = true;
    QString message;
    OrderField field = OrderField::None;
    // A failure of the data file (shown in the error window) rather than a refusal (a warning).
    bool dbFailure = false;
    // Refused: another copy of the program changed the order since it was read; nothing written.
    bool changedElsewhere = false;
    static OrderCheck failed(const QString& text, OrderField f) { return OrderCheck{false, text, f, false, false}; }
    static OrderCheck error(const QString& text) { return OrderCheck{false, text, OrderField::None, true, false}; }
};

// A line whose typed name two or more stamps bear: which one is meant is for the user to pick.
// An amount as the order's boxes and cells show it, to two decimals: what is stored is what the user
// saw ("12.345" is kept as the 12.35 shown, and said).
double shownAmount(double amount);

inline const QString kSharedStampNameText = QStringLiteral("输入的名称有多枚同名邮品，请从列表中按志号选择!");

class OrderItemData {
public:
    explicit OrderItemData(qint32 orderClass = 0) : m_orderClass(orderClass) {}

    // --- Starting ------------------------------------------------------------------------------
    // A new order dated `date` ("yyyy-mm-dd"): reserves the day's next number with a placeholder
    // row ("0101"). Without a number nothing is inserted and the refusal says why.
    OrderCheck startNew(db::Connection& conn, const QString& date);
    // A new order as a copy of `sourceNo`: its date, contact, amounts and lines (as new lines), a
    // new number of that date, a placeholder, and the remark left as it is.
    OrderCheck startCopy(db::Connection& conn, const QString& sourceNo);
    // A stored order with its lines; false when there is no such order.
    bool load(db::Connection& conn, const QString& orderNo);
    // Moves the placeholder to the next number of another date; the number and the date stay as
    // they were when that fails.
    OrderCheck changeDate(db::Connection& conn, const QString& date);
    // Drops the placeholder of a new order left without saving (a saved order is never touched).
    bool dropPlaceholder(db::Connection& conn);
    // A new order without a number (none could be made when it started: the file was busy, the
    // day's numbers were used up) gets the next one of its date now, as startNew would have.
    OrderCheck takeNumber(db::Connection& conn);

    // --- Header ----------------------------------------------------------------------------------
    qint32 orderClass() const { return m_orderClass; }
    const QString& orderNo() const { return m_orderNo; }
    const QString& orderDate() const { return m_orderDate; }
    // True while the order is a new one (its row a placeholder).
    bool isNew() const { return m_status == QLatin1String(modOrder::kStatusPlaceholder); }
    const QString& status() const { return m_status; }
    RecordId contactId() const { return m_contactId; }
    const QString& contactName() const { return m_contactName; }
    void setContact(RecordId id, const QString& name);
    void clearContact() { setContact(0, QString()); }
    const QString& remark() const { return m_remark; }
    void setRemark(const QString& remark) { m_remark = remark; }

    // The order's total: as stored while the lines are the stored ones, else the sum of the line
    // totals.
    double priceTotal() const;
    // The actual amount follows the total until the user types one.
    double priceAct() const { return m_actTyped ? m_priceAct : priceTotal(); }
    bool isActTyped() const { return m_actTyped; }
    void setPriceAct(double amount);

    // --- Lines -----------------------------------------------------------------------------------
    const QList<OrderLine>& lines() const { return m_lines; }
    // Checks a line as typed in the input band; the stamp must be one that exists.
    static OrderCheck checkLine(db::Connection& conn, const OrderLine& line);
    // Adds a line that passed checkLine.
    void addLine(const OrderLine& line) { m_lines.append(line); }
    // Prices and counts of a line corrected in the grid; false for a changed value below 0 or
    // beyond the box's range (a value the line already holds is kept as it is).
    bool setLineValues(int row, qint64 countNew, double priceNew, qint64 countCancel, double priceCancel);
    void removeLine(int row);

    // The stamp a line names: the chosen id when it exists, else the one stamp whose name is the
    // typed text, both read as names are stored; nothing otherwise.
    static std::optional<StampRef> resolveStamp(db::Connection& conn, RecordId chosenId, const QString& typedName);
    // Whether two or more stamps bear the typed name so read: resolveStamp then finds none, and
    // the line is refused with kSharedStampNameText (one is picked from the list by its 志号)
    // rather than as missing.
    static bool isSharedName(db::Connection& conn, const QString& typedName);

    // --- Saving ----------------------------------------------------------------------------------
    // The header checks before a save, in the order the window shows them.
    OrderCheck checkItem() const;
    // Whether the header differs from what was loaded or last saved (always true for a new order).
    bool isHeaderChanged() const;
    // Whether the lines differ from the stored ones (a swapped stamp with equal totals counts).
    bool isLinesChanged() const { return m_lines != m_stored; }
    bool isChanged() const { return isHeaderChanged() || isLinesChanged(); }

    // Saves in one transaction: the holdings by the per-stamp difference between the lines the
    // file holds then (whoever saved them) and the edited lines, then the lines (insert, update,
    // delete), then the header, which must change exactly one row. The order must still be in the
    // file with the status it was loaded in; one that is gone (another copy of the program deleted
    // it) is refused in words of its own. A refusal or failure leaves the data file and this model
    // as they were (failures logged under "frmOrderItem.ItemSave()"); after a commit the edited
    // lines are the stored ones. A stored order whose header or lines another copy changed since
    // they were read (load) or last saved here is refused (changedElsewhere), so that none of that
    // copy's work goes back to what this window read.
    OrderCheck save(db::Connection& conn, const QString& userId, const QDateTime& now = QDateTime::currentDateTime());

private:
    OrderCheck reserve(db::Connection& conn, const QString& date);
    void readHeader(const db::Recordset& rs);
    // The line of that id as the file holds it; nullptr for a line not stored yet.
    const OrderLine* storedLine(qint64 id) const;
    void remember();
    double linesTotal() const;
    // What a save of the order writes over, as the file holds it now: the header's own values and
    // every line.
    static db::RowSnapshot readStored(db::Connection& conn, const QString& orderNo);

    qint32 m_orderClass = 0;
    QString m_orderNo;
    QString m_orderDate;
    QString m_status;
    RecordId m_contactId = kNoRecord;
    QString m_contactName;
    QString m_remark;
    double m_priceAct = 0;
    bool m_actTyped = false;
    QList<OrderLine> m_lines;
    QList<OrderLine> m_stored;
    // The header's total as the file holds it; none for a new order.
    std::optional<double> m_storedTotal;
    // The stored order as read or last saved here; empty for a new order not yet saved.
    db::RowSnapshot m_read;

    // The header as loaded or last saved, for isHeaderChanged.
    struct Loaded {
        RecordId contactId = kNoRecord;
        double priceTotal = 0;
        double priceAct = 0;
        QString remark;
    } m_loaded;
};
