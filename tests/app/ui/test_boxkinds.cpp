// Each kind of box keeps what its user meant, whatever way the text arrives: a path as the line
// shows it, a password without its line end, look-alike names as one name, and nothing refused or
// emptied without a word.
#include "app/core/boxtext.h"
#include "app/core/columnsettings.h"
#include "app/core/modcommon.h"
#include "app/ui/amountbox.h"
#include "app/ui/commonkeys.h"
#include "app/ui/datebox.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/onelinebox.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The widget a text is given to: a line edit, or the box whose line edit it is.
struct Way {
    const char* name;
    std::function<void(QWidget*, const QString&)> give;
};

QLineEdit* lineOf(QWidget* w) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line;
    return w->findChild<QLineEdit*>();
}

const Way kWays[] = {
    {"Ctrl+V",
     [](QWidget* b, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
     }},
    {"Shift+Insert",
     [](QWidget* b, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         QTest::keyClick(b, Qt::Key_Insert, Qt::ShiftModifier);
     }},
    {"the context menu's paste",
     [](QWidget* b, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         QLineEdit* line = lineOf(b);
         std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
         const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
         for (QAction* action : menu->actions())
             if (action->objectName() == QLatin1String("edit-paste") || action->text().startsWith(paste))
                 action->trigger();
     }},
    {"an input method's commit",
     [](QWidget* b, const QString& t) {
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QCoreApplication::sendEvent(lineOf(b), &commit);
     }},
    {"a drop",
     [](QWidget* b, const QString& t) {
         QLineEdit* line = lineOf(b);
         QMimeData data;
         data.setText(t);
         const QPoint at(line->width() - 2, line->height() / 2);
         QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(line, &enter);
         QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(line, &move);
         QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(line, &drop);
     }},
};

// A window of boxes, shown and active, the program's one-line rule on every line edit in it.
struct Shown {
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    Shown() { commonKeys::install(); }
    template <typename T> T* add(T* w) {
        layout->addWidget(w);
        return w;
    }
    bool show() {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

bool waitFor(const std::function<bool()>& done) {
    return until(done);
}

} // namespace

// A path pasted with its line end, or with blanks around it, is the path the line shows: the box
// drops the line end rather than making it a blank, and the blanks around go as it is left. A path
// that cannot be written is said in Chinese with the path.
TEST(BoxKinds, APathIsTakenAsTheLineShowsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("bk1.zid"));
    struct Case {
        QString given;
        QString held; // as the box holds it while in it
    };
    const Case cases[] = {
        {file + QStringLiteral("\n"), file},
        {file + QStringLiteral("\r\n"), file},
        {QStringLiteral("  ") + file + QStringLiteral(" \n"), QStringLiteral("  ") + file + QLatin1Char(' ')},
        {file + QChar(0xFEFF), file},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + " " + c.given.toStdString());
            Shown shown;
            auto* path = shown.add(new QLineEdit);
            auto* other = shown.add(new QLineEdit);
            oneLineBox::keepPath(path);
            ASSERT_TRUE(shown.show());
            path->setFocus();
            way.give(path, c.given);
            EXPECT_EQ(path->text(), c.held);
            EXPECT_EQ(boxText::storedPath(path->text()), file);
            other->setFocus();
            EXPECT_EQ(path->text(), file) << "the box shows the path it will use once left";
        }
    }
    const QString missing = dir.filePath(QStringLiteral("无此文件夹/bk1.zid"));
    const struct {
        QString path;
        bool refused;
    } targets[] = {{file, false}, {dir.path(), true}, {dir.path() + QLatin1Char('/'), true}, {missing, true}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.path.toStdString());
        const QString problem = boxText::pathWriteProblem(t.path);
        EXPECT_EQ(!problem.isEmpty(), t.refused) << problem.toStdString();
        if (t.refused) {
            EXPECT_TRUE(problem.contains(t.path)) << problem.toStdString();
            EXPECT_TRUE(problem.contains(QStringLiteral("文件夹")));
        }
    }
}

// The file pickers' name box is a path's box: "报表.pdf" pasted with its line end is the file
// 报表.pdf, not "报表.pdf " (the PDF was written under the name with the blank).
TEST(BoxKinds, AFilePickersNameBoxIsAPathsBox) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    oneLineBox::keep(name);
    EXPECT_EQ(oneLineBox::kindOf(name), oneLineBox::Kind::Path);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    name->setFocus();
    name->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("报表.pdf\n"));
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("报表.pdf"));
}

// A password pasted with its line end is the password without it: the box hides its text, so a
// blank put in the line end's place would be set unseen and the next login refused.
TEST(BoxKinds, APastedPasswordIsTheTextWithoutItsLineEnd) {
    struct Case {
        QString given;
        QString held;
    };
    const Case cases[] = {
        {QStringLiteral("pw1\n"), QStringLiteral("pw1")},
        {QStringLiteral("539\r\n"), QStringLiteral("539")},
        {QStringLiteral("p\tw 1\r"), QStringLiteral("pw 1")},
        {QStringLiteral("\u2028密码"), QStringLiteral("密码")},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + " " + c.held.toStdString());
            Shown shown;
            auto* password = shown.add(new QLineEdit);
            password->setEchoMode(QLineEdit::Password);
            ASSERT_TRUE(shown.show());
            password->setFocus();
            way.give(password, c.given);
            EXPECT_EQ(password->text(), c.held);
            EXPECT_EQ(boxText::passwordLine(c.given), c.held);
        }
    }
}

// Blanks around a name, runs of blanks and characters that show nothing (bidi marks, zero-width
// characters, the byte-order mark) make no other name: the box leaves the invisible ones out as it
// leaves control characters out, and the name is stored trimmed and folded.
TEST(BoxKinds, LookAlikeNamesAreOneName) {
    struct Case {
        QString given;
        QString held;   // as the box holds it
        QString stored; // as it is stored and compared
    };
    const Case cases[] = {
        {QStringLiteral(" 纪念邮票 "), QStringLiteral(" 纪念邮票 "), QStringLiteral("纪念邮票")},
        {QStringLiteral("名A B\u200FCD"), QStringLiteral("名A BCD"), QStringLiteral("名A BCD")},
        {QStringLiteral("\u202EABC\u202C"), QStringLiteral("ABC"), QStringLiteral("ABC")},
        {QStringLiteral("\uFEFF纪念\u200B邮票\u2060"), QStringLiteral("纪念邮票"), QStringLiteral("纪念邮票")},
        {QStringLiteral("\u2066纪念\u2069  邮票\u200E"), QStringLiteral("纪念  邮票"), QStringLiteral("纪念 邮票")},
        {QStringLiteral("纪念\u3000\t邮票\n"), QStringLiteral("纪念\u3000 邮票 "), QStringLiteral("纪念 邮票")},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + " " + c.stored.toStdString());
            Shown shown;
            auto* name = shown.add(new QLineEdit);
            ASSERT_TRUE(shown.show());
            name->setFocus();
            way.give(name, c.given);
            EXPECT_EQ(name->text(), c.held);
            EXPECT_EQ(boxText::storedName(name->text()), c.stored);
        }
    }
    EXPECT_EQ(boxText::storedName(QStringLiteral(" quorvel ")), QStringLiteral("quorvel"));
}

namespace {

// One box of a kind in a window, and what it is to show and say once the text has come and the
// box is left.
struct Kind {
    const char* name;
    std::function<QWidget*(Shown&)> make;
};

AmountBox* moneyBox(Shown& shown) {
    auto* box = shown.add(new AmountBox);
    box->setDecimals(2);
    box->setRange(0, 999999999.99);
    box->setCaption(QStringLiteral("面值"));
    return box;
}

QLineEdit* dateOf(Shown& shown) {
    auto* box = shown.add(new QLineEdit);
    dateBox::keep(box, dateBox::OnLeave::Normalize);
    return box;
}

} // namespace

// What a box does not take, typed or arriving by any way, is said and stays on screen to be
// mended; what a box stores otherwise than shown is said: a money box's "inf", "1e999" or a word,
// a money box's "0.0012" kept as 0.00, a date box's digits short of a year left by Tab. A paste on
// a grid cell not being edited is the cell's new text.
TEST(BoxKinds, NothingIsRefusedOrEmptiedWithoutAWord) {
    ScriptedMessages boxes;
    struct Case {
        const char* kind;
        QString given;
        QString kept; // the box's text once left
        QString said;
    };
    const Case cases[] = {
        {"money", QStringLiteral("inf"), QStringLiteral("inf"), boxText::notANumberText(QStringLiteral("面值"), "inf")},
        {"money", QStringLiteral("1e999"), QStringLiteral("1e999"),
         boxText::notANumberText(QStringLiteral("面值"), "1e999")},
        {"money", QStringLiteral("十元"), QStringLiteral("十元"),
         boxText::notANumberText(QStringLiteral("面值"), "十元")},
        {"money", QStringLiteral("0.0012"), QStringLiteral("0.00"),
         QStringLiteral("面值只保留 2 位小数，“0.0012”记为 0.00。")},
        {"money", QStringLiteral("1,000"), QStringLiteral("1000.00"), QString()},
        {"date", QStringLiteral("198"), QStringLiteral("198 -  -  "),
         QStringLiteral("“198”不是完整的年份，已留在框中。请输入四位年份，如 2025。")},
    };
    // Keys type every text; the date box reads a pasted text as a date, so only keys bring it
    // digits short of a year.
    std::vector<Way> ways(std::begin(kWays), std::end(kWays));
    ways.push_back({"keys", [](QWidget* b, const QString& t) {
                        for (const QChar c : t) {
                            if (c.unicode() < 0x80) {
                                QTest::keyClick(b, char(c.unicode()));
                                continue;
                            }
                            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                            QCoreApplication::sendEvent(b, &press);
                        }
                    }});
    for (const Way& way : ways) {
        for (const Case& c : cases) {
            const bool date = std::string(c.kind) == "date";
            if (date && std::string(way.name) != "keys") continue;
            // A number box takes no drop: the pointer shows it before the button is let go.
            if (!date && std::string(way.name) == "a drop") continue;
            SCOPED_TRACE(std::string(way.name) + " " + c.kind + " " + c.given.toStdString());
            Shown shown;
            QWidget* box = date ? static_cast<QWidget*>(dateOf(shown)) : moneyBox(shown);
            auto* after = shown.add(new QLineEdit);
            ASSERT_TRUE(shown.show());
            box->setFocus();
            QLineEdit* line = lineOf(box);
            line->selectAll();
            boxes.shown.clear();
            way.give(box, c.given);
            QTest::keyClick(box, Qt::Key_Tab);
            if (c.said.isEmpty()) {
                QCoreApplication::processEvents();
                EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
            } else {
                ASSERT_TRUE(waitFor([&] { return !boxes.shown.isEmpty(); })) << "nothing was said";
                EXPECT_EQ(boxes.lastText(), c.said);
            }
            EXPECT_EQ(line->displayText(), c.kept);
            Q_UNUSED(after);
        }
    }

    // A grid cell not being edited takes a paste as a key typed there: its editor opens with the
    // text.
    for (const Way& way : {kWays[0], kWays[1]}) {
        SCOPED_TRACE(way.name);
        Shown shown;
        auto* grid = shown.add(new ListGrid);
        auto rows = std::make_shared<XArray>(1, 1);
        rows->setValue(0, 0, QStringLiteral("12.00"));
        GridColumn column;
        column.caption = QStringLiteral("单价");
        column.dataField = QStringLiteral("price");
        column.widthTwips = 1500;
        column.locked = false;
        grid->setGridColumns({column});
        grid->setArray(rows);
        modCommon::setEditGridStyle(grid);
        grid->setEditable(true);
        ASSERT_TRUE(shown.show());
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        way.give(grid, QStringLiteral("7.5\n"));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no editor opened";
        EXPECT_EQ(editor->text(), QStringLiteral("7.5 "));
    }
}
