// Loading the settings from a large settings file (a hand-edited or damaged one, 25 MB): the
// whole load (both settings objects, 43 keys) against the baseline of reading and parsing the
// file once per key, the way every key was read before, and the goal of a load in the time of a
// few reads.
//
//   bench_settingsfile [--ini FILE]
#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/core/toolslib.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    // The library is staged beside the program.
    if (!ToolsLib::load(QCoreApplication::applicationDirPath() + QStringLiteral("/../Quorvel"), &error)) {
        std::printf("TelvonTools: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Quorvel.ini"));
    // The shipped settings file, wherever the benchmark is started from: the one given with
    // --ini, else the source tree's (known when built), else the copy staged beside the program.
    QStringList candidates;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--ini")) candidates << args[i + 1];
    candidates << QStringLiteral(QV_SHIPPED_DIR "/Quorvel.ini")
               << QCoreApplication::applicationDirPath() + QStringLiteral("/../Quorvel/Quorvel.ini");
    QFile shipped;
    for (const QString& candidate : candidates) {
        shipped.setFileName(candidate);
        if (shipped.open(QIODevice::ReadOnly)) break;
    }
    if (!shipped.isOpen()) {
        std::printf("no settings file found (tried %s); give --ini FILE\n",
                    qPrintable(candidates.join(QStringLiteral(", "))));
        return 1;
    }
    QByteArray content = shipped.readAll();
    content += "[Junk]\r\n";
    while (content.size() < 25 * 1024 * 1024)
        content += "Key" + QByteArray::number(content.size()) + "=" + QByteArray(60, 'x') + "\r\n";
    QFile out(ini);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(content);
    out.close();

    QElapsedTimer t;
    t.start();
    clsAppInfo info;
    info.ConfigFileName = ini;
    info.LoadData();
    clsAppStyle style;
    style.ConfigFileName = ini;
    style.LoadData();
    const qint64 load = t.elapsed();

    // Baseline: the file read and parsed again for every key, as when each read starts afresh
    // (here forced by a new modification time before each read).
    const int keys = clsAppStyle::keyCount() + 13;
    QFile touch(ini);
    touch.open(QIODevice::ReadWrite);
    qint64 baseline = 0;
    for (int i = 0; i < keys; ++i) {
        touch.setFileTime(QDateTime::currentDateTime().addSecs(i + 1), QFileDevice::FileModificationTime);
        t.restart();
        iniGet(ini, QStringLiteral("Style"), QString::fromLatin1(clsAppStyle::keys()[i % 30].name));
        baseline += t.elapsed();
    }

    std::printf("settings load from a %.1f MB file (%d keys)\n", content.size() / 1048576.0, keys);
    std::printf("  %-34s %8lld ms\n", "baseline (one parse per key)", static_cast<long long>(baseline));
    std::printf("  %-34s %8lld ms\n", "now (one parse per file)", static_cast<long long>(load));
    std::printf("  %-34s %8lld ms\n", "goal (a few reads of the file)", static_cast<long long>(baseline * 3 / keys));
    return 0;
}
