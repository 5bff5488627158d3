// The contact window's list through its real navigator and list pane, against a bare loop over
// the engine's C API running the same list query, side by side.
//
//   bench_contactlist [--rows N] [--runs N] [--schema DIR] [--follow-only]
//
// A data file is built from the schema scripts with N generated contacts (100,000 by default) in
// 100 classes of their own. The contact window is opened as the program opens it; each workload is
// started the way the user starts it (a click on the all-contacts node, a click on a class of
// about 1,000 contacts, a keyword search from the search face) and timed twice: until the list
// pane's work is done (list query, binding the grid, loading the first contact with its orders into
// the item pane, tool states) and until the list's first rows are painted. The 1.5x goal compares
// the whole list (every row read into the grid, which a long list does on the event loop after
// its first screen) with the bare loop; the 300 ms goal is for the first rows of all contacts painted. The bare loop
// prepares, binds and steps the navigator's list query for the same choice and turns every cell into a QVariant, as any
// caller needs its values. Run it with QT_QPA_PLATFORM=offscreen where there is no display.
//
// Then, with every contact listed and the list standing on a row in the middle, a contact renamed
// in another window (a plain statement; the engine's notice of the commit reaches the list): how
// long the write and the list's following take, beside the write alone and beside the list read
// again whole in place, as it was followed before; whether the list kept its place and was not read
// again whole. --follow-only measures that alone.
#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/core/messageservice.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/listgrid.h"
#include "bench/benchsupport.h"
#include "classes/core/modclass.h"
#include "classes/navtrees.h"
#include "contacts/frmcontact.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Contacts of their own classes (the classes follow the shipped top classes), a third of the
// birthdays kept as a year, a third as a month, a third as a full date.
void fillContacts(db::Connection& conn, int rows) {
    db::Transaction tx(conn);
    const QString insertClass = QStringLiteral("INSERT INTO tContactClass (class_code, class_name, parent_class_code, "
                                               "has_children, class_level, important) VALUES (?,?,0,0,1,?)");
    for (int k = 0; k < kClasses; ++k)
        conn.execute(insertClass, {kFirstClass + k, QStringLiteral("测试分类%1").arg(k + 1), 5 + k});
    const QString insertContact = QStringLiteral(
        "INSERT INTO tContact (contact_id, contact_class_code, contact_name, nick_name, birthday, sex, tel, "
        "mobile, email, company_name, company_tel, company_zip, company_address, home_address, remark, "
        "post_address_index) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'1')");
    for (int i = 0; i < rows; ++i) {
        const qint64 id = 200001 + i;
        const QString year = QString::number(1940 + i % 60);
        const QString month = QStringLiteral("%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
        const QString day = QStringLiteral("%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        const QString birthday = i % 3 == 0   ? year
                                 : i % 3 == 1 ? year + QLatin1Char('-') + month
                                              : year + QLatin1Char('-') + month + QLatin1Char('-') + day;
        conn.execute(insertContact,
                     {id, kFirstClass + i % kClasses, QStringLiteral("联系人%1 Contact %1").arg(i),
                      QStringLiteral("昵称%1").arg(i % 500), birthday, QString::number(i % 2),
                      QStringLiteral("010-%1").arg(10000000 + i), QStringLiteral("139%1").arg(10000000 + i),
                      QStringLiteral("c%1@example.cn").arg(i), QStringLiteral("单位%1").arg(i % 2000),
                      QStringLiteral("021-%1").arg(20000000 + i), QString::number(100000 + i % 900),
                      QStringLiteral("某市某路%1号").arg(i % 3000), QStringLiteral("某区某街%1号").arg(i % 4000),
                      i % 4 ? QString() : QStringLiteral("备注 %1").arg(i)});
    }
    tx.commit();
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
    int rows = 100000, runs = 5;
    QString schemaArg;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) rows = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) schemaArg = args[i + 1];
    }
    PrintedMessages messages;
    Msg::setService(&messages);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    QElapsedTimer t;
    t.start();
    if (!buildAndOpenDataFile(schemaArg, path)) return 2;
    db::Connection& conn = modCommonDB::gConn();
    fillContacts(conn, rows);
    conn.execute(QStringLiteral("ANALYZE"));
    const qint64 total = conn.scalar(QStringLiteral("SELECT count(*) FROM vContact")).toLongLong();
    std::printf("data file: %lld contacts, built in %.0f ms\n", total, t.nsecsElapsed() / 1e6);

    gAppInfo().UserId = QStringLiteral("Quorvel");
    modXArrayDB::loadColumnSettings();
    modClass::loadClassArrays(modCommonDB::gConn());

    frmContact window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    ContactNavigator* nav = window.mixNav;
    PaintCounter counter;
    window.mixList->tdgList->viewport()->installEventFilter(&counter);

    auto clickNode = [nav](const QString& key) {
        nav->setCurrTab(0);
        nav->treClass->setCurrentItem(navTree::find(nav->treClass, key));
    };
    const QString classKey = QStringLiteral("G_%1").arg(kFirstClass + kClasses / 2);
    const std::vector<Workload> workloads = {
        {"all contacts", [&] { clickNode(QStringLiteral("G_0")); }, [&] { clickNode(QStringLiteral("A_all")); }},
        {"one class", [&] { clickNode(QStringLiteral("G_0")); }, [&] { clickNode(classKey); }},
        {"keyword search", [&] { clickNode(QStringLiteral("G_0")); },
         [&] {
             nav->setCurrTab(1);
             nav->treSearchRange->setCurrentItem(navTree::find(nav->treSearchRange, QStringLiteral("G_0")));
             nav->chkText->setChecked(true);
             nav->txtText->setText(QStringLiteral("99"));
             nav->cmdSearch->click();
         }},
    };

    // A contact renamed elsewhere while every contact is listed.
    {
        clickNode(QStringLiteral("A_all"));
        ListGrid* grid = window.mixList->tdgList;
        grid->loadAll();
        QApplication::processEvents();
        AppEvents events;
        window.setAppEvents(&events);
        const int middle = grid->rowCount() / 2;
        grid->setCurrentRow(middle);
        grid->scrollTo(grid->model()->index(middle, 1));
        QApplication::processEvents();
        const int idField = window.mixList->rows()->fieldIndex(QStringLiteral("contact_id"));
        const qint64 standing = window.mixList->rows()->value(middle, idField).toLongLong();
        const int scrolled = grid->verticalScrollBar()->value();
        const qint64 far = 200001 + rows / 7;
        const auto rename = [&](int run) {
            conn.execute(QStringLiteral("UPDATE tContact SET contact_name=? WHERE contact_id=?"),
                         {QStringLiteral("联系人%1 Contact %1 改%2").arg(rows / 7).arg(run), far});
        };
        std::vector<double> followed, bare, whole;
        bool kept = true, notReread = true;
        for (int run = 0; run < runs; ++run) {
            const quint64 filled = window.mixList->rows()->fillStamp();
            conn.setChangeListener([&events](const TableChanges& c) { events.tablesWritten(c); });
            t.restart();
            rename(run);
            QApplication::processEvents();
            followed.push_back(t.nsecsElapsed() / 1e6);
            conn.setChangeListener(nullptr);
            notReread = notReread && window.mixList->rows()->fillStamp() == filled;
            const int row = grid->currentRow();
            kept = kept && grid->verticalScrollBar()->value() == scrolled &&
                   window.mixList->rows()->value(row, idField).toLongLong() == standing;
            t.restart();
            rename(run + 100);
            bare.push_back(t.nsecsElapsed() / 1e6);
            // The same write followed by reading the whole list again in place.
            t.restart();
            rename(run + 200);
            window.mixList->readAgainInPlace();
            QApplication::processEvents();
            whole.push_back(t.nsecsElapsed() / 1e6);
        }
        window.setAppEvents(nullptr);
        std::printf("follow at %d contacts listed, a contact renamed in another window: write and follow %.1f ms, "
                    "the write alone %.1f ms, the write and the whole list read again %.1f ms (medians of %d); "
                    "place kept: %s; list read again whole: %s\n",
                    grid->rowCount(), median(followed), median(bare), median(whole), runs, kept ? "yes" : "NO",
                    notReread ? "no" : "YES");
    }
    if (args.contains(QLatin1String("--follow-only"))) {
        Msg::setService(nullptr);
        return 0;
    }

    std::printf("median of %d runs, platform %s\n", runs, qPrintable(QApplication::platformName()));
    std::printf("%-16s %8s %16s %16s %16s %16s %8s\n", "", "rows", "list pane", "first painted", "whole list",
                "bare loop", "ratio");
    bool allWithin = true;
    double allPainted = 0;
    for (const Workload& w : workloads) {
        std::vector<double> pane, painted, whole, bare;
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

            // Once more, reading every row at once instead of waiting for the paint.
            w.reset();
            QApplication::processEvents();
            t.restart();
            w.start();
            window.mixList->tdgList->loadAll();
            whole.push_back(t.nsecsElapsed() / 1e6);
            listed = window.mixList->RecordCount();

            // The navigator's query for this choice.
            const SqlText list = nav->QuerySql();
            double checksum = 0;
            t.restart();
            const int bareRows = bareQuery(conn.handle(), list, checksum);
            bare.push_back(t.nsecsElapsed() / 1e6);
            if (bareRows != listed) std::fprintf(stderr, "row counts differ: %d against %d\n", listed, bareRows);
        }
        const double p = median(whole), b = median(bare);
        const double ratio = b > 0 ? p / b : 0;
        allWithin = allWithin && ratio <= 1.5;
        if (QLatin1String(w.name) == QLatin1String("all contacts")) allPainted = median(painted);
        std::printf("%-16s %8d %13.1f ms %13.1f ms %13.1f ms %13.1f ms %8.2f\n", w.name, listed, median(pane),
                    median(painted), p, b, ratio);
    }
    std::printf("goal: whole list within 1.5x of the bare loop: %s; first rows of all contacts painted under 300 ms: "
                "%s (%.1f ms)\n",
                allWithin ? "met" : "NOT met", allPainted < 300 ? "met" : "NOT met", allPainted);
    Msg::setService(nullptr);
    return 0;
}
