// The order save and the order window's type-ahead list on a data file of many stamps.
//
//   bench_ordersave [--rows 100000] [--lines 100] [--runs 7] [--schema DIR]
//
// Save: a new purchase of `lines` lines of different stamps through the real save code (holdings
// checked and moved, lines inserted, header written, one transaction), against the same statements
// prepared once and run in a bare engine loop in one transaction. Goal: within 1.5x.
// Type-ahead: the stamp list filtered per keystroke over every stamp, in the core and in the
// window (list model and drop-down included). Goal: under 30 ms a keystroke.
#include "app/core/clsappinfo.h"
#include "bench/benchsupport.h"
#include "orders/frmorderitem.h"
#include "orders/orderitemdata.h"
#include "orders/stampchoices.h"
#include "stamps/modquotation.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool ok(sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    std::fprintf(stderr, "%s failed: %s\n", what, sqlite3_errmsg(db));
    return false;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The stamps of one order: spread over the file, and different for every order, so that each
// save finds its stamps' pages as cold as the other's.
std::vector<qint64> stampsOf(int order, int lines, int rows) {
    std::vector<qint64> ids;
    for (int k = 0; k < lines; ++k)
        ids.push_back(200001 + (qint64(order) * 12347 + qint64(k) * 991) % rows);
    return ids;
}

// What the save runs for a new order, with the statements prepared once.
bool bareSave(sqlite3* db, const QByteArray& orderNo, const std::vector<qint64>& stamps) {
    bool good = ok(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
    sqlite3_stmt *read = nullptr, *move = nullptr, *line = nullptr, *head = nullptr;
    good = good && ok(db, sqlite3_prepare_v2(db, "SELECT stamp_code, count_new, count_cancel FROM tStamp WHERE stamp_id = ?",
                                             -1, &read, nullptr), "prepare");
    good = good && ok(db, sqlite3_prepare_v2(db, "UPDATE tStamp SET count_new = count_new + ?, count_cancel = "
                                                 "count_cancel + ? WHERE stamp_id = ?", -1, &move, nullptr), "prepare");
    good = good && ok(db, sqlite3_prepare_v2(db, "INSERT INTO tOrderWare (order_no, stamp_id, stamp_code, stamp_name, "
                                                 "unit_name, count_new, price_new, count_cancel, price_cancel, "
                                                 "price_total, remark) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                                             -1, &line, nullptr), "prepare");
    good = good && ok(db, sqlite3_prepare_v2(db, "UPDATE tOrder SET contact_id = ?, price_total = ?, price_act = ?, "
                                                 "remark = ?, status = ?, created_by = ?, created_date_time = ? "
                                                 "WHERE order_no = ? AND status = ?", -1, &head, nullptr), "prepare");
    for (qint64 id : stamps) {
        if (!good) break;
        sqlite3_bind_int64(read, 1, id);
        good = sqlite3_step(read) == SQLITE_ROW;
        sqlite3_reset(read);
    }
    for (qint64 id : stamps) {
        if (!good) break;
        sqlite3_bind_int64(move, 1, 2);
        sqlite3_bind_int64(move, 2, 1);
        sqlite3_bind_int64(move, 3, id);
        good = ok(db, sqlite3_step(move), "update stamp") && sqlite3_changes(db) == 1;
        sqlite3_reset(move);
    }
    for (qint64 id : stamps) {
        if (!good) break;
        sqlite3_bind_text(line, 1, orderNo.constData(), orderNo.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(line, 2, id);
        sqlite3_bind_text(line, 3, "J1-1", -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 4, "纪念邮票", -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 5, "枚", -1, SQLITE_STATIC);
        sqlite3_bind_int64(line, 6, 2);
        sqlite3_bind_double(line, 7, 1.5);
        sqlite3_bind_int64(line, 8, 1);
        sqlite3_bind_double(line, 9, 0.5);
        sqlite3_bind_double(line, 10, 3.5);
        sqlite3_bind_text(line, 11, "", -1, SQLITE_STATIC);
        good = ok(db, sqlite3_step(line), "insert line");
        sqlite3_reset(line);
    }
    if (good) {
        sqlite3_bind_int64(head, 1, 1);
        sqlite3_bind_double(head, 2, 350);
        sqlite3_bind_double(head, 3, 350);
        sqlite3_bind_text(head, 4, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(head, 5, "0110", -1, SQLITE_STATIC);
        sqlite3_bind_text(head, 6, "Quorvel", -1, SQLITE_STATIC);
        sqlite3_bind_text(head, 7, "2026-01-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(head, 8, orderNo.constData(), orderNo.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(head, 9, "0101", -1, SQLITE_STATIC);
        good = ok(db, sqlite3_step(head), "update header") && sqlite3_changes(db) == 1;
    }
    for (sqlite3_stmt* s : {read, move, line, head})
        sqlite3_finalize(s);
    return ok(db, sqlite3_exec(db, good ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr), "end") && good;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 100000, lines = 100, runs = 7;
    QString schemaArg;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) rows = std::max(1000, args[i + 1].toInt());
        if (args[i] == QLatin1String("--lines")) lines = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) schemaArg = args[i + 1];
    }
    PrintedMessages messages;
    Msg::setService(&messages);
    QTemporaryDir dir;
    if (!buildAndOpenDataFile(schemaArg, dir.filePath(QStringLiteral("Quorvel.zid")))) return 2;
    db::Connection& conn = modCommonDB::gConn();
    gAppInfo().UserId = QStringLiteral("Quorvel");
    modQuotation::getCurrQuotation();
    QElapsedTimer t;
    t.start();
    fillStamps(conn, rows, gCurrQuotationId.toLongLong());
    std::printf("data file: %d generated stamps, built in %.0f ms\n", rows, t.nsecsElapsed() / 1e6);

    // --- Save -------------------------------------------------------------------------------------
    std::vector<double> real, bare;
    bool same = true;
    for (int run = 0; run < runs; ++run) {
        const std::vector<qint64> stamps = stampsOf(2 * run, lines, rows);
        const std::vector<qint64> bareStamps = stampsOf(2 * run + 1, lines, rows);
        OrderItemData order(modOrder::kPurchase);
        order.startNew(conn, QStringLiteral("2026-01-01"));
        order.setContact(1, QStringLiteral("集邮门市部"));
        for (qint64 id : stamps) {
            OrderLine l;
            l.stampId = id;
            l.stampCode = QStringLiteral("J1-1");
            l.stampName = QStringLiteral("纪念邮票");
            l.unitName = QStringLiteral("枚");
            l.countNew = 2;
            l.priceNew = 1.5;
            l.countCancel = 1;
            l.priceCancel = 0.5;
            order.addLine(l);
        }
        const qint64 before = conn.scalar(QStringLiteral("SELECT sum(count_new) FROM tStamp")).toLongLong();
        t.restart();
        const OrderCheck saved = order.save(conn, QStringLiteral("Quorvel"));
        real.push_back(t.nsecsElapsed() / 1e6);
        if (!saved.ok) {
            std::fprintf(stderr, "save refused: %s\n", qPrintable(saved.message));
            return 1;
        }
        const qint64 after = conn.scalar(QStringLiteral("SELECT sum(count_new) FROM tStamp")).toLongLong();
        same = same && after - before == 2 * lines;

        OrderItemData placeholder(modOrder::kPurchase);
        placeholder.startNew(conn, QStringLiteral("2026-01-02"));
        t.restart();
        if (!bareSave(conn.handle(), placeholder.orderNo().toUtf8(), bareStamps)) return 1;
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    const double ratio = median(real) / std::max(0.001, median(bare));
    std::printf("\nsave of a new %d-line purchase, median of %d runs\n", lines, runs);
    std::printf("%-34s %10.2f ms\n", "OrderItemData::save", median(real));
    std::printf("%-34s %10.2f ms\n", "same statements, bare engine loop", median(bare));
    std::printf("%-34s %10.2f\n", "ratio", ratio);
    std::printf("holdings moved exactly by the lines: %s\n", same ? "yes" : "NO");
    std::printf("goal: save within 1.5x of the bare loop: %s\n", ratio <= 1.5 ? "met" : "NOT met");

    // --- The open stamp list after a save ---------------------------------------------------------
    {
        const QString list = QStringLiteral("SELECT * FROM vStamp WHERE quotation_id = ? ORDER BY stamp_code");
        const QVariantList current{gCurrQuotationId.toLongLong()};
        db::Recordset rs = conn.query(list, current);
        QStringList columns;
        for (int c = 0; c < rs.columnCount(); ++c)
            columns << QLatin1Char('"') + rs.columnName(c) + QLatin1Char('"');
        const QString one = QStringLiteral("SELECT ") + columns.join(QLatin1Char(','))
                            + QStringLiteral(" FROM vStamp WHERE quotation_id = ? AND stamp_id = ?");
        QVariantList keys;
        for (qint64 id : stampsOf(99, lines, rows))
            keys << id;
        std::vector<double> reread, relist;
        for (int run = 0; run < 3; ++run) {
            t.restart();
            rs.rereadRows(QStringLiteral("stamp_id"), keys, one, current);
            reread.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            rs.requery();
            relist.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("\nthe stamp list of all %d stamps after a save of %d stamps\n", rs.rowCount(), lines);
        std::printf("%-34s %10.1f ms\n", "changed rows read again", median(reread));
        std::printf("%-34s %10.1f ms\n", "baseline: the whole list again", median(relist));
    }

    // --- Type-ahead -------------------------------------------------------------------------------
    StampChoices choices;
    t.restart();
    choices.load(conn);
    const double loadMs = t.nsecsElapsed() / 1e6;
    const QStringList keys = {QStringLiteral("J"),     QStringLiteral("J1"),   QStringLiteral("J12"),
                              QStringLiteral("J123-"), QStringLiteral("纪"),   QStringLiteral("纪念邮票第99"),
                              QStringLiteral("issue"), QStringLiteral("ISSUE 4242"), QStringLiteral("zz%_'")};
    std::vector<double> core, plain, window;
    for (const QString& k : keys) {
        t.restart();
        const size_t hits = choices.filter(k).size();
        core.push_back(t.nsecsElapsed() / 1e6);
        // Baseline: the same search as a plain loop over the texts, folding case on each row.
        t.restart();
        size_t plainHits = 0;
        for (int r = 0; r < choices.size(); ++r)
            if (choices.at(r).stampCode.contains(k, Qt::CaseInsensitive)
                || choices.at(r).stampName.contains(k, Qt::CaseInsensitive))
                ++plainHits;
        plain.push_back(t.nsecsElapsed() / 1e6);
        if (plainHits != hits) std::fprintf(stderr, "hits differ for %s: %zu against %zu\n", qPrintable(k), hits, plainHits);
    }
    {
        frmOrderItem w;
        w.Init(modOrder::kPurchase, ActionMode::New, QString());
        w.show();
        QApplication::processEvents();
        for (const QString& k : keys) {
            w.txtWareName->setText(k);
            t.restart();
            w.filterStampList();
            QApplication::processEvents();
            window.push_back(t.nsecsElapsed() / 1e6);
        }
        w.abMain_ToolClick(QStringLiteral("miItemCancel"));
    }
    const double worstCore = *std::max_element(core.begin(), core.end());
    const double worstWindow = *std::max_element(window.begin(), window.end());
    std::printf("\ntype-ahead over %d stamps, per keystroke (%lld texts)\n", choices.size(), qint64(keys.size()));
    std::printf("%-34s %10.1f ms\n", "stamp list read once", loadMs);
    std::printf("%-34s %10.2f ms median, %.2f ms worst\n", "StampChoices::filter", median(core), worstCore);
    std::printf("%-34s %10.2f ms median\n", "baseline: plain contains loop", median(plain));
    std::printf("%-34s %10.2f ms median, %.2f ms worst\n", "window (filter, list, drop-down)", median(window), worstWindow);
    for (int i = 0; i < keys.size(); ++i)
        std::printf("  %-16s core %6.2f ms   window %6.2f ms\n", qPrintable(keys[i]), core[size_t(i)], window[size_t(i)]);
    std::printf("goal: a keystroke under 30 ms: %s\n", worstWindow < 30 ? "met" : "NOT met");
    modCommonDB::ConnectionClose(conn);
    return 0;
}
