// A stamp whose 描述 (and 我的备注) hold 1,000,000 characters: stood on in the stamp window, 修改
// opened on it, keys typed into the description box, the caret's blinks; Chinese text and Latin
// text without a break. Beside it the plain text box the description box was before, given the
// same text: shown, a key, a blink.
//
//   bench_memo [--stamps 300000] [--names plain|wrap|long] [--length 1000000] [--no-baseline]
//
// Each figure is the CPU time of the window's thread for the step and what it caused, painting
// included (wall beside it). Goal: standing on the stamp, 修改 opening, each key and each blink under
// 100 ms of the window thread's CPU, and the text saved whole.
#include "app/core/clsappinfo.h"
#include "app/core/messageservice.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/modcommondb.h"
#include "app/ui/memobox.h"
#include "bench/benchclock.h"
#include "bench/benchsupport.h"
#include "bench/benchturns.h"
#include "classes/core/modclass.h"
#include "stamps/core/modquotation.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampitem.h"
#include "stamps/stampitemtab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

struct Turn {
    double cpu = 0, wall = 0;
    void worst(const Turn& t) {
        cpu = std::max(cpu, t.cpu);
        wall = std::max(wall, t.wall);
    }
};

template <typename F> Turn timed(F&& what) {
    const double cpu = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    what();
    QApplication::processEvents();
    return {threadCpuMs() - cpu, wall.nsecsElapsed() / 1e6};
}

Turn press(QWidget* to, Qt::Key k, const QString& text = {}) {
    return timed([&] {
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(to, &down);
        QApplication::sendEvent(to, &up);
        to->repaint();
    });
}

// Keys at the start, paging on, at the end; the worst of them.
Turn typeInto(QWidget* box) {
    Turn worst;
    worst.worst(press(box, Qt::Key_A, QStringLiteral("a")));
    for (int i = 0; i < 5; ++i)
        worst.worst(press(box, Qt::Key_PageDown));
    worst.worst(press(box, Qt::Key_B, QStringLiteral("b")));
    worst.worst(timed([&] {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(box, &down);
    }));
    for (int i = 0; i < 5; ++i)
        worst.worst(press(box, Qt::Key_C, QStringLiteral("c")));
    return worst;
}

Turn blinks(QWidget* box) {
    Turn worst;
    for (int i = 0; i < 5; ++i)
        worst.worst(timed([&] { box->repaint(); }));
    return worst;
}

QString chinese(int n) {
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += QChar(char16_t(0x4E00 + (qint64(i) * 7919) % 3000));
    return s;
}

QString latin(int n) {
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += QChar(char16_t('a' + (i * 7) % 26));
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    int stamps = 300000, length = 1000000;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--stamps")) stamps = std::max(1000, args[i + 1].toInt());
        if (args[i] == QLatin1String("--length")) length = std::max(1000, args[i + 1].toInt());
    }
    const bool baseline = !args.contains(QLatin1String("--no-baseline"));
    const BenchNames names = args.contains(QLatin1String("--names")) ? readNamesOption() : BenchNames::Long;
    PrintedMessages messages;
    Msg::setService(&messages);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    db::Connection& conn = modCommonDB::gConn();
    gAppInfo().UserId = QStringLiteral("Quorvel");
    if (!buildAndOpenDataFile(QString(), path)) return 2;
    modQuotation::getCurrQuotation(conn);
    fillStamps(conn, stamps, currentQuotation().id(), names);
    modXArrayDB::loadColumnSettings();
    modClass::loadClassArrays(conn);
    std::printf("data file: %d stamps (%s); texts of %d characters; load %s\n", stamps, namesLabel(names), length,
                qPrintable(loadAverage()));

    struct Case {
        const char* what;
        QString text;
        int plainMost; // what the plain text box is given of it
    };
    const Case cases[] = {{"Chinese", chinese(length), length}, {"Latin, no break", latin(length), 100000}};
    frmStamp window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    bool met = true;
    for (const Case& c : cases) {
        const qint64 id = 200001 + stamps / 7;
        conn.execute(QStringLiteral("UPDATE tStamp SET remark=?, memo=? WHERE stamp_id=?"), {c.text, c.text, id});

        // The plain text box it was: the text shown, a key, a blink. A line without a break takes it
        // minutes at 1,000,000 characters: it is given at most 100,000 of them.
        Turn plainShown, plainKey, plainBlink;
        const QString plainText = c.text.left(c.plainMost);
        if (baseline) {
            QPlainTextEdit plain;
            plain.resize(600, 120);
            plain.show();
            plainShown = timed([&] { plain.setPlainText(plainText); });
            plain.setFocus();
            plainKey = press(&plain, Qt::Key_A, QStringLiteral("a"));
            plainBlink = blinks(&plain);
        }

        // Stood on in the stamp window, from a stamp of short texts, as a user moves down the list:
        // the first time (the fonts of its text loaded on the way) and again.
        window.mixItem->setItem(RecordId(id + 1));
        QApplication::processEvents();
        const Turn stoodFirst = timed([&] { window.mixItem->setItem(RecordId(id)); });
        window.mixItem->setItem(RecordId(id + 1));
        QApplication::processEvents();
        const Turn stood = timed([&] { window.mixItem->setItem(RecordId(id)); });
        auto* paneBox = window.mixItem->findChild<MemoBox*>(QStringLiteral("txtDescription"));
        const Turn paneBlink = paneBox ? blinks(paneBox) : Turn{};

        // 修改 opened on it, keys typed into its description, blinks; the text saved whole.
        window.mixItem->IDCurr = RecordId(id);
        Turn opened, keys, blink;
        bool whole = false;
        {
            frmStampItem dialog(&window);
            opened = timed([&] {
                dialog.Init(&window, ActionMode::Modify);
                dialog.show();
            });
            auto* box = dialog.mixItem->findChild<MemoBox*>(QStringLiteral("txtDescription"));
            if (box) {
                QApplication::setActiveWindow(&dialog);
                box->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                keys = typeInto(box);
                blink = blinks(box);
                QString expected = c.text;
                expected.prepend(QLatin1Char('a'));
                whole = box->text().size() == expected.size() + 6 && box->text().startsWith(QLatin1Char('a')) &&
                        box->text().endsWith(QStringLiteral("ccccc"));
            }
            dialog.hide();
        }
        const bool ok =
            whole && std::max({stood.cpu, paneBlink.cpu, opened.cpu, keys.cpu, blink.cpu}) <= 100 && paneBox;
        met = met && ok;
        std::printf("%-16s plain text box of %lld characters: shown %7.0f ms CPU (%7.0f wall), a key %7.0f (%7.0f), a "
                    "blink %6.0f (%6.0f)\n",
                    c.what, (long long)plainText.size(), plainShown.cpu, plainShown.wall, plainKey.cpu, plainKey.wall,
                    plainBlink.cpu, plainBlink.wall);
        std::printf("%-16s description box: stood on %5.0f ms CPU (%5.0f wall; the first time %5.0f, %5.0f), a blink "
                    "in the pane %4.1f (%4.1f); "
                    "修改 opened %5.0f (%5.0f); a key at worst %4.1f (%4.1f); a blink %4.1f (%4.1f); text kept whole: "
                    "%s\n",
                    c.what, stood.cpu, stood.wall, stoodFirst.cpu, stoodFirst.wall, paneBlink.cpu, paneBlink.wall,
                    opened.cpu, opened.wall, keys.cpu, keys.wall, blink.cpu, blink.wall, whole ? "yes" : "NO");
    }
    std::printf(
        "goal at %d stamps: a stamp whose description holds %d characters stood on, 修改 opened on it, each key "
        "and each caret blink under 100 ms of the window thread's CPU, the text kept whole: %s\n",
        stamps, length, met ? "met" : "NOT met");
    modCommonDB::ConnectionClose(conn);
    return 0;
}
