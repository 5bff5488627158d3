// The order window's stamp box at many stamps: keys typed into it, a stamp named with 1,000,000
// characters taken from its drop-down, and that line added with 加入.
//
//   bench_typeahead [--stamps 300000] [--names plain|wrap|long] [--file PATH] [--make-file PATH]
//
// The data file is made with --stamps N stamps (names as --names, "long" by default) and one of
// them renamed with 1,000,000 characters; or, with --file PATH, a copy of that data file is used
// as it is (its longest-named stamp is the one taken). The window is opened offscreen, its stamps
// read to the end, then each word is typed key by key; each key's figure is the CPU time of the
// window's thread from the press until the window has handled it and painted the drop-down. Goal:
// every key, the taking of the long-named stamp and its 加入 under 100 ms of the window thread's
// CPU. Wall time is printed beside it, with the machine's load. --make-file PATH copies the data file
// it made to PATH and stops: a file for trying the program by hand.
#include "app/core/clsappinfo.h"
#include "app/db/modcommondb.h"
#include "bench/benchclock.h"
#include "bench/benchsupport.h"
#include "bench/benchturns.h"
#include "orders/core/stampchoices.h"
#include "orders/frmorderitem.h"
#include "stamps/core/modquotation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Turn {
    double cpu = 0, wall = 0;
};

// Runs what, then lets the window handle and paint what it caused.
template <typename F> Turn timed(F&& what) {
    const double cpu = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    what();
    QApplication::processEvents();
    return {threadCpuMs() - cpu, wall.nsecsElapsed() / 1e6};
}

Turn key(QWidget* to, Qt::Key k, const QString& text = {}) {
    return timed([&] {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
        QApplication::sendEvent(to, &release);
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    int stamps = 300000;
    QString file, makeFile;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--stamps")) stamps = std::max(1000, args[i + 1].toInt());
        if (args[i] == QLatin1String("--file")) file = args[i + 1];
        if (args[i] == QLatin1String("--make-file")) makeFile = args[i + 1];
    }
    const BenchNames names = args.contains(QLatin1String("--names")) ? readNamesOption() : BenchNames::Long;
    PrintedMessages messages;
    Msg::setService(&messages);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    db::Connection& conn = modCommonDB::gConn();
    gAppInfo().UserId = QStringLiteral("Quorvel");
    QElapsedTimer t;
    t.start();
    if (!file.isEmpty()) {
        if (!QFile::copy(file, path) || !modCommonDB::ConnectionOpen(conn, path, db::currentFormatPassword())) {
            std::fprintf(stderr, "cannot open a copy of %s\n", qPrintable(file));
            return 2;
        }
        modQuotation::getCurrQuotation(conn);
    } else {
        if (!buildAndOpenDataFile(QString(), path)) return 2;
        modQuotation::getCurrQuotation(conn);
        fillStamps(conn, stamps, currentQuotation().id(), names);
        QString million;
        million.reserve(1000000);
        for (int i = 0; i < 1000000; ++i)
            million += QChar(char16_t(0x4E00 + (qint64(i) * 7919) % 3000));
        conn.execute(QStringLiteral("UPDATE tStamp SET stamp_name=? WHERE stamp_id=?"), {million, 200001 + stamps / 5});
    }
    if (!makeFile.isEmpty()) {
        modCommonDB::ConnectionClose(conn);
        QFile::remove(makeFile);
        const bool copied = QFile::copy(path, makeFile);
        std::printf("data file of %d stamps: %s\n", stamps, copied ? qPrintable(makeFile) : "not copied");
        return copied ? 0 : 1;
    }
    stamps = conn.scalar(QStringLiteral("SELECT count(*) FROM tStamp")).toInt();
    const db::Recordset longest = conn.query(
        QStringLiteral("SELECT stamp_id, stamp_code, length(stamp_name) FROM tStamp ORDER BY length(stamp_name) DESC "
                       "LIMIT 1"));
    const QString longCode = longest.text(0, 1);
    const int longLength = longest.value(0, 2).toInt();
    std::printf("data file: %d stamps (%s), ready in %.0f ms; longest name %d characters (志号 %s); load %s\n", stamps,
                file.isEmpty() ? namesLabel(names) : qPrintable(file), t.nsecsElapsed() / 1e6, longLength,
                qPrintable(longCode), qPrintable(loadAverage()));

    frmOrderItem w;
    w.Init(1010, ActionMode::New, QString());
    w.show();
    QApplication::setActiveWindow(&w);
    QElapsedTimer guard;
    guard.start();
    while (!w.stampChoices().isComplete() && guard.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    QLineEdit* box = w.txtWareName;
    box->setFocus();

    // Words typed key by key into the empty box: a code, Chinese text that many names hold, Latin
    // text that some hold, and text nothing holds.
    const QStringList words = {QStringLiteral("J12-3"), QStringLiteral("一丁"), QStringLiteral("Panda"),
                               QStringLiteral("邮票纪念zz"), longCode};
    double worstKey = 0, worstKeyWall = 0;
    std::printf("typed key by key into the empty box (the window thread's CPU per key, wall beside)\n");
    for (const QString& word : words) {
        box->clear();
        QApplication::processEvents();
        std::printf("  %-12s", qPrintable(word));
        for (const QChar c : word) {
            const Turn k = key(box, Qt::Key_unknown, QString(c));
            std::printf(" %6.1f/%-6.1f", k.cpu, k.wall);
            worstKey = std::max(worstKey, k.cpu);
            worstKeyWall = std::max(worstKeyWall, k.wall);
        }
        std::printf("  (%d rows listed)\n", w.stampListRows());
    }

    // The long-named stamp, its code typed, taken with Enter; then its line added.
    box->clear();
    QApplication::processEvents();
    for (const QChar c : longCode)
        key(box, Qt::Key_unknown, QString(c));
    const bool listed = w.isStampListVisible() && w.stampListRows() >= 1;
    const Turn take = key(box, Qt::Key_Return);
    const bool taken = box->property("text").toString().size() == longLength;
    w.txtPriceNew->setText(QStringLiteral("1.00"));
    w.txtCountNew->setText(QStringLiteral("1"));
    const Turn add = timed([&] { w.cmdWareAdd->click(); });
    const bool added = w.order().lines().size() == 1;
    std::printf("%-44s %8.1f ms CPU %8.1f ms wall%s\n", "the long-named stamp taken with Enter", take.cpu, take.wall,
                listed && taken ? "" : "  (NOT taken)");
    std::printf("%-44s %8.1f ms CPU %8.1f ms wall%s\n", "its line added (加入)", add.cpu, add.wall,
                added ? "" : "  (NOT added)");
    const bool met = worstKey < 100 && take.cpu < 100 && add.cpu < 100 && listed && taken && added;
    std::printf("goal at %d stamps: each key in the 邮品 box, the taking of a stamp named with %d characters and its "
                "加入 under 100 ms of the window thread's CPU: %s (keys at worst %.1f ms CPU / %.1f ms wall, taken "
                "%.1f ms, 加入 %.1f ms)\n",
                stamps, longLength, met ? "met" : "NOT met", worstKey, worstKeyWall, take.cpu, add.cpu);
    w.abMain_ToolClick(QStringLiteral("miItemCancel"));
    modCommonDB::ConnectionClose(conn);
    return 0;
}
