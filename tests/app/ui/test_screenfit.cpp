// Windows that fit the screen they open on: a window wanted larger than the screen stands whole on
// it, frame included; Qt's file dialogs open on three quarters of the screen with their size, type
// and date columns whole.
#include "app/ui/screenfit.h"
#include "tests/until.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

TEST(ScreenFit, AWindowWantedLargerThanTheScreenStandsWholeOnIt) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize frame = free.size() - screenFit::room(nullptr);
    EXPECT_GT(frame.height(), 0); // a title bar is reckoned with
    struct Case {
        QSize wanted;
        QSize expected;
    };
    const Case cases[] = {
        {QSize(300, 200), QSize(300, 200)},
        {free.size() * 2, screenFit::room(nullptr)},
        {QSize(300, free.height()), QSize(300, screenFit::room(nullptr).height())},
    };
    for (const Case& c : cases) {
        QDialog window;
        screenFit::resizeAndCentre(&window, c.wanted, nullptr);
        EXPECT_EQ(window.size(), c.expected);
        EXPECT_TRUE(free.contains(QRect(window.pos(), window.size() + frame)))
            << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    }
}

TEST(ScreenFit, FileDialogsOpenLargeWithTheirColumnsWhole) {
    screenFit::fitFileDialogs();
    QTemporaryDir dir;
    for (const char* name : {"备份数据文件_2026年12月15日_一个很长的名字.zid", "b.zid"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(123456, 'x'));
    }
    QFileDialog dialog(nullptr, QStringLiteral("请选择备份文件"), dir.path(),
                       QStringLiteral("Quorvel Database (*.zid)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    QHeaderView* header = details->header();
    QAbstractItemModel* model = details->model();
    // The folder is listed in the background and the columns fitted to what it lists after.
    const auto columnsWhole = [&] {
        for (int c = 1; c < header->count(); ++c)
            for (int r = 0; r < model->rowCount(details->rootIndex()); ++r)
                if (header->sectionSize(c) <= details->fontMetrics().horizontalAdvance(
                                                  model->index(r, c, details->rootIndex()).data().toString()))
                    return false;
        return true;
    };
    EXPECT_TRUE(until([&] { return model->rowCount(details->rootIndex()) >= 2 && columnsWhole(); }));

    const QRect free = dialog.screen()->availableGeometry();
    EXPECT_EQ(dialog.size(), (free.size() * 3 / 4).boundedTo(screenFit::room(nullptr)));
    ASSERT_EQ(header->count(), 4);
    for (int c = 1; c < header->count(); ++c)
        for (int r = 0; r < model->rowCount(details->rootIndex()); ++r) {
            const QString text = model->index(r, c, details->rootIndex()).data().toString();
            EXPECT_GT(header->sectionSize(c), details->fontMetrics().horizontalAdvance(text))
                << c << " " << text.toStdString();
        }
    // Nothing runs off the view's right edge: every column is seen whole.
    EXPECT_LE(header->length(), details->viewport()->width());
    dialog.reject();
}
