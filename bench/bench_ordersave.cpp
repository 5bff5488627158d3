// The order save and the order window's type-ahead list on a data file of many stamps.
//
//   bench_ordersave [--stamps 100000] [--lines 100] [--runs 7] [--schema DIR]   (--rows N = --stamps N)
//
// Save: a new purchase of `lines` lines of different stamps through the real save code (holdings
// checked and moved, lines inserted, header written, one transaction), against the same statements
// prepared once and run in a bare engine loop in one transaction. Goal: within 1.5x.
// The order window: opened (shown and painted), its stamps read in steps while it is open, the
// heap it holds per stamp then, and the type-ahead list filtered per keystroke over every stamp
// (list model and drop-down included), each word typed key by key into the empty box and every key
// timed, the first too; and each word's first key typed as soon as the window is painted, before
// its stamps are read, with the longest freeze until they are. Goals: open under 300 ms, never frozen over 100 ms from
// opening until the stamps are read, every key under 30 ms, at most 0.15 KB per stamp in the list the window holds (the
// heap of the whole window, which has a fixed part besides, is printed beside it). Run without --stamps, it runs itself
// for 100,000 and 300,000 stamps and prints both sizes' verdicts. Wall and CPU time are printed side by side, with the
// machine's load.
#include "app/core/clsappinfo.h"
#include "app/db/modcommondb.h"
#include "bench/benchclock.h"
#include "bench/benchsupport.h"
#include "orders/core/orderitemdata.h"
#include "orders/core/stampchoices.h"
#include "orders/frmorderitem.h"
#include "stamps/core/modquotation.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

bool ok(sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    std::fprintf(stderr, "%s failed: %s\n", what, sqlite3_errmsg(db));
    return false;
}

// Bytes the heap has handed out and not had back.
double heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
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
    good =
        good && ok(db,
                   sqlite3_prepare_v2(db, "SELECT stamp_code, count_new, count_cancel FROM tStamp WHERE stamp_id = ?",
                                      -1, &read, nullptr),
                   "prepare");
    good = good && ok(db,
                      sqlite3_prepare_v2(db,
                                         "UPDATE tStamp SET count_new = count_new + ?, count_cancel = "
                                         "count_cancel + ? WHERE stamp_id = ?",
                                         -1, &move, nullptr),
                      "prepare");
    good = good && ok(db,
                      sqlite3_prepare_v2(db,
                                         "INSERT INTO tOrderWare (order_no, stamp_id, stamp_code, stamp_name, "
                                         "unit_name, count_new, price_new, count_cancel, price_cancel, "
                                         "price_total, remark) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                                         -1, &line, nullptr),
                      "prepare");
    good = good && ok(db,
                      sqlite3_prepare_v2(db,
                                         "UPDATE tOrder SET contact_id = ?, price_total = ?, price_act = ?, "
                                         "remark = ?, status = ?, created_by = ?, created_date_time = ? "
                                         "WHERE order_no = ? AND status = ?",
                                         -1, &head, nullptr),
                      "prepare");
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
    if (!args.contains(QLatin1String("--stamps")) && !args.contains(QLatin1String("--rows")))
        return runForSizes(QStringLiteral("--stamps"), {100000, 300000});
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") || args[i] == QLatin1String("--stamps"))
            rows = std::max(1000, args[i + 1].toInt());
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
    modQuotation::getCurrQuotation(modCommonDB::gConn());
    QElapsedTimer t;
    t.start();
    fillStamps(conn, rows, currentQuotation().id());
    std::printf("data file: %d generated stamps, built in %.0f ms\n", rows, t.nsecsElapsed() / 1e6);

    // --- Save -------------------------------------------------------------------------------------
    std::vector<double> real, bare;
    bool same = true;
    for (int run = 0; run < runs; ++run) {
        const std::vector<qint64> stamps = stampsOf(2 * run, lines, rows);
        const std::vector<qint64> bareStamps = stampsOf(2 * run + 1, lines, rows);
        OrderItemData order(domain::kOrderPurchase);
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

        OrderItemData placeholder(domain::kOrderPurchase);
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
    std::printf("goal at %d stamps: save within 1.5x of the bare loop: %s (%.2f)\n", rows,
                ratio <= 1.5 ? "met" : "NOT met", ratio);

    // --- The open stamp list after a save ---------------------------------------------------------
    {
        const QString list = QStringLiteral("SELECT * FROM vStamp WHERE quotation_id = ? ORDER BY stamp_code");
        const QVariantList current{currentQuotation().id()};
        db::Recordset rs = conn.query(list, current);
        QStringList columns;
        for (int c = 0; c < rs.columnCount(); ++c)
            columns << QLatin1Char('"') + rs.columnName(c) + QLatin1Char('"');
        const QString one = QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                            QStringLiteral(" FROM vStamp WHERE quotation_id = ? AND stamp_id = ?");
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

    // --- Type-ahead: the list alone ----------------------------------------------------------------
    const QStringList keys = {QStringLiteral("J"),     QStringLiteral("J1"),         QStringLiteral("J12"),
                              QStringLiteral("J123-"), QStringLiteral("纪"),         QStringLiteral("纪念邮票第99"),
                              QStringLiteral("issue"), QStringLiteral("ISSUE 4242"), QStringLiteral("zz%_'")};
    std::printf("\ntype-ahead over %d stamps (load %s)\n", rows, qPrintable(loadAverage()));
    std::vector<double> core;
    {
        StampChoices choices;
        WallCpuTimer clock;
        choices.load(conn);
        std::printf("%-36s %8.1f ms wall %8.1f ms CPU\n", "the list read at once", clock.wallMs(), clock.cpuMs());
        std::printf("%-36s %8.3f KB a stamp\n", "the list's own bytes", choices.heldBytes() / 1024.0 / choices.size());
        bool same = true;
        for (const QString& k : keys) {
            clock.restart();
            const std::vector<int> hits = choices.filter(k);
            core.push_back(clock.wallMs());
            // The same search as a plain loop over the texts, folding case on each row: the
            // answer must agree.
            std::vector<int> plain;
            for (int r = 0; r < choices.size(); ++r) {
                const StampRef s = choices.at(r);
                if (s.stampCode.contains(k, Qt::CaseInsensitive) || s.stampName.contains(k, Qt::CaseInsensitive))
                    plain.push_back(r);
            }
            if (plain != hits) {
                std::fprintf(stderr, "hits differ for %s: %zu against %zu\n", qPrintable(k), hits.size(), plain.size());
                same = false;
            }
        }
        std::printf("%-36s %s\n", "hits as a plain contains loop finds", same ? "yes" : "NO");
    }

    // --- The order window ---------------------------------------------------------------------------
    // Opened, painted, and left to read its stamps while the event loop's longest pause is noted;
    // then each word typed into the empty stamp box key by key, as a user types (an input method
    // hands Chinese over as text), each key timed from its press until the window has handled it
    // and painted the drop-down.
    std::vector<double> openWall, openCpu, readWall, readCpu, listPerStamp, allPerStamp, openFrozen;
    std::vector<std::vector<double>> firstKey(size_t(keys.size())), worstKey(size_t(keys.size()));
    const int windowRuns = std::max(3, std::min(runs, 5));
    Heartbeat heartbeat;
    auto openAndPaint = [](frmOrderItem& w) {
        PaintCounter painted;
        w.installEventFilter(&painted);
        w.Init(domain::kOrderPurchase, ActionMode::New, QString());
        w.show();
        if (!waitForPaint(painted, 0)) std::fprintf(stderr, "the order window never painted\n");
        w.removeEventFilter(&painted);
    };
    for (int run = 0; run < windowRuns; ++run) {
        const double heapBefore = heapInUse();
        WallCpuTimer clock;
        frmOrderItem w;
        openAndPaint(w);
        openWall.push_back(clock.wallMs());
        openCpu.push_back(clock.cpuMs());
        // The opening up to the first paint is one wait, timed above; the reading after it is timed
        // by the event loop's turns.
        heartbeat.start();
        clock.restart();
        QElapsedTimer guard;
        guard.start();
        while (!w.stampChoices().isComplete() && guard.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        readWall.push_back(clock.wallMs());
        readCpu.push_back(clock.cpuMs());
        openFrozen.push_back(heartbeat.stop());
        const double stamps = w.stampChoices().size();
        listPerStamp.push_back(w.stampChoices().heldBytes() / 1024.0 / stamps);
        allPerStamp.push_back((heapInUse() - heapBefore) / 1024.0 / stamps);
        QLineEdit* box = w.txtWareName;
        box->setFocus();
        for (int i = 0; i < keys.size(); ++i) {
            box->clear();
            QApplication::processEvents();
            double worst = 0;
            for (int k = 0; k < keys[i].size(); ++k) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(keys[i][k]));
                clock.restart();
                QApplication::sendEvent(box, &press);
                QApplication::processEvents();
                const double ms = clock.wallMs();
                if (k == 0) firstKey[size_t(i)].push_back(ms);
                worst = std::max(worst, ms);
            }
            worstKey[size_t(i)].push_back(worst);
        }
        w.abMain_ToolClick(QStringLiteral("miItemCancel"));
    }
    // Each word's first key typed as soon as the window is painted, before its stamps are read (one
    // opening a word): the key timed as above, then the longest freeze from the paint until the
    // stamps are read, and whether the list then holds every hit without another key (the drop-down
    // is told of the first 200 hits at once).
    std::vector<double> earlyKey, earlyFrozen, earlyReadAtKey;
    bool earlyComplete = true;
    for (const QString& word : keys) {
        frmOrderItem w;
        openAndPaint(w);
        heartbeat.start();
        QLineEdit* box = w.txtWareName;
        box->setFocus();
        earlyReadAtKey.push_back(w.stampChoices().size());
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(word[0]));
        WallCpuTimer key;
        QApplication::sendEvent(box, &press);
        QApplication::processEvents();
        earlyKey.push_back(key.wallMs());
        QElapsedTimer guard;
        guard.start();
        while (!w.stampChoices().isComplete() && guard.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        earlyFrozen.push_back(heartbeat.stop());
        earlyReadAtKey.back() = 100.0 * earlyReadAtKey.back() / std::max(1, w.stampChoices().size());
        const size_t hits = w.stampChoices().filter(QString(word[0])).size();
        earlyComplete = earlyComplete && w.stampListRows() == int(std::min<size_t>(hits, 200)) &&
                        w.isStampListVisible() == (hits > 0);
        w.abMain_ToolClick(QStringLiteral("miItemCancel"));
    }
    const double earlyWorstKey = *std::max_element(earlyKey.begin(), earlyKey.end());
    const double earlyWorstFrozen = *std::max_element(earlyFrozen.begin(), earlyFrozen.end());
    std::vector<double> firstMedians, worstMedians;
    for (size_t i = 0; i < size_t(keys.size()); ++i) {
        firstMedians.push_back(median(firstKey[i]));
        worstMedians.push_back(median(worstKey[i]));
    }
    const double worstWindow = *std::max_element(worstMedians.begin(), worstMedians.end());
    const double worstFirst = *std::max_element(firstMedians.begin(), firstMedians.end());
    const double frozen = *std::max_element(openFrozen.begin(), openFrozen.end());
    const double open = median(openWall), held = median(listPerStamp);
    std::printf("\nthe order window over %d stamps, median of %d openings (load %s)\n", rows, windowRuns,
                qPrintable(loadAverage()));
    std::printf("%-36s %8.1f ms wall %8.1f ms CPU\n", "opened: shown and painted", open, median(openCpu));
    std::printf("%-36s %8.1f ms wall %8.1f ms CPU\n", "its stamps read in steps after that", median(readWall),
                median(readCpu));
    std::printf("%-36s %8.1f ms (the worst opening)\n", "longest freeze while they are read", frozen);
    std::printf("%-36s %8.3f KB a stamp\n", "its stamp list then holds", held);
    std::printf("%-36s %8.3f KB a stamp   (its fixed part, ~2 MB, included)\n", "heap the whole window then holds",
                median(allPerStamp));
    std::printf("typed key by key into the empty box (median of the openings)\n");
    for (int i = 0; i < keys.size(); ++i)
        std::printf("  %-16s list alone %6.2f ms   window: first key %6.2f ms, slowest key %6.2f ms\n",
                    qPrintable(keys[i]), core[size_t(i)], firstMedians[size_t(i)], worstMedians[size_t(i)]);
    std::printf("the first key typed as the window is painted, before its stamps are read (an opening each)\n");
    for (int i = 0; i < keys.size(); ++i)
        std::printf("  %-16s key %6.2f ms   stamps read at the key %5.1f %%   longest freeze until read %6.1f ms\n",
                    qPrintable(QString(keys[i][0])), earlyKey[size_t(i)], earlyReadAtKey[size_t(i)],
                    earlyFrozen[size_t(i)]);
    std::printf("%-36s %s\n", "every hit listed once read, no key", earlyComplete ? "yes" : "NO");
    std::printf("goal at %d stamps: the window opens under 300 ms: %s (%.0f ms)\n", rows,
                open < 300 ? "met" : "NOT met", open);
    std::printf(
        "goal at %d stamps: never frozen over 100 ms from opening until its stamps are read: %s (opening %.0f ms, "
        "then at most %.0f ms; with a key typed at once %.0f ms)\n",
        rows, std::max({open, frozen, earlyWorstFrozen}) <= 100 ? "met" : "NOT met", open, frozen, earlyWorstFrozen);
    std::printf("goal at %d stamps: every key under 30 ms, the first too: %s (first keys at worst %.1f ms, any key "
                "%.1f ms, a key typed at once %.1f ms%s)\n",
                rows, std::max(worstWindow, earlyWorstKey) < 30 && earlyComplete ? "met" : "NOT met", worstFirst,
                worstWindow, earlyWorstKey, earlyComplete ? "" : ", its list incomplete");
    std::printf("goal at %d stamps: at most 0.15 KB a stamp: %s (%.3f KB)\n", rows, held <= 0.15 ? "met" : "NOT met",
                held);
    modCommonDB::ConnectionClose(conn);
    return 0;
}
