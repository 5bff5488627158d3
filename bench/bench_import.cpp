// Importing a 4.x data file: the whole import (data reset, every row written, tree repair,
// commit, query statistics) against reading the same rows through the older-file layer alone.
// Goal: the import within 2 times the read, so that writing never becomes the slow part. Beside
// it, the floor no import can go below: the read plus a minimal write of exactly the rows the
// import leaves in the data file (every table it changes, each row inserted by an engine statement
// prepared once, bound and stepped, in one transaction, into a copy of the fresh data file with
// those tables emptied). Goal: the whole import, as qvimport runs it, within 1.3 times that floor.
// The import of the same file without its users (so without the password hashes, whose cost is
// deliberate) is measured on its own and shown beside it.
//
//   bench_import [--stamps N] [--contacts N] [--lines N] [--runs N] [--schema DIR] [--fixture FILE]
//
// Without --stamps it runs 20,000 and 100,000 stamps and prints each size's verdicts. --fixture
// keeps the written 4.x file there (one per size, the size appended, when it runs both) and reuses
// it when it exists (for profiling). The fixture (defaults): user stamps in 100 user classes, each
// with a price in a user set and a picture of 20 KB in every hundredth; 5,000 contacts; 10,000
// order lines in 2,000 orders. Wall and CPU time are printed side by side, with the machine's load.
// Last, the same import through the window 导入低版本数据 (frmUpgrade): the longest turn of the
// window's event loop while it runs, in wall time and in the window thread's own CPU. Goal: at
// most 100 ms, so that 取消 answers throughout. Run it with QT_QPA_PLATFORM=offscreen where there
// is no display.
#include "app/db/passwordhash.h"
#include "app/db/sqltext.h"
#include "bench/benchclock.h"
#include "bench/benchsupport.h"
#include "bench/benchturns.h"
#include "maintenance/core/import/upgrade.h"
#include "maintenance/core/oldfile/oldfile.h"
#include "maintenance/frmupgrade.h"
#include "tests/maintenance/importfixtures.h"

#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace importfixtures;

namespace {

constexpr Layout kLayout = Layout::V4x;

// Every field of every table the import reads, through the older-file layer.
qint64 readAll(const QString& path) {
    const auto file = oldfile::openOldFile(path, oldfile::OldFormat::V4);
    qint64 fields = 0;
    for (const QString& name : file->tables()) {
        const auto table = file->table(name);
        while (table->next())
            for (int c = 0; c < table->columns().size(); ++c)
                fields += table->field(c).isValid() ? 1 : 0;
    }
    return fields;
}

bool ok(sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    std::fprintf(stderr, "%s failed: %s\n", what, sqlite3_errmsg(db));
    return false;
}

bool exec(sqlite3* db, const QString& sql) {
    return ok(db, sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), "statement");
}

// One table's rows as the engine holds them, every value copied out of the file.
struct TableRows {
    QString name;
    int columns = 0;
    std::vector<sqlite3_value*> values; // row after row
    QByteArray digest;                  // of every value, to tell changed tables from the rest
    TableRows() = default;
    TableRows(const TableRows&) = delete;
    TableRows& operator=(const TableRows&) = delete;
    TableRows(TableRows&&) = default;
    TableRows& operator=(TableRows&&) = default;
    ~TableRows() {
        for (sqlite3_value* v : values)
            sqlite3_value_free(v);
    }
    qint64 rows() const { return columns ? qint64(values.size()) / columns : 0; }
};

// Every table of the data file with its rows (keep false: the digest only).
std::vector<TableRows> tablesOf(sqlite3* db, bool keep) {
    std::vector<TableRows> tables;
    sqlite3_stmt* names = nullptr;
    if (!ok(db,
            sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                               "ORDER BY name",
                               -1, &names, nullptr),
            "prepare"))
        return tables;
    while (sqlite3_step(names) == SQLITE_ROW) {
        TableRows table;
        table.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
        tables.push_back(std::move(table));
    }
    sqlite3_finalize(names);
    for (TableRows& table : tables) {
        sqlite3_stmt* all = nullptr;
        const QByteArray sql = (QStringLiteral("SELECT * FROM ") + db::quoteIdentifier(table.name)).toUtf8();
        if (!ok(db, sqlite3_prepare_v2(db, sql.constData(), -1, &all, nullptr), "prepare")) continue;
        table.columns = sqlite3_column_count(all);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        while (sqlite3_step(all) == SQLITE_ROW) {
            for (int c = 0; c < table.columns; ++c) {
                const int type = sqlite3_column_type(all, c);
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(&type), sizeof type));
                const void* bytes = type == SQLITE_BLOB ? sqlite3_column_blob(all, c)
                                                        : static_cast<const void*>(sqlite3_column_text(all, c));
                const int size = sqlite3_column_bytes(all, c);
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
                if (bytes) hash.addData(QByteArrayView(static_cast<const char*>(bytes), size));
                if (keep) table.values.push_back(sqlite3_value_dup(sqlite3_column_value(all, c)));
            }
        }
        sqlite3_finalize(all);
        table.digest = hash.result();
    }
    return tables;
}

// The rows the import leaves in the tables it changes, against the fresh data file.
std::vector<TableRows> changedTables(sqlite3* fresh, sqlite3* imported) {
    const std::vector<TableRows> before = tablesOf(fresh, false);
    std::vector<TableRows> after = tablesOf(imported, true), changed;
    for (TableRows& table : after) {
        const auto same = std::find_if(before.begin(), before.end(), [&](const TableRows& b) {
            return b.name == table.name && b.digest == table.digest;
        });
        if (same == before.end()) changed.push_back(std::move(table));
    }
    return changed;
}

// The floor of any import: the rows it leaves, inserted into the tables they belong to (emptied
// beforehand, not timed) by one statement per table prepared once, bound and stepped, in one
// transaction: no reading, checking, reset or tree repair. Foreign keys are checked at the commit,
// as the rows come in table by table, not in the order of their links.
bool bareWrite(sqlite3* db, const std::vector<TableRows>& tables) {
    bool good = ok(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin") &&
                ok(db, sqlite3_exec(db, "PRAGMA defer_foreign_keys=ON", nullptr, nullptr, nullptr), "pragma");
    for (const TableRows& table : tables) {
        if (!good) break;
        QString sql = QStringLiteral("INSERT INTO ") + db::quoteIdentifier(table.name) + QStringLiteral(" VALUES (?");
        for (int c = 1; c < table.columns; ++c)
            sql += QStringLiteral(",?");
        sql += QLatin1Char(')');
        sqlite3_stmt* insert = nullptr;
        good = ok(db, sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &insert, nullptr), "prepare");
        for (size_t v = 0; good && v < table.values.size(); v += size_t(table.columns)) {
            for (int c = 0; c < table.columns; ++c)
                sqlite3_bind_value(insert, c + 1, table.values[v + size_t(c)]);
            good = ok(db, sqlite3_step(insert), "insert");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    return ok(db, sqlite3_exec(db, good ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr), "commit") && good;
}

struct Figures {
    double wall = 0;
    double cpu = 0;
};

// The best (lowest) wall and CPU time of the runs, each on its own.
Figures best(const QList<Figures>& runs) {
    Figures b{1e300, 1e300};
    for (const Figures& f : runs) {
        b.wall = std::min(b.wall, f.wall);
        b.cpu = std::min(b.cpu, f.cpu);
    }
    return b;
}

void printLine(const char* what, const Figures& f) {
    std::printf("%-52s %10.1f %10.1f\n", what, f.wall, f.cpu);
}

void printRatio(const char* what, const Figures& a, const Figures& b) {
    std::printf("%-52s %10.2f %10.2f\n", what, a.wall / b.wall, a.cpu / b.cpu);
}

// Answers Yes to the import window's question and Ok to every other box.
class YesMessages : public PrintedMessages {
public:
    Msg::Answer box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) override {
        if (buttons == Msg::Buttons::YesNoDefaultNo || buttons == Msg::Buttons::YesNo) return Msg::Answer::Yes;
        return PrintedMessages::box(icon, title, text, buttons);
    }
};

// The import of path through the window, on the shared connection: the whole import's wall and
// CPU time (the window's thread), and the longest turn of the window's event loop in both.
struct WindowFigures {
    Figures whole, longestTurn;
    bool imported = false;
};
WindowFigures importInWindow(const QString& path) {
    YesMessages yes;
    Msg::setService(&yes);
    WindowFigures f;
    {
        frmUpgrade w;
        w.show();
        w.cboVersion->setCurrentIndex(5); // 4.x
        w.txtPath->setText(path);
        QCoreApplication::processEvents();
        Heartbeat gaps;
        TurnCpu turns;
        WallCpuTimer t;
        const double windowCpu = threadCpuMs();
        gaps.start();
        turns.start();
        w.cmdOK_Click();
        f.whole = Figures{t.wallMs(), threadCpuMs() - windowCpu};
        f.longestTurn = Figures{gaps.stop(), turns.stop()};
        f.imported = w.imported();
    }
    Msg::setService(nullptr);
    return f;
}

struct Workload {
    int stamps = 20000, contacts = 5000, lines = 10000, runs = 3;
    QString schemaArg, fixture;
};

// One size: the fixture written (or reused), every measure taken runs times, the figures and
// verdicts printed. Returns the process's exit code.
int runSize(const Workload& w) {
    QTemporaryDir dir;
    const QString oldPath = w.fixture.isEmpty() ? dir.filePath(QStringLiteral("old4x.mdb")) : w.fixture;
    WallCpuTimer t;
    if (!QFileInfo::exists(oldPath)) writeFile(oldPath, largeOldDataFile(kLayout, w.stamps, w.contacts, w.lines));
    // The same rows without any user: its import hashes no password.
    const QString noUsersPath = oldPath + QStringLiteral(".nousers.mdb");
    if (!QFileInfo::exists(noUsersPath)) {
        Database db = largeOldDataFile(kLayout, w.stamps, w.contacts, w.lines);
        for (Table& table : db.tables)
            if (table.name == QLatin1String("tUser")) table.rows.clear();
        writeFile(noUsersPath, db);
    }
    std::printf("\n== %d stamps: 4.x file, %d contacts, %d order lines, %.1f MB, written in %.0f ms; load %s\n",
                w.stamps, w.contacts, w.lines, QFileInfo(oldPath).size() / 1048576.0, t.wallMs(),
                qPrintable(loadAverage()));

    const QString dataFile = dir.filePath(QStringLiteral("Quorvel.zid"));
    if (!buildAndOpenDataFile(w.schemaArg, dataFile)) return 2;
    db::Connection& conn = modCommonDB::gConn();
    // Every run imports into the data file as it was built, as a user's first import does.
    const QString pristine = dir.filePath(QStringLiteral("pristine.zid"));
    modCommonDB::ConnectionClose(conn);
    QFile::copy(dataFile, pristine);

    // Every timed write starts from a copy of a data file not timed.
    const auto openCopyOf = [&](const QString& from) {
        modCommonDB::ConnectionClose(conn);
        QFile::remove(dataFile);
        QFile::copy(from, dataFile);
        return modCommonDB::ConnectionOpen(conn, dataFile, db::currentFormatPassword());
    };
    // Times one import of path into a fresh data file; false when it failed.
    const auto timeImport = [&](const QString& path, QList<Figures>& times, bool show) {
        if (!openCopyOf(pristine)) return false;
        t.restart();
        const upgrade::ImportOutcome outcome = upgrade::runImport(upgrade::OldVersion::V4x, conn, path);
        times << Figures{t.wallMs(), t.cpuMs()};
        if (!outcome.ok) {
            std::fprintf(stderr, "import of %s failed: %s\n", qPrintable(path), qPrintable(outcome.message));
            return false;
        }
        if (show) std::printf("%s\n", qPrintable(outcome.message));
        return true;
    };

    // What the bare write writes: the rows of the first import, and a fresh data file with the
    // tables they go to emptied.
    QList<Figures> reads, imports, bares, plains;
    if (!timeImport(oldPath, imports, true)) return 1;
    imports.clear();
    const QString bareBase = dir.filePath(QStringLiteral("bare.zid"));
    std::vector<TableRows> rows;
    const std::vector<TableRows> imported = tablesOf(conn.handle(), false);
    {
        db::Connection fresh;
        fresh.open(pristine, db::currentFormatPassword());
        rows = changedTables(fresh.handle(), conn.handle());
    }
    if (!openCopyOf(pristine)) return 2;
    bool emptied = exec(conn.handle(), QStringLiteral("PRAGMA foreign_keys=OFF"));
    qint64 written = 0;
    for (const TableRows& table : rows) {
        emptied = emptied && exec(conn.handle(), QStringLiteral("DELETE FROM ") + db::quoteIdentifier(table.name));
        written += table.rows();
    }
    modCommonDB::ConnectionClose(conn);
    if (!emptied || !QFile::copy(dataFile, bareBase)) return 2;
    std::printf("bare write: %lld rows into %zu tables\n", written, rows.size());

    qint64 fields = 0;
    for (int r = 0; r < w.runs; ++r) {
        t.restart();
        fields = readAll(oldPath);
        reads << Figures{t.wallMs(), t.cpuMs()};

        if (!timeImport(oldPath, imports, false)) return 1;

        if (!openCopyOf(bareBase)) return 2;
        t.restart();
        const bool bareOk = bareWrite(conn.handle(), rows);
        bares << Figures{t.wallMs(), t.cpuMs()};
        if (!bareOk) return 1;
        // The floor holds only if the bare write leaves every table as the import does.
        if (r == 0) {
            const std::vector<TableRows> bareResult = tablesOf(conn.handle(), false);
            const bool same = std::equal(
                bareResult.begin(), bareResult.end(), imported.begin(), imported.end(),
                [](const TableRows& a, const TableRows& b) { return a.name == b.name && a.digest == b.digest; });
            if (!same) {
                std::fprintf(stderr, "the bare write left other rows than the import\n");
                return 1;
            }
        }

        if (!timeImport(noUsersPath, plains, false)) return 1;
    }
    if (!openCopyOf(pristine)) return 2;
    PrintedMessages printed;
    const WindowFigures window = importInWindow(oldPath);
    Msg::setService(&printed);
    if (!window.imported) {
        std::fprintf(stderr, "the import window did not import\n");
        return 1;
    }
    modCommonDB::ConnectionClose(conn);

    const Figures read = best(reads), import = best(imports), bare = best(bares), plain = best(plains);
    const Figures floor{read.wall + bare.wall, read.cpu + bare.cpu};
    std::printf("\n%-52s %10s %10s\n",
                qPrintable(QStringLiteral("%1 stamps (best of %2 runs)").arg(w.stamps).arg(w.runs)), "wall ms",
                "CPU ms");
    printLine("read every field, older-file layer", read);
    printLine("minimal bare write of the same rows (no reading)", bare);
    printLine("read + minimal bare write (the floor)", floor);
    printLine("whole import into the data file (as qvimport)", import);
    printLine("whole import of the file without users", plain);
    printLine("import window: whole import (CPU: the window's thread)", window.whole);
    printLine("import window: longest turn of its event loop", window.longestTurn);
    // The fixture's three passwords (two users and the default user) are hashed by design with a
    // deliberate cost that no row count changes; shown alone for scale.
    t.restart();
    for (int i = 0; i < 3; ++i)
        db::hashPassword(QStringLiteral("password %1").arg(i));
    printLine("3 password hashes (alone)", Figures{t.wallMs(), t.cpuMs()});
    printRatio("ratio import / read", import, read);
    printRatio("ratio import / floor", import, floor);
    printRatio("ratio import without users / floor", plain, floor);
    std::printf("(fields read: %lld; load %s)\n", fields, qPrintable(loadAverage()));
    const auto verdict = [&](const char* goal, bool met) {
        std::printf("goal %s, %d stamps: %s\n", goal, w.stamps, met ? "met" : "not met");
    };
    verdict("import <= 2.00x read (wall)", import.wall <= 2.0 * read.wall);
    verdict("import <= 1.30x read + minimal bare write (wall)", import.wall <= 1.3 * floor.wall);
    verdict("import window's longest turn <= 100 ms (wall)", window.longestTurn.wall <= 100);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Workload w;
    QList<int> sizes{20000, 100000};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--stamps")) sizes = {args[i + 1].toInt()};
        if (args[i] == QLatin1String("--contacts")) w.contacts = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--lines")) w.lines = args[i + 1].toInt();
        if (args[i] == QLatin1String("--runs")) w.runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) w.schemaArg = args[i + 1];
        if (args[i] == QLatin1String("--fixture")) w.fixture = args[i + 1];
    }
    PrintedMessages boxes;
    Msg::setService(&boxes);
    const QString fixture = w.fixture;
    for (int stamps : sizes) {
        w.stamps = stamps;
        if (!fixture.isEmpty() && sizes.size() > 1) w.fixture = fixture + QLatin1Char('.') + QString::number(stamps);
        if (const int rc = runSize(w)) return rc;
    }
    return 0;
}
