// The purchase management window's list following writes made elsewhere, on a data file of many
// orders, side by side with the same write alone and with the whole list read again in place (as the
// list followed before).
//
//   bench_orderlist [--rows N] [--runs N] [--schema DIR]
//   bench_orderlist --make-file PATH --from FILE [--rows N]
//
// N purchases (100,000 by default) of 1,000 contacts are listed whole (the date condition off) and
// the list stands on a row in the middle. Each write is a plain statement whose commit the engine
// reports: a contact renamed (its orders' name column), an order's remark changed, an order deleted.
// Printed per write: the write and the list's following, the write alone, the write and the whole
// list read again; whether the list kept its place and was never read again whole. Also printed: the
// listing of every order. Run it with QT_QPA_PLATFORM=offscreen where there is no display.
//
// --make-file PATH --from FILE copies the data file FILE (one of many stamps, e.g. from
// bench_stamplist --make-file) to PATH, adds 1,000 contacts and N orders (100,000 by default) with
// their lines, purchases and sales alike, and one purchase of 100 lines, the holdings moved as the
// orders' save moves them, and stops: a file for trying the program by hand.
#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/core/messageservice.h"
#include "app/core/tablechanges.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/modcommondb.h"
#include "app/ui/listgrid.h"
#include "bench/benchclock.h"
#include "bench/benchsupport.h"
#include "bench/benchturns.h"
#include "classes/core/modclass.h"
#include "orders/frmorder.h"
#include "orders/orderlisttab.h"
#include "orders/orderviewpane.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kContacts = 1000;

QString orderNo(int i) {
    return QStringLiteral("DIDA-%1-%2").arg(20000101 + i / 9000).arg(i % 9000 + 1, 4, 10, QLatin1Char('0'));
}

void fillOrders(db::Connection& conn, int rows) {
    db::Transaction tx(conn);
    for (int c = 0; c < kContacts; ++c)
        conn.execute(QStringLiteral("INSERT INTO tContact (contact_id, contact_class_code, contact_name) "
                                    "VALUES (?,4,?)"),
                     {200001 + c, QStringLiteral("邮商%1").arg(c)});
    const QString insert = QStringLiteral(
        "INSERT INTO tOrder (order_class_code, contact_id, order_no, order_date, price_total, price_act, status, "
        "remark) VALUES (1010,?,?,?,?,?,'0110',?)");
    for (int i = 0; i < rows; ++i)
        conn.execute(insert, {200001 + i % kContacts, orderNo(i),
                              QStringLiteral("2020-%1-%2")
                                  .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                  .arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                              double(i % 500), double(i % 500), QStringLiteral("备注%1").arg(i % 300)});
    tx.commit();
}

// N orders with 1 to 5 lines each over the file's first stamps, every third a sale of fewer copies
// than the purchases before it bought, and one purchase of 100 lines; the contacts in class 2.
int makeFile(const QString& from, const QString& path, int rows) {
    QFile::remove(path);
    if (!QFile::copy(from, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
        return 1;
    }
    db::Connection& conn = modCommonDB::gConn();
    if (!modCommonDB::ConnectionOpen(conn, path, db::currentFormatPassword())) {
        std::fprintf(stderr, "cannot open the data file\n");
        return 2;
    }
    QElapsedTimer t;
    t.start();
    struct Stamp {
        qint64 id;
        QString code, name;
    };
    std::vector<Stamp> stamps;
    {
        const db::Recordset rs = conn.query(QStringLiteral(
            "SELECT stamp_id, stamp_code, substr(stamp_name,1,60) FROM tStamp ORDER BY stamp_id LIMIT 5000"));
        for (int r = 0; r < rs.rowCount(); ++r)
            stamps.push_back({rs.value(r, 0).toLongLong(), rs.value(r, 1).toString(), rs.value(r, 2).toString()});
    }
    if (stamps.size() < 200) {
        std::fprintf(stderr, "the file holds too few stamps\n");
        return 3;
    }
    const qint64 firstContact =
        conn.scalar(QStringLiteral("SELECT max(max(contact_id),200000)+1 FROM tContact")).toLongLong();
    std::vector<qint64> bought(stamps.size(), 0);
    db::Transaction tx(conn);
    for (int c = 0; c < kContacts; ++c)
        conn.execute(QStringLiteral("INSERT INTO tContact (contact_id, contact_class_code, contact_name, tel, remark) "
                                    "VALUES (?,2,?,?,?)"),
                     {firstContact + c, QStringLiteral("邮友%1").arg(c, 4, 10, QLatin1Char('0')),
                      QStringLiteral("0571-%1").arg(8800000 + c), QStringLiteral("联系人备注%1").arg(c % 50)});
    const QString header = QStringLiteral(
        "INSERT INTO tOrder (order_class_code, contact_id, order_no, order_date, price_total, price_act, status, "
        "remark, created_by, created_date_time) VALUES (?,?,?,?,?,?,'0110',?,'Quorvel',?)");
    const QString line = QStringLiteral(
        "INSERT INTO tOrderWare (order_no, stamp_id, stamp_code, stamp_name, unit_name, count_new, price_new, "
        "count_cancel, price_cancel, price_total) VALUES (?,?,?,?,'枚',?,?,0,0,?)");
    int lines = 0;
    const auto addOrder = [&](int i, bool sale, int lineCount) {
        const QString date = QStringLiteral("%1-%2-%3")
                                 .arg(2000 + i / 5000)
                                 .arg(i / 400 % 12 + 1, 2, 10, QLatin1Char('0'))
                                 .arg(i / 14 % 28 + 1, 2, 10, QLatin1Char('0'));
        const QString no =
            QStringLiteral("%1-%2-%3")
                .arg(sale ? QStringLiteral("XSXK") : QStringLiteral("DIDA"), QString(date).remove(QLatin1Char('-')))
                .arg(i % 9000 + 1, 4, 10, QLatin1Char('0'));
        double total = 0;
        std::vector<QVariantList> values;
        for (int l = 0; l < lineCount; ++l) {
            const size_t s = size_t(i * 7 + l * 13) % stamps.size();
            const qint64 count = sale ? (bought[s] > 0 ? 1 : 0) : 2;
            if (sale && count == 0) continue;
            bought[s] += sale ? -count : count;
            const double price = 1.5 + (i + l) % 40;
            values.push_back({no, stamps[s].id, stamps[s].code, stamps[s].name, count, price, price * count});
            total += price * count;
        }
        conn.execute(header, {sale ? 2010 : 1010, firstContact + i % kContacts, no, date, total, total,
                              QStringLiteral("备注%1").arg(i % 300), date + QStringLiteral(" 10:00:00")});
        for (const QVariantList& v : values)
            conn.execute(line, v);
        lines += int(values.size());
    };
    for (int i = 0; i < rows; ++i)
        addOrder(i, i % 3 == 2, 1 + i % 5);
    addOrder(rows, false, 100);
    for (size_t s = 0; s < stamps.size(); ++s)
        if (bought[s])
            conn.execute(QStringLiteral("UPDATE tStamp SET count_new=count_new+? WHERE stamp_id=?"),
                         {bought[s], stamps[s].id});
    tx.commit();
    conn.execute(QStringLiteral("ANALYZE"));
    modCommonDB::ConnectionClose(conn);
    std::printf("data file %s: %d orders (%d lines) of %d contacts added in %.0f ms\n", qPrintable(path), rows + 1,
                lines, kContacts, t.nsecsElapsed() / 1e6);
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchOptions options = readBenchOptions(100000, 5);
    const int rows = std::max(100, options.rows), runs = options.runs;
    const QString& schemaArg = options.schema;
    PrintedMessages messages;
    Msg::setService(&messages);
    {
        const QStringList args = QCoreApplication::arguments();
        const int at = int(args.indexOf(QLatin1String("--make-file"))),
                  from = int(args.indexOf(QLatin1String("--from")));
        if (at > 0 && at + 1 < args.size()) {
            if (from < 0 || from + 1 >= args.size()) {
                std::fprintf(stderr, "--make-file needs --from FILE\n");
                return 1;
            }
            return makeFile(args[from + 1], args[at + 1], rows);
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    QElapsedTimer t;
    t.start();
    if (!buildAndOpenDataFile(schemaArg, path)) return 2;
    db::Connection& conn = modCommonDB::gConn();
    fillOrders(conn, rows);
    conn.execute(QStringLiteral("ANALYZE"));
    std::printf("data file: %d purchases of %d contacts, built in %.0f ms\n", rows, kContacts, t.nsecsElapsed() / 1e6);

    gAppInfo().UserId = QStringLiteral("Quorvel");
    gAppInfo().OrderOrderByField = QStringLiteral("order_no");
    gAppInfo().OrderOrderBySort = 0;
    modXArrayDB::loadColumnSettings();
    modClass::loadClassArrays(conn);

    // 现款采购管理 opened as its menu item opens it, its first search (this month's purchases, none
    // of the file's) listed: what the window reads besides goes into both figures.
    const double openCpu = threadCpuMs();
    t.restart();
    frmOrder window(1010);
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    while (window.mixList->tdgList->isLoading())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf(
        "现款采购管理 opened, its first search listed (%d rows), in %.1f ms, %.1f ms CPU of the window's thread "
        "(load %s)\n",
        window.mixList->RecordCount(), t.nsecsElapsed() / 1e6, threadCpuMs() - openCpu, qPrintable(loadAverage()));
    window.mixNav->chkOrderDate->setChecked(false);
    window.mixNav->txtText->clear();
    // 搜索 lists every order in slices: its first rows at once, the rest with the window answering.
    const auto waitListed = [&] {
        QElapsedTimer guard;
        guard.start();
        while (window.mixList->tdgList->isLoading() && guard.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    Heartbeat heartbeat;
    TurnCpu turns;
    heartbeat.start();
    turns.start();
    t.restart();
    window.mixNav->cmdSearch_Click();
    const double firstRows = t.nsecsElapsed() / 1e6;
    waitListed();
    const double firstListing = t.nsecsElapsed() / 1e6;
    const double searchFrozen = heartbeat.stop(), searchTurn = turns.stop();
    std::printf("搜索 of every purchase: the 搜索 call returned with its first rows in %.1f ms; the whole list read in "
                "%.1f ms, the longest freeze %.1f ms, the longest turn %.1f ms CPU of the window's thread\n",
                firstRows, firstListing, searchFrozen, searchTurn);
    std::printf("every purchase listed (%d rows) in %.1f ms\n", window.mixList->RecordCount(), firstListing);

    AppEvents events;
    window.setAppEvents(&events);
    ListGrid* grid = window.mixList->tdgList;
    const int middle = grid->rowCount() / 2;
    grid->setCurrentRow(middle);
    grid->scrollTo(grid->model()->index(middle, 1));
    QApplication::processEvents();
    const int keyField = window.mixList->rows()->fieldIndex(QStringLiteral("order_no"));
    const QString standing = window.mixList->rows()->text(middle, keyField);
    const int scrolled = grid->verticalScrollBar()->value();

    int deleted = 0;
    const struct {
        const char* what;
        std::function<void(int run)> write;
    } writes[] = {
        {"a contact renamed",
         [&](int run) {
             conn.execute(QStringLiteral("UPDATE tContact SET contact_name=? WHERE contact_id=?"),
                          {QStringLiteral("改名%1").arg(run), 200001 + kContacts / 3});
         }},
        {"an order's remark changed",
         [&](int run) {
             conn.execute(QStringLiteral("UPDATE tOrder SET remark=? WHERE order_no=?"),
                          {QStringLiteral("改%1").arg(run), orderNo(rows / 7)});
         }},
        {"an order deleted",
         [&](int) { conn.execute(QStringLiteral("DELETE FROM tOrder WHERE order_no=?"), {orderNo(deleted++)}); }},
    };
    for (const auto& w : writes) {
        std::vector<double> followed, bare, whole;
        bool kept = true, notReread = true;
        for (int run = 0; run < runs; ++run) {
            const quint64 filled = window.mixList->rows()->fillStamp();
            conn.setChangeListener([&events](const TableChanges& c) { events.tablesWritten(c); });
            t.restart();
            w.write(run);
            QApplication::processEvents();
            followed.push_back(t.nsecsElapsed() / 1e6);
            notReread = notReread && window.mixList->rows()->fillStamp() == filled;
            kept = kept && grid->verticalScrollBar()->value() == scrolled &&
                   window.mixList->rows()->text(grid->currentRow(), keyField) == standing;
            conn.setChangeListener(nullptr);
            t.restart();
            w.write(run + 100);
            bare.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            w.write(run + 200);
            window.mixList->readAgainInPlace();
            waitListed();
            QApplication::processEvents();
            whole.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-26s write and follow %7.1f ms, the write alone %7.1f ms, the write and the whole list read "
                    "again %7.1f ms (medians of %d); place kept: %s; list read again whole: %s\n",
                    w.what, median(followed), median(bare), median(whole), runs, kept ? "yes" : "NO",
                    notReread ? "no" : "YES");
    }

    // The order window's own save: an order of 100 lines written as its save writes it (one
    // transaction, the engine's notices gathered while the window is open), then the list follows
    // what it wrote and stands on the saved order, as frmOrder does when its order window closes
    // saved. Timed from the window's close to the list answering, with the longest turn of the
    // window's thread; the list is never read again whole.
    std::vector<double> ownSave, ownTurn, ownFrozen;
    bool ownKept = true;
    const QVariant someStamp = conn.scalar(QStringLiteral("SELECT min(stamp_id) FROM tStamp"));
    for (int run = 0; run < runs; ++run) {
        const QString no = QStringLiteral("DIDA-20991231-%1").arg(run + 1, 4, 10, QLatin1Char('0'));
        TableChanges written;
        conn.setChangeListener([&written](const TableChanges& c) { written.merge(c); });
        {
            db::Transaction tx(conn);
            conn.execute(QStringLiteral("INSERT INTO tOrder (order_class_code, contact_id, order_no, order_date, "
                                        "price_total, price_act, status) VALUES (1010,200001,?,'2099-12-31',100,100,"
                                        "'0110')"),
                         {no});
            for (int line = 0; line < 100; ++line)
                conn.execute(QStringLiteral("INSERT INTO tOrderWare (order_no, stamp_id, stamp_code, stamp_name, "
                                            "count_new, price_new, price_total) VALUES (?,?,?,?,1,1,1)"),
                             {no, someStamp, QStringLiteral("S%1").arg(line), QStringLiteral("邮票%1").arg(line)});
            tx.commit();
        }
        conn.setChangeListener(nullptr);
        const quint64 filled = window.mixList->rows()->fillStamp();
        heartbeat.start();
        turns.start();
        t.restart();
        window.mixList->followOwnSave(no, written);
        QApplication::processEvents();
        ownSave.push_back(t.nsecsElapsed() / 1e6);
        ownFrozen.push_back(heartbeat.stop());
        ownTurn.push_back(turns.stop());
        const int row = grid->currentRow();
        ownKept = ownKept && window.mixList->rows()->fillStamp() == filled && row >= 0 &&
                  window.mixList->rows()->text(row, keyField) == no && window.mixItem->orderNo() == no;
    }
    const double ownMost = *std::max_element(ownTurn.begin(), ownTurn.end());
    std::printf("the order window's own save at %d orders listed (an order of 100 lines): to the list answering "
                "%.1f ms (median of %d), the longest turn %.1f ms CPU of the window's thread, the longest freeze "
                "%.1f ms; on the saved order, never read whole: %s\n",
                window.mixList->rows()->rowCount(), median(ownSave), runs, ownMost,
                *std::max_element(ownFrozen.begin(), ownFrozen.end()), ownKept ? "yes" : "NO");
    std::printf("goal at %d orders: the order window's own save, no turn over 100 ms, the list never read whole: %s "
                "(%.0f ms)\n",
                rows, ownMost <= 100 && ownKept ? "met" : "NOT met", ownMost);
    window.setAppEvents(nullptr);
    Msg::setService(nullptr);
    return 0;
}
