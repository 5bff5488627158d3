// The stamp window's list through its real navigator and list pane, against a bare loop over the
// engine's C API running the same list query, side by side.
//
//   bench_stamplist [--rows N] [--runs N] [--schema DIR] [--cache-kib N]
//
// A data file is built from the schema scripts with N generated stamps (100,000 by default) in
// 100 classes of their own, each with its price row in the current quotation set. The stamp window
// is opened as the program opens it; each workload is started the way the user starts it (a click
// on the all-stamps node, a click on a class of about 1,000 stamps, a keyword search from the
// search face) and timed twice: until the list pane's work is done (list query, totals, binding
// the grid, loading the first stamp into the item pane, tool states) and until the list's first
// rows are painted (adding the repaint of the whole window, a fixed cost of some milliseconds
// whatever the list). The 1.5x goal compares the list pane's work with the bare loop; the 300 ms
// goal is for the painted list of all stamps. The bare loop prepares, binds and steps the navigator's list
// query for the same choice and turns every cell into a QVariant, as any caller needs its values; for
// reference it also times the statistics query, which the pane does not run again since it adds the totals up
// from the listed rows. --cache-kib sets the engine's page cache of the connection (the program
// uses 64 MB) to show what another size would give. Run it with
// QT_QPA_PLATFORM=offscreen where there is no display.
#include "app/core/clsappinfo.h"
#include "app/core/messageservice.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "bench/benchsupport.h"
#include "classes/modclass.h"
#include "classes/navtrees.h"
#include "stamps/frmstamp.h"
#include "stamps/modquotation.h"
#include "stamps/stampitemtab.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, e);
    }
};

bool waitForPaint(const PaintCounter& counter, int before) {
    QElapsedTimer guard;
    guard.start();
    while (counter.paints == before && guard.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return counter.paints > before;
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    default: {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// Every cell of the query as a QVariant, added into a checksum so nothing is left unread.
int bareQuery(sqlite3* db, const SqlText& q, double& checksum) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = q.text.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        return -1;
    }
    for (int i = 0; i < q.params.size(); ++i)
        bindValue(stmt, i + 1, q.params[i]);
    const int cols = sqlite3_column_count(stmt);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            QVariant v;
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                v = qlonglong(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                v = sqlite3_column_double(stmt, c);
                break;
            case SQLITE_TEXT:
                v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                      sqlite3_column_bytes(stmt, c));
                break;
            default:
                break;
            }
            checksum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toDouble();
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Workload {
    const char* name;
    std::function<void()> reset; // untimed: puts the navigator on a choice that lists nothing
    std::function<void()> start; // the user's action
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 100000, runs = 5, cacheKib = 0;
    QString schemaArg;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) rows = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) schemaArg = args[i + 1];
        if (args[i] == QLatin1String("--cache-kib")) cacheKib = std::max(0, args[i + 1].toInt());
    }
    PrintedMessages messages;
    Msg::setService(&messages);

    const QString schemaDir = findSchemaDir(schemaArg);
    if (schemaDir.isEmpty()) {
        std::fprintf(stderr, "no schema scripts found; give --schema DIR\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    QElapsedTimer t;
    t.start();
    try {
        db::buildDataFile(path, readScripts(schemaDir), QStringLiteral("bench-admin-pw"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot build the data file: %s\n", e.what());
        return 2;
    }
    db::Connection& conn = modCommonDB::gConn();
    if (!modCommonDB::ConnectionOpen(conn, path, db::currentFormatPassword())) {
        std::fprintf(stderr, "cannot open the data file\n");
        return 2;
    }
    modQuotation::getCurrQuotation();
    fillStamps(conn, rows, gCurrQuotationId.toLongLong());
    conn.execute(QStringLiteral("ANALYZE"));
    const qint64 total = conn.scalar(QStringLiteral("SELECT count(*) FROM vStamp WHERE quotation_id=?"),
                                     {gCurrQuotationId.toLongLong()})
                             .toLongLong();
    std::printf("data file: %lld stamps with prices in the current set, built in %.0f ms\n", total,
                t.nsecsElapsed() / 1e6);

    if (cacheKib > 0) conn.execute(QStringLiteral("PRAGMA cache_size=-%1").arg(cacheKib));
    const QString cache = conn.query(QStringLiteral("PRAGMA cache_size")).text(0, 0);
    const QString pageSize = conn.query(QStringLiteral("PRAGMA page_size")).text(0, 0);
    std::printf("page size %s bytes, page cache %s (negative: KiB)\n", qPrintable(pageSize),
                qPrintable(cache));

    gAppInfo().UserId = QStringLiteral("Quorvel");
    modXArrayDB::loadColumnSettings();
    modClass::loadClassArrays();

    frmStamp window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    StampNavigator* nav = window.mixNav;
    PaintCounter counter;
    window.mixList->tdgList->viewport()->installEventFilter(&counter);

    auto clickNode = [nav](const QString& key) {
        nav->setCurrTab(0);
        nav->treClass->setCurrentItem(navTree::find(nav->treClass, key));
    };
    const QString classKey = QStringLiteral("G_%1").arg(kFirstClass + kClasses / 2);
    const std::vector<Workload> workloads = {
        {"all stamps", [&] { clickNode(QStringLiteral("T_0")); },
         [&] { clickNode(QStringLiteral("A_all")); }},
        {"one class", [&] { clickNode(QStringLiteral("T_0")); }, [&] { clickNode(classKey); }},
        {"keyword search", [&] { clickNode(QStringLiteral("T_0")); },
         [&] {
             nav->setCurrTab(2);
             nav->treSearchRange->setCurrentItem(navTree::find(nav->treSearchRange, QStringLiteral("G_0")));
             nav->chkText->setChecked(true);
             nav->txtText->setText(QStringLiteral("99"));
             nav->cmdSearch->click();
         }},
    };

    std::printf("median of %d runs, platform %s\n", runs, qPrintable(QApplication::platformName()));
    std::printf("%-16s %8s %16s %16s %16s %8s %16s\n", "", "rows", "list pane", "painted", "bare loop",
                "ratio", "(totals query)");
    bool allWithin = true;
    double allStampsPane = 0;
    for (const Workload& w : workloads) {
        std::vector<double> pane, painted, bare, bareSum;
        int listed = 0;
        for (int run = 0; run < runs; ++run) {
            w.reset();
            QApplication::processEvents();
            const int before = counter.paints;
            t.restart();
            w.start();
            pane.push_back(t.nsecsElapsed() / 1e6);
            waitForPaint(counter, before);
            painted.push_back(t.nsecsElapsed() / 1e6);
            listed = window.mixList->RecordCount();

            // The navigator's queries for this choice.
            const SqlText sum = nav->QuerySqlSum();
            const SqlText list = nav->QuerySql();
            double checksum = 0;
            t.restart();
            bareQuery(conn.handle(), sum, checksum);
            const double sumTime = t.nsecsElapsed() / 1e6;
            t.restart();
            const int bareRows = bareQuery(conn.handle(), list, checksum);
            const double listTime = t.nsecsElapsed() / 1e6;
            bare.push_back(listTime);
            bareSum.push_back(sumTime);
            if (bareRows != listed)
                std::fprintf(stderr, "row counts differ: %d against %d\n", listed, bareRows);
        }
        const double p = median(pane), b = median(bare);
        const double ratio = b > 0 ? p / b : 0;
        allWithin = allWithin && ratio <= 1.5;
        if (QLatin1String(w.name) == QLatin1String("all stamps")) allStampsPane = median(painted);
        std::printf("%-16s %8d %13.1f ms %13.1f ms %13.1f ms %8.2f %13.1f ms\n", w.name, listed, p,
                    median(painted), b, ratio, median(bareSum));
    }
    std::printf(
        "goal: list pane within 1.5x of the bare loop: %s; all stamps painted under 300 ms: %s (%.1f ms)\n",
        allWithin ? "met" : "NOT met", allStampsPane < 300 ? "met" : "NOT met", allStampsPane);
    Msg::setService(nullptr);
    return 0;
}
