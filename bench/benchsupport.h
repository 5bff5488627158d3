// What the benchmark programs share: finding and reading the schema scripts, generated stamps,
// and a message service that prints boxes instead of stopping the run.
#pragma once

#include "app/core/messageservice.h"
#include "app/db/connection.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// The folder of the schema scripts: the one given, else beside the build or the source tree.
inline QString findSchemaDir(const QString& given) {
    QStringList candidates;
    if (!given.isEmpty()) candidates << given;
    candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/db/schema")
               << QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../app/db/schema")
               << QStringLiteral("app/db/schema");
    for (const QString& dir : candidates)
        if (!QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files).isEmpty()) return QDir(dir).absolutePath();
    return QString();
}

// Drops the system's file cache, so that "cold" figures read the file from the disk; false
// where the bench may not (it must run as root), and cold then means "connection cold".
inline bool dropFileCache() {
    ::sync();
    QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write("3\n") == 2;
}

// Drops one file's pages from the system's file cache (written out first; POSIX_FADV_DONTNEED needs
// no root), as after a reboot, the rest of the cache left as it is; false when the system would not.
inline bool dropFilePages(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool dropped = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

// The machine's load (1, 5 and 15 minutes), printed beside the figures.
inline QString loadNow() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}

inline QList<db::SchemaScript> readScripts(const QString& dir) {
    QList<db::SchemaScript> scripts;
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::ReadOnly)) scripts.append({name, QString::fromUtf8(f.readAll())});
    }
    return scripts;
}

// The options most benches take: --stamps N (or --rows N), --runs N and --schema DIR.
struct BenchOptions {
    int rows;
    int runs;
    QString schema;
};
inline BenchOptions readBenchOptions(int rows, int runs) {
    BenchOptions options{rows, runs, QString()};
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") || args[i] == QLatin1String("--stamps"))
            options.rows = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs")) options.runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) options.schema = args[i + 1];
    }
    return options;
}

// Builds a fresh data file at path from the schema scripts (schemaArg, else found beside the
// build) and opens it as the program's connection. False, with the reason printed, when either fails.
inline bool buildAndOpenDataFile(const QString& schemaArg, const QString& path) {
    const QString schemaDir = findSchemaDir(schemaArg);
    if (schemaDir.isEmpty()) {
        std::fprintf(stderr, "no schema scripts found; give --schema DIR\n");
        return false;
    }
    try {
        db::buildDataFile(path, readScripts(schemaDir), QStringLiteral("bench-admin-pw"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot build the data file: %s\n", e.what());
        return false;
    }
    if (!modCommonDB::ConnectionOpen(modCommonDB::gConn(), path, db::currentFormatPassword())) {
        std::fprintf(stderr, "cannot open the data file\n");
        return false;
    }
    return true;
}

// The longest time the event loop did not turn: a timer due at every turn notes the gaps.
class Heartbeat : public QObject {
public:
    Heartbeat() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { beat(); });
    }
    void start() {
        m_worst = 0;
        m_since.start();
        m_timer.start();
    }
    double stop() {
        beat();
        m_timer.stop();
        return m_worst;
    }

private:
    void beat() {
        m_worst = std::max(m_worst, m_since.nsecsElapsed() / 1e6);
        m_since.restart();
    }
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_worst = 0;
};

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

// Waits (at most 30 s) for a paint after the count before; false when none came.
inline bool waitForPaint(const PaintCounter& counter, int before) {
    QElapsedTimer guard;
    guard.start();
    while (counter.paints == before && guard.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return counter.paints > before;
}

// For a bench run without a size of its own: runs the program again once for each size (its own
// arguments and `option` N), its output passed through as it comes, and then prints the goal
// lines of all sizes together, so that the verdicts for 100,000 and 300,000 stand side by side.
// Answers the first failing child's exit code, else 0.
inline int runForSizes(const QString& option, const QList<int>& sizes) {
    const QStringList own = QCoreApplication::arguments().mid(1);
    QStringList goals;
    int failed = 0;
    for (const int size : sizes) {
        std::printf("===== %s %d =====\n", qPrintable(option), size);
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), own + QStringList{option, QString::number(size)});
        QByteArray all;
        while (child.waitForReadyRead(-1) || child.bytesAvailable() > 0) {
            const QByteArray out = child.readAllStandardOutput();
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            std::fflush(stdout);
            all += out;
        }
        child.waitForFinished(-1);
        if (!failed && (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0))
            failed = child.exitCode() ? child.exitCode() : 1;
        for (const QByteArray& line : all.split('\n'))
            if (line.startsWith("goal")) goals << QString::fromUtf8(line);
    }
    std::printf("\n===== verdicts =====\n%s\n", qPrintable(goals.join(QLatin1Char('\n'))));
    return failed;
}

// Generated stamps: classes of their own, each stamp with its price row in the quotation set.
inline constexpr int kClasses = 100;
inline constexpr qint64 kFirstClass = 100001;

// Boxes would stop the run; they are printed instead.
class PrintedMessages : public Msg::MessageService {
public:
    Msg::Answer box(Msg::Icon, const QString&, const QString& text, Msg::Buttons) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return Msg::Answer::Ok;
    }
    void sysError(const QString&, const QString& errorText) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(errorText));
    }
};

// The stamps' names: "plain" (one line each, "纪念邮票第N号 Commemorative issue N"), "wrap" (as
// collectors type them: 8 to 30 characters drawn from 3,000 distinct Chinese characters, one in
// four with a Latin word, so that many wrap in a print-out's name column) and "long" (as "wrap",
// and one stamp in 500 with a name of 200 to 10,000 characters). Chosen by --names.
enum class BenchNames { Plain, Wrap, Long };

inline BenchNames readNamesOption() {
    const QStringList args = QCoreApplication::arguments();
    const int at = args.indexOf(QStringLiteral("--names"));
    const QString v = at >= 0 ? args.value(at + 1) : QString();
    if (v == QLatin1String("wrap")) return BenchNames::Wrap;
    if (v == QLatin1String("long")) return BenchNames::Long;
    if (!v.isEmpty() && v != QLatin1String("plain")) std::fprintf(stderr, "--names: plain, wrap or long\n");
    return BenchNames::Plain;
}

inline const char* namesLabel(BenchNames names) {
    return names == BenchNames::Wrap ? "names wrap" : names == BenchNames::Long ? "names long" : "names plain";
}

// The name of the stamp number i (from 0): the same for the same i in every run.
inline QString benchStampName(int i, BenchNames names) {
    if (names == BenchNames::Plain) return QStringLiteral("纪念邮票第%1号 Commemorative issue %1").arg(i);
    quint32 seed = quint32(i) * 2654435761u + 12345u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    static const char* const words[] = {"Olympic", "Expo", "UPU", "souvenir sheet", "Mao", "Panda", "WWF", "Airmail"};
    // Every seventh character of the unified ideographs: 3,000 distinct ones, all in the report font.
    auto hanzi = [&] { return QChar(char16_t(0x4E00 + 7 * (next() % 3000))); };
    int length = 8 + int(next() % 23);
    if (names == BenchNames::Long && i % 500 == 250) length = 200 + int(next() % 9801);
    QString name;
    name.reserve(length);
    const bool latin = next() % 4 == 0;
    const int latinAt = int(next() % 6);
    while (name.size() < length) {
        if (latin && name.size() == latinAt) {
            name += QLatin1Char(' ') + QLatin1String(words[next() % 8]) + QLatin1Char(' ');
            continue;
        }
        name += hanzi();
    }
    return name.left(length).trimmed();
}

inline void fillStamps(db::Connection& conn, int rows, qint64 quotation, BenchNames names = BenchNames::Plain) {
    db::Transaction tx(conn);
    const QString insertClass = QStringLiteral("INSERT INTO tStampClass (class_code, class_name, parent_class_code, "
                                               "has_children, class_level, important) VALUES (?,?,0,0,1,?)");
    for (int k = 0; k < kClasses; ++k)
        conn.execute(insertClass, {kFirstClass + k, QStringLiteral("测试分类%1").arg(k + 1), 3 + k});
    const QString insertStamp = QStringLiteral(
        "INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, publish_date, unit_code, "
        "type_code, value_money_code, price_ori, remark, memo, has_scattered, count_new, count_cancel) "
        "VALUES (?,?,?,?,?,1,?,1,?,?,?,?,?,?)");
    const QString insertPrice = QStringLiteral("INSERT INTO tStampQuotation (stamp_id, quotation_id, "
                                               "price_market_new_ori, price_market_cancel_ori) VALUES (?,?,?,?)");
    for (int i = 0; i < rows; ++i) {
        const qint64 id = 200001 + i;
        conn.execute(insertStamp, {id, kFirstClass + i % kClasses, QStringLiteral("J%1-%2").arg(i / 10).arg(i % 10 + 1),
                                   benchStampName(i, names),
                                   QStringLiteral("%1-%2").arg(1949 + i % 60).arg(i % 12 + 1, 2, 10, QLatin1Char('0')),
                                   1 + i % 11, 0.08 * (i % 50 + 1), QStringLiteral("全套%1枚").arg(i % 8 + 1),
                                   i % 3 ? QString() : QStringLiteral("备注 %1").arg(i), i % 2, i % 7, i % 5});
        conn.execute(insertPrice, {id, quotation, 1.5 * (i % 40 + 1), 0.9 * (i % 40 + 1)});
    }
    tx.commit();
}
