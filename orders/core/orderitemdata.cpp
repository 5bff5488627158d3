#include "orders/core/orderitemdata.h"

#include "app/core/apperror.h"
#include "app/core/boxtext.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/storednames.h"
#include "app/db/transactionguard.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <exception>

namespace {

constexpr int kErrRowCount = 3197; // a write that did not change exactly the one row it names
constexpr int kUniqueConstraint = 19;
const QString kStampMissingText = QStringLiteral("输入的邮品不存在，请重新输入!");

// Money is compared to the cent, as the boxes show it.
bool sameMoney(double a, double b) {
    return std::llround(a * 100.0) == std::llround(b * 100.0);
}

// The very amount, an infinity or NaN included: the test of a value left as it was loaded.
bool sameAmount(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

QString dateCodeOf(const QString& date) {
    return modCommon::dateToCode(date);
}

void requireOneRow(int changed, const QString& what) {
    if (changed != 1) throw AppError(kErrRowCount, QStringLiteral("%1更新了%2行(应为1行)").arg(what).arg(changed));
}

OrderLine lineFromRow(const db::Recordset& rs, int r) {
    auto col = [&rs](const char* name) { return rs.fieldIndex(QLatin1String(name)); };
    OrderLine l;
    l.id = rs.value(r, col("id")).toLongLong();
    l.stampId = rs.value(r, col("stamp_id")).toLongLong();
    l.stampCode = rs.text(r, col("stamp_code"));
    l.stampName = rs.text(r, col("stamp_name"));
    l.unitName = rs.text(r, col("unit_name"));
    l.countNew = rs.value(r, col("count_new")).toLongLong();
    l.priceNew = rs.value(r, col("price_new")).toDouble();
    l.countCancel = rs.value(r, col("count_cancel")).toLongLong();
    l.priceCancel = rs.value(r, col("price_cancel")).toDouble();
    l.remark = rs.text(r, col("remark"));
    return l;
}

QList<OrderLine> readLines(db::Connection& conn, const QString& orderNo) {
    const db::Recordset rs =
        conn.query(QStringLiteral("SELECT * FROM tOrderWare WHERE order_no = ? ORDER BY id"), {orderNo});
    QList<OrderLine> lines;
    lines.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        lines.append(lineFromRow(rs, r));
    return lines;
}

QList<modOrder::LineCounts> countsOf(const QList<OrderLine>& lines) {
    QList<modOrder::LineCounts> counts;
    counts.reserve(lines.size());
    for (const OrderLine& l : lines)
        counts.append({l.stampId, l.countNew, l.countCancel});
    return counts;
}

} // namespace

bool OrderLine::operator==(const OrderLine& o) const {
    return id == o.id && stampId == o.stampId && stampCode == o.stampCode && stampName == o.stampName &&
           unitName == o.unitName && countNew == o.countNew && priceNew == o.priceNew && countCancel == o.countCancel &&
           priceCancel == o.priceCancel && remark == o.remark;
}

// --- Starting -------------------------------------------------------------------------------------

OrderCheck OrderItemData::reserve(db::Connection& conn, const QString& date) {
    const QString prefix = modOrder::getOrderNoPrefix(m_orderClass);
    if (prefix.isEmpty())
        return OrderCheck::failed(QStringLiteral("未知的单据类别(%1)!").arg(m_orderClass), OrderField::OrderNo);
    // A number taken between reading the highest and inserting (another program on the same
    // file) fails the key; the next reading then sees it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            // The number's mark and the placeholder are written together or not at all.
            db::TransactionGuard tx(conn);
            QString refusal;
            const QString no = modOrder::checkOrderNameExist(conn, prefix, dateCodeOf(date), &refusal);
            if (no.isEmpty()) return OrderCheck::failed(refusal, OrderField::Date);
            conn.execute(QStringLiteral("INSERT INTO tOrder (order_class_code, order_no, order_date, status) "
                                        "VALUES (?, ?, ?, ?)"),
                         {m_orderClass, no, date, QString::fromLatin1(modOrder::kStatusPlaceholder)});
            tx.commit();
            m_orderNo = no;
            m_orderDate = date;
            m_status = QString::fromLatin1(modOrder::kStatusPlaceholder);
            return {};
        } catch (const db::DbError& e) {
            if (e.number() == kUniqueConstraint && attempt < 2) continue;
            modCommon::logError(QStringLiteral("frmOrderItem.createOrder()"), e);
            return OrderCheck::error(modCommon::errorText(e));
        }
    }
    return OrderCheck::failed(QStringLiteral("不能取得单号!"), OrderField::OrderNo);
}

OrderCheck OrderItemData::startNew(db::Connection& conn, const QString& date) {
    m_orderNo.clear();
    m_orderDate = date;
    m_status = QString::fromLatin1(modOrder::kStatusPlaceholder);
    m_contactId = 0;
    m_contactName.clear();
    m_remark.clear();
    m_priceAct = 0;
    m_actTyped = false;
    m_lines.clear();
    m_stored.clear();
    m_storedTotal.reset();
    m_loaded = Loaded();
    m_read = {};
    return reserve(conn, date);
}

OrderCheck OrderItemData::startCopy(db::Connection& conn, const QString& sourceNo) {
    OrderItemData source(m_orderClass);
    try {
        if (!source.load(conn, sourceNo)) return OrderCheck::failed(QStringLiteral("找不到单据!"), OrderField::None);
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmOrderItem.setItemCopy()"), e);
        return OrderCheck::error(modCommon::errorText(e));
    }
    const QString keptRemark = m_remark;
    OrderCheck started = startNew(conn, source.orderDate());
    m_remark = keptRemark;
    if (!started.ok) return started;
    m_contactId = source.contactId();
    m_contactName = source.contactName();
    m_lines = source.lines();
    for (OrderLine& l : m_lines)
        l.id = 0;
    m_actTyped = source.isActTyped();
    m_priceAct = source.priceAct();
    return {};
}

void OrderItemData::readHeader(const db::Recordset& rs) {
    auto text = [&rs](const char* name) { return rs.text(0, rs.fieldIndex(QLatin1String(name))); };
    auto value = [&rs](const char* name) { return rs.value(0, rs.fieldIndex(QLatin1String(name))); };
    m_orderClass = qint32(value("order_class_code").toLongLong());
    m_orderNo = text("order_no");
    m_orderDate = text("order_date");
    m_status = text("status");
    m_contactId = value("contact_id").toLongLong();
    m_contactName = text("contact_name");
    m_remark = text("remark");
    m_priceAct = value("price_act").toDouble();
}

bool OrderItemData::load(db::Connection& conn, const QString& orderNo) {
    // The snapshot, the header and the lines as one read of the file: the window never shows one
    // state's header over another state's lines, and compares its save with what it shows.
    db::ReadTransaction together(conn);
    db::RowSnapshot read = readStored(conn, orderNo);
    const db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM vOrder WHERE order_no = ?"), {orderNo});
    if (rs.rowCount() == 0) return false;
    readHeader(rs);
    m_lines = readLines(conn, m_orderNo);
    m_stored = m_lines;
    const double storedTotal = rs.value(0, rs.fieldIndex(QStringLiteral("price_total"))).toDouble();
    m_storedTotal = storedTotal;
    // An amount that differs from the total was typed by the user; it stays as typed.
    m_actTyped = !sameMoney(m_priceAct, storedTotal) || !sameMoney(storedTotal, linesTotal());
    m_read = read;
    remember();
    return true;
}

db::RowSnapshot OrderItemData::readStored(db::Connection& conn, const QString& orderNo) {
    db::RowSnapshot s;
    s.read(conn,
           QStringLiteral("SELECT order_class_code, contact_id, order_no, order_date, price_total, price_act, "
                          "status, remark FROM tOrder WHERE order_no = ?"),
           {orderNo});
    s.read(conn,
           QStringLiteral("SELECT id, stamp_id, stamp_code, stamp_name, unit_name, count_new, price_new, "
                          "count_cancel, price_cancel, price_total, remark FROM tOrderWare "
                          "WHERE order_no = ? ORDER BY id"),
           {orderNo});
    return s;
}

OrderCheck OrderItemData::changeDate(db::Connection& conn, const QString& date) {
    if (date == m_orderDate) return {};
    if (!isNew()) return OrderCheck::failed(QStringLiteral("已保存的单据不能修改日期!"), OrderField::Date);
    try {
        if (m_orderNo.isEmpty()) {
            // The placeholder could not be made before; make it now.
            return reserve(conn, date);
        }
        // The new number's mark and the placeholder's move are written together or not at all.
        db::TransactionGuard tx(conn);
        QString refusal;
        const QString no =
            modOrder::checkOrderNameExist(conn, modOrder::getOrderNoPrefix(m_orderClass), dateCodeOf(date), &refusal);
        if (no.isEmpty()) return OrderCheck::failed(refusal, OrderField::Date);
        const int changed = conn.execute(
            QStringLiteral("UPDATE tOrder SET order_no = ?, order_date = ? WHERE order_no = ? AND status = ?"),
            {no, date, m_orderNo, QString::fromLatin1(modOrder::kStatusPlaceholder)});
        if (changed != 1)
            return OrderCheck::failed(QStringLiteral("找不到单据[%1]的预留单号，请取消后重新新建!").arg(m_orderNo),
                                      OrderField::Date);
        tx.commit();
        m_orderNo = no;
        m_orderDate = date;
        return {};
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmOrderItem.txtOrderDate_Validate()"), e);
        return OrderCheck::error(modCommon::errorText(e));
    }
}

OrderCheck OrderItemData::takeNumber(db::Connection& conn) {
    if (!isNew() || !m_orderNo.isEmpty()) return {};
    return reserve(conn, m_orderDate);
}

bool OrderItemData::dropPlaceholder(db::Connection& conn) {
    if (!isNew() || m_orderNo.isEmpty()) return true;
    return modOrder::deleteOrder(conn, m_orderNo);
}

// --- Header ---------------------------------------------------------------------------------------

void OrderItemData::setContact(RecordId id, const QString& name) {
    m_contactId = id;
    m_contactName = name;
}

double OrderItemData::priceTotal() const {
    // An order of an older file may hold a total other than its lines' sum (rounded otherwise, or
    // typed): it stands as stored until the lines change.
    if (m_storedTotal && m_lines == m_stored) return *m_storedTotal;
    return linesTotal();
}

double OrderItemData::linesTotal() const {
    double sum = 0;
    for (const OrderLine& l : m_lines)
        sum += l.total();
    return sum;
}

double shownAmount(double amount) {
    if (!std::isfinite(amount)) return amount;
    return QLocale::c().toDouble(QString::number(amount, 'f', 2));
}

void OrderItemData::setPriceAct(double amount) {
    m_priceAct = amount;
    m_actTyped = true;
}

// --- Lines ----------------------------------------------------------------------------------------

std::optional<StampRef> OrderItemData::resolveStamp(db::Connection& conn, RecordId chosenId, const QString& typedName) {
    const QString select =
        QStringLiteral("SELECT s.stamp_id, s.stamp_code, s.stamp_name, "
                       "(SELECT class_name FROM tUnitClass u WHERE u.class_code = s.unit_code) AS unit_name "
                       "FROM tStamp s WHERE ");
    db::Recordset rs;
    if (chosenId > 0) {
        rs = conn.query(select + QStringLiteral("s.stamp_id = ?"), {chosenId});
    } else if (!typedName.isEmpty()) {
        // Compared as names are stored, on both sides: a name kept before the boxes folded names
        // (blanks around it or a run inside, a character that shows nothing) is the name it looks
        // like, and two such look-alikes are a name two stamps share.
        const SqlText named = db::storedNameIs(QStringLiteral("stamp_name"), typedName, Qt::CaseSensitive);
        rs = conn.query(select + named.text + QStringLiteral(" LIMIT 2"), named.params);
    }
    if (rs.rowCount() != 1) return std::nullopt;
    return StampRef{rs.value(0, 0).toLongLong(), rs.text(0, 1), rs.text(0, 2), rs.text(0, 3)};
}

bool OrderItemData::isSharedName(db::Connection& conn, const QString& typedName) {
    if (typedName.isEmpty()) return false;
    const SqlText named = db::storedNameIs(QStringLiteral("stamp_name"), typedName, Qt::CaseSensitive);
    return conn.scalar(QStringLiteral("SELECT count(1) FROM (SELECT 1 FROM tStamp WHERE ") + named.text +
                           QStringLiteral(" LIMIT 2)"),
                       named.params)
               .toLongLong() > 1;
}

OrderCheck OrderItemData::checkLine(db::Connection& conn, const OrderLine& line) {
    try {
        if (line.stampId <= 0 ||
            !conn.scalar(QStringLiteral("SELECT 1 FROM tStamp WHERE stamp_id = ?"), {line.stampId}).isValid())
            return OrderCheck::failed(kStampMissingText, OrderField::StampName);
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmOrderItem.WareAdd()"), e);
        return OrderCheck::error(modCommon::errorText(e));
    }
    if (line.priceNew < 0) return OrderCheck::failed(QStringLiteral("单价不能小于零!"), OrderField::PriceNew);
    if (modCommon::isMoneyTooLarge(line.priceNew))
        return OrderCheck::failed(modCommon::moneyTooLargeText(QStringLiteral("单价")), OrderField::PriceNew);
    if (line.countNew < 0) return OrderCheck::failed(QStringLiteral("数量不能小于零!"), OrderField::CountNew);
    if (line.priceCancel < 0) return OrderCheck::failed(QStringLiteral("单价不能小于零!"), OrderField::PriceCancel);
    if (modCommon::isMoneyTooLarge(line.priceCancel))
        return OrderCheck::failed(modCommon::moneyTooLargeText(QStringLiteral("单价")), OrderField::PriceCancel);
    if (line.countCancel < 0) return OrderCheck::failed(QStringLiteral("数量不能小于零!"), OrderField::CountCancel);
    if (line.priceNew > 0 && line.countNew == 0)
        return OrderCheck::failed(QStringLiteral("请输入新票数量!"), OrderField::CountNew);
    if (line.priceCancel > 0 && line.countCancel == 0)
        return OrderCheck::failed(QStringLiteral("请输入盖销票单价或数量!"), OrderField::PriceCancel);
    if (line.countNew + line.countCancel == 0)
        return OrderCheck::failed(QStringLiteral("请输入新票或盖销票的数量!"), OrderField::CountNew);
    return {};
}

bool OrderItemData::setLineValues(int row, qint64 countNew, double priceNew, qint64 countCancel, double priceCancel) {
    if (row < 0 || row >= m_lines.size()) return false;
    OrderLine& l = m_lines[row];
    // Only what is typed now is held to the rules: a value the line already holds (an older
    // file's negative price beside the count being corrected) stays as it is.
    const auto badCount = [](qint64 typed, qint64 held) { return typed != held && typed < 0; };
    const auto badPrice = [](double typed, double held) {
        return !sameAmount(typed, held) && (typed < 0 || modCommon::isMoneyTooLarge(typed));
    };
    if (badCount(countNew, l.countNew) || badCount(countCancel, l.countCancel) || badPrice(priceNew, l.priceNew) ||
        badPrice(priceCancel, l.priceCancel))
        return false;
    l.countNew = countNew;
    l.priceNew = priceNew;
    l.countCancel = countCancel;
    l.priceCancel = priceCancel;
    return true;
}

void OrderItemData::removeLine(int row) {
    if (row >= 0 && row < m_lines.size()) m_lines.removeAt(row);
}

// --- Saving ---------------------------------------------------------------------------------------

OrderCheck OrderItemData::checkItem() const {
    static const QRegularExpression fullDate(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!fullDate.match(m_orderDate).hasMatch())
        return OrderCheck::failed(QStringLiteral("请输入日期!"), OrderField::Date);
    if (m_orderNo.isEmpty()) return OrderCheck::failed(QStringLiteral("请输入单号!"), OrderField::OrderNo);
    if (m_contactId <= 0 || m_contactName.isEmpty())
        return OrderCheck::failed(QStringLiteral("请输入联系人!"), OrderField::Contact);
    if (m_lines.isEmpty()) return OrderCheck::failed(QStringLiteral("请输入单据明细!"), OrderField::Lines);
    // The checks hold what the user entered, not what the file holds: a stored order keeps a value
    // left alone (an older file's negative price or amount, an older build's ∞) as it was loaded,
    // so that changing its remark never meets a refusal of a value nobody typed. A new order (a
    // copy too) holds everything it brings into the file to the checks.
    for (const OrderLine& l : m_lines) {
        const OrderLine* stored = storedLine(l.id);
        const bool countNewTyped = !stored || stored->countNew != l.countNew;
        const bool countCancelTyped = !stored || stored->countCancel != l.countCancel;
        const bool priceNewTyped = !stored || !sameAmount(stored->priceNew, l.priceNew);
        const bool priceCancelTyped = !stored || !sameAmount(stored->priceCancel, l.priceCancel);
        if ((countNewTyped && l.countNew < 0) || (countCancelTyped && l.countCancel < 0) ||
            (priceNewTyped && l.priceNew < 0) || (priceCancelTyped && l.priceCancel < 0))
            return OrderCheck::failed(QStringLiteral("单据明细[%1]的单价和数量不能小于零!").arg(l.stampName),
                                      OrderField::Lines);
        if ((priceNewTyped && modCommon::isMoneyTooLarge(l.priceNew)) ||
            (priceCancelTyped && modCommon::isMoneyTooLarge(l.priceCancel)))
            return OrderCheck::failed(
                modCommon::moneyTooLargeText(QStringLiteral("单据明细[%1]的单价").arg(l.stampName)), OrderField::Lines);
    }
    // The payment box must be able to take the total.
    const bool totalKept = !isNew() && sameAmount(priceTotal(), m_loaded.priceTotal);
    if (!totalKept && modCommon::isMoneyTooLarge(priceTotal()))
        return OrderCheck::failed(modCommon::moneyTooLargeText(QStringLiteral("单据总金额")), OrderField::Lines);
    const bool actKept = !isNew() && sameAmount(priceAct(), m_loaded.priceAct);
    if (!actKept && priceAct() < 0) return OrderCheck::failed(QStringLiteral("实付金额不能小于零!"), OrderField::None);
    if (!actKept && modCommon::isMoneyTooLarge(priceAct()))
        return OrderCheck::failed(modCommon::moneyTooLargeText(QStringLiteral("实付金额")), OrderField::None);
    return {};
}

const OrderLine* OrderItemData::storedLine(qint64 id) const {
    if (id <= 0) return nullptr;
    for (const OrderLine& l : m_stored)
        if (l.id == id) return &l;
    return nullptr;
}

bool OrderItemData::isHeaderChanged() const {
    if (isNew()) return true;
    return m_contactId != m_loaded.contactId || !sameMoney(priceTotal(), m_loaded.priceTotal) ||
           !sameMoney(priceAct(), m_loaded.priceAct) || m_remark != m_loaded.remark;
}

void OrderItemData::remember() {
    m_loaded.contactId = m_contactId;
    m_loaded.priceTotal = priceTotal();
    m_loaded.priceAct = priceAct();
    m_loaded.remark = m_remark;
}

OrderCheck OrderItemData::save(db::Connection& conn, const QString& userId, const QDateTime& now) {
    const OrderCheck checked = checkItem();
    if (!checked.ok) return checked;
    const bool wasNew = isNew();
    const bool headerChanged = isHeaderChanged();
    const double total = priceTotal();
    QList<qint64> newIds;
    db::RowSnapshot read;
    try {
        db::Transaction tx(conn);
        // The lines as the file holds them now, not as they were loaded: another editor of the
        // same order may have saved since, and the holdings move by the difference to what it left.
        const int present = conn.scalar(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no = ? AND status = ?"),
                                        {m_orderNo, m_status})
                                .toInt();
        if (present == 0 &&
            !conn.scalar(QStringLiteral("SELECT 1 FROM tOrder WHERE order_no = ?"), {m_orderNo}).isValid())
            return OrderCheck::failed(
                QStringLiteral("单据[%1]已不存在（可能已被本程序的另一个副本删除），不能保存。\r\n"
                               "窗口中输入的内容仍然保留：请记下后关闭窗口，再新建一张单据输入。")
                    .arg(m_orderNo),
                OrderField::None);
        requireOneRow(present, QStringLiteral("单据[%1]").arg(m_orderNo));
        // The header and the lines are written as this window holds them, so a change another
        // copy saved meanwhile would go back to what this window read.
        if (m_read.isTaken() && m_read.compare(conn) != db::RowSnapshot::Verdict::AsRead) {
            OrderCheck refused = OrderCheck::failed(
                QStringLiteral("单据[%1]已被本程序的另一个副本修改，未保存。是否载入已保存的单据？").arg(m_orderNo),
                OrderField::None);
            refused.changedElsewhere = true;
            return refused;
        }
        // The contact is held by its id: another copy may delete it (one without orders) while
        // this window is open, and the file's key would then refuse the order with an engine error.
        if (!conn.scalar(QStringLiteral("SELECT 1 FROM tContact WHERE contact_id = ?"), {m_contactId}).isValid())
            return OrderCheck::failed(
                QStringLiteral("联系人[%1]已不存在（可能已被本程序的另一个副本删除），请重新选择联系人!")
                    .arg(m_contactName),
                OrderField::Contact);
        const QList<OrderLine> inFile = readLines(conn, m_orderNo);
        const QList<modOrder::StampDiff> diff = modOrder::getOrderWareDiff(countsOf(inFile), countsOf(m_lines));
        QList<holdings::Delta> deltas;
        if (!orderHoldings::deltasForSave(m_orderClass, diff, &deltas))
            return OrderCheck::failed(QStringLiteral("未知的单据类别(%1)，不能保存!").arg(m_orderClass),
                                      OrderField::None);
        const holdings::Result applied = holdings::apply(conn, deltas);
        if (!applied.ok) return OrderCheck::failed(applied.message, OrderField::Lines);

        // Lines: the stored ones that are gone, then the edited and the new ones. A line another
        // editor deleted meanwhile is stored anew, as this editor shows it.
        QSet<qint64> kept;
        for (const OrderLine& l : m_lines)
            if (l.id > 0) kept.insert(l.id);
        QHash<qint64, const OrderLine*> stored;
        for (const OrderLine& s : inFile) {
            stored.insert(s.id, &s);
            if (!kept.contains(s.id))
                requireOneRow(conn.execute(QStringLiteral("DELETE FROM tOrderWare WHERE id = ? AND order_no = ?"),
                                           {s.id, m_orderNo}),
                              QStringLiteral("单据明细"));
        }
        newIds.reserve(m_lines.size());
        for (int row = 0; row < m_lines.size(); ++row) {
            const OrderLine& l = m_lines[row];
            newIds.append(l.id);
            const OrderLine* before = stored.value(l.id);
            if (!before) {
                conn.execute(QStringLiteral("INSERT INTO tOrderWare (order_no, stamp_id, stamp_code, stamp_name, "
                                            "unit_name, count_new, price_new, count_cancel, price_cancel, "
                                            "price_total, remark) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                             {m_orderNo, l.stampId, l.stampCode, l.stampName, l.unitName, l.countNew, l.priceNew,
                              l.countCancel, l.priceCancel, l.total(), l.remark});
                newIds.back() = conn.lastInsertId();
                continue;
            }
            if (*before == l) continue;
            requireOneRow(conn.execute(QStringLiteral("UPDATE tOrderWare SET stamp_id = ?, stamp_code = ?, "
                                                      "stamp_name = ?, unit_name = ?, count_new = ?, price_new = ?, "
                                                      "count_cancel = ?, price_cancel = ?, price_total = ?, remark = ? "
                                                      "WHERE id = ? AND order_no = ?"),
                                       {l.stampId, l.stampCode, l.stampName, l.unitName, l.countNew, l.priceNew,
                                        l.countCancel, l.priceCancel, l.total(), l.remark, l.id, m_orderNo}),
                          QStringLiteral("单据明细"));
        }

        // The header, last: the status it is expected in keeps a save from being applied twice.
        if (wasNew || headerChanged) {
            const QString audit = wasNew ? QStringLiteral("created_by = ?, created_date_time = ?")
                                         : QStringLiteral("last_updated_by = ?, last_updated_date_time = ?");
            requireOneRow(
                conn.execute(QStringLiteral("UPDATE tOrder SET contact_id = ?, price_total = ?, price_act = ?, "
                                            "remark = ?, status = ?, ") +
                                 audit + QStringLiteral(" WHERE order_no = ? AND status = ?"),
                             {m_contactId, total, priceAct(), m_remark, QString::fromLatin1(modOrder::kStatusSaved),
                              userId, modCommon::formatDateTime(now), m_orderNo, m_status}),
                QStringLiteral("单据[%1]").arg(m_orderNo));
        }
        read = readStored(conn, m_orderNo);
        tx.commit();
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmOrderItem.ItemSave()"), e);
        return OrderCheck::error(modCommon::errorText(e));
    }

    for (int i = 0; i < m_lines.size(); ++i)
        m_lines[i].id = newIds.at(i);
    m_stored = m_lines;
    if (wasNew || headerChanged) m_storedTotal = total;
    m_status = QString::fromLatin1(modOrder::kStatusSaved);
    m_read = read;
    remember();
    return {};
}
