// Each kind of box keeps what its user meant, whatever way the text arrives: a path as the line
// shows it, a password without its line end, look-alike names as one name, and nothing refused or
// emptied without a word.
#include "app/core/boxtext.h"
#include "app/core/columnsettings.h"
#include "app/core/modcommon.h"
#include "app/ui/amountbox.h"
#include "app/ui/commonkeys.h"
#include "app/ui/contextkeys.h"
#include "app/ui/datebox.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/longtextbox.h"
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
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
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

} // namespace

// A path pasted with its line end, or with blanks around it, is the path the line shows: the box
// drops the line end rather than making it a blank, and the blanks around go as it is left. A path
// that cannot be written is said in Chinese with the path.
TEST(BoxKinds, APathIsTakenAsTheLineShowsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("备份")));
    const QString file = dir.filePath(QStringLiteral("备份/bk1.zid"));
    struct Case {
        QString given;
        QString held; // as the box holds it while in it
    };
    const Case cases[] = {
        {file + QStringLiteral("\n"), file},
        {file + QStringLiteral("\r\n"), file},
        {QStringLiteral("  ") + file + QStringLiteral(" \n"), QStringLiteral("  ") + file + QLatin1Char(' ')},
        {file + QChar(0xFEFF), file},
        // A file manager gives a file dropped or copied as its address.
        {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("\r\n"),
         QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)},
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
    // Several files given at once (copied or dropped together, one a line) are no path: run
    // together they would name a file nobody gave. The box stays as it was, and says why.
    {
        ScriptedMessages boxes;
        const QString two = file + QStringLiteral("\r\n") + dir.filePath(QStringLiteral("bk2.zid")) + QLatin1Char('\n');
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(way.name) + " two lines");
            Shown shown;
            auto* path = shown.add(new QLineEdit);
            oneLineBox::keepPath(path);
            ASSERT_TRUE(shown.show());
            path->setFocus();
            boxes.shown.clear();
            way.give(path, two);
            EXPECT_EQ(path->text(), QString());
            ASSERT_TRUE(until([&] { return !boxes.shown.isEmpty(); })) << "nothing was said";
            EXPECT_EQ(boxes.lastText(),
                      QStringLiteral("路径只能是一行，给出的文字有 2 行，未予接受。请只给出一个文件的路径。"));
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
        {QStringLiteral("纪念\u00AD邮票"), QStringLiteral("纪念邮票"), QStringLiteral("纪念邮票")},
        {QStringLiteral("\u061C纪念邮票\u2003"), QStringLiteral("纪念邮票\u2003"), QStringLiteral("纪念邮票")},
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

// A paste too long for a long name box's window goes into its whole text past the box's own line
// editing: it is kept as every name box keeps its text, one line without what shows nothing.
TEST(BoxKinds, ALongPasteIsKeptAsTheBoxKeepsItsKind) {
    const QString head(3000, QChar(u'名'));
    for (const Way& way : {kWays[0], kWays[1]}) {
        SCOPED_TRACE(way.name);
        Shown shown;
        auto* name = shown.add(new LongTextBox);
        ASSERT_TRUE(shown.show());
        name->setFocus();
        way.give(name, head + QStringLiteral("\r\n\u200B尾\t\u00AD"));
        EXPECT_EQ(name->text(), head + QStringLiteral(" 尾 "));
    }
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
        {"money", QStringLiteral("1\u200B2"), QStringLiteral("12.00"), QString()},
        {"money", QStringLiteral("12,50"), QStringLiteral("12,50"),
         boxText::notANumberText(QStringLiteral("面值"), "12,50")},
        {"date", QStringLiteral("198"), QStringLiteral("198 -  -  "),
         QStringLiteral("“198”不是完整的年份，已留在框中。请输入四位年份，如 2025。")},
        {"date", QStringLiteral("20251305"), QStringLiteral("2025-  -  "),
         QStringLiteral("日期“2025-13-05”的月或日无效，已去掉，记为“2025”。")},
        {"date", QStringLiteral("20250232"), QStringLiteral("2025-02-  "),
         QStringLiteral("日期“2025-02-32”的月或日无效，已去掉，记为“2025-02”。")},
        {"date", QStringLiteral("20250301"), QStringLiteral("2025-03-01"), QString()},
        {"date", QStringLiteral("20253"), QStringLiteral("2025-03-  "), QString()},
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
                EXPECT_TRUE(until([&] { return line->displayText() == c.kept; }));
                settleTurns();
                EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
            } else {
                ASSERT_TRUE(until([&] { return !boxes.shown.isEmpty(); })) << "nothing was said";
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

namespace {

// An editable grid of one row: a price column under the grid's own editor, and a column whose
// editor a window's delegate makes (as the batch prices, the opening stock and the column widths
// do).
struct EditGrid {
    ListGrid* grid;
    explicit EditGrid(Shown& shown) : grid(shown.add(new ListGrid)) {
        auto rows = std::make_shared<XArray>(1, 2);
        rows->setValue(0, 0, QStringLiteral("12.00"));
        rows->setValue(0, 1, QStringLiteral("1440"));
        std::vector<GridColumn> columns(2);
        columns[0].caption = QStringLiteral("单价");
        columns[0].dataField = QStringLiteral("price");
        columns[1].caption = QStringLiteral("列宽");
        columns[1].dataField = QStringLiteral("width");
        for (GridColumn& column : columns)
            column.widthTwips = 1500;
        grid->setGridColumns(std::move(columns));
        grid->setArray(rows);
        grid->setItemDelegateForColumn(1, new OwnEditor(grid));
        modCommon::setEditGridStyle(grid);
        grid->setEditable(true);
    }
    class OwnEditor : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
            return new QLineEdit(parent);
        }
    };
    QLineEdit* editor() const { return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex())); }
};

void dragOnto(QWidget* port, const QPoint& at, const QString& text, bool* accepted) {
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    *accepted = move.isAccepted();
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &drop);
    if (drop.isAccepted()) {
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "the text dragged stays where it was";
    }
}

} // namespace

// A text pasted by the middle button or dropped on a cell of any grid, not being edited, is the
// cell's new text by the editor's own path (one line, no invisible characters), whichever editor
// the cell has; a locked cell takes none, and a cell being edited keeps its editor's own handling.
TEST(BoxKinds, AGridCellTakesAMiddleButtonPasteAndADrop) {
    const struct {
        const char* way;
        bool middle;
    } ways[] = {{"the middle button", true}, {"a drop", false}};
    for (const auto& way : ways) {
        for (int column : {0, 1}) {
            SCOPED_TRACE(std::string(way.way) + " column " + std::to_string(column));
            Shown shown;
            EditGrid edit(shown);
            ASSERT_TRUE(shown.show());
            edit.grid->setFocus();
            QWidget* port = edit.grid->viewport();
            const QPoint at = edit.grid->visualRect(edit.grid->model()->index(0, column)).center();
            const QString given = QStringLiteral("7.5\u200B\r\n");
            if (way.middle) {
                QGuiApplication::clipboard()->setText(given);
                if (QGuiApplication::clipboard()->supportsSelection())
                    QGuiApplication::clipboard()->setText(given, QClipboard::Selection);
                QTest::mouseClick(port, Qt::MiddleButton, Qt::NoModifier, at);
            } else {
                bool accepted = false;
                dragOnto(port, at, given, &accepted);
                EXPECT_TRUE(accepted) << "the pointer shows the cell takes the text";
            }
            QLineEdit* editor = edit.editor();
            ASSERT_NE(editor, nullptr) << "the cell's editor opens with the text";
            EXPECT_EQ(edit.grid->currentIndex().column(), column);
            EXPECT_EQ(editor->text(), QStringLiteral("7.5 "));
        }
    }
    // A grid that is not editable takes nothing and opens nothing.
    Shown shown;
    EditGrid edit(shown);
    edit.grid->setEditable(false);
    ASSERT_TRUE(shown.show());
    bool accepted = true;
    dragOnto(edit.grid->viewport(), edit.grid->visualRect(edit.grid->model()->index(0, 0)).center(),
             QStringLiteral("7"), &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(edit.editor(), nullptr);
}

// The Menu key and Shift+F10 over a one-line box, a grid's open cell editor too, open the box's
// own menu, whose paste takes the box's path for text; over the grid itself they open the list's.
TEST(BoxKinds, TheMenuKeysOverABoxOpenItsOwnMenu) {
    const QKeyCombination keys[] = {QKeyCombination(Qt::Key_Menu), Qt::SHIFT | Qt::Key_F10};
    const auto pasteOf = [](QMenu* menu) -> QAction* {
        const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("edit-paste") || action->text().startsWith(paste)) return action;
        return nullptr;
    };
    for (const QKeyCombination key : keys) {
        for (const bool inGrid : {true, false}) {
            SCOPED_TRACE(std::string(inGrid ? "cell editor " : "box ") + std::to_string(key.toCombined()));
            Shown shown;
            EditGrid edit(shown);
            auto* box = shown.add(new QLineEdit);
            auto* listMenu = new QMenu(edit.grid);
            listMenu->addAction(QStringLiteral("修改"));
            contextKeys::popupOn(edit.grid, listMenu);
            ASSERT_TRUE(shown.show());
            QLineEdit* line = box;
            if (inGrid) {
                edit.grid->setFocus();
                edit.grid->setCurrentIndex(edit.grid->model()->index(0, 0));
                edit.grid->edit(edit.grid->currentIndex());
                line = edit.editor();
                ASSERT_NE(line, nullptr);
            }
            // On the clipboard before the menu opens: the menu offers its paste only then.
            QGuiApplication::clipboard()->setText(QStringLiteral("名\u202E甲\n"));
            line->setFocus();
            line->selectAll();
            QTest::keyClick(line, key.key(), key.keyboardModifiers());
            EXPECT_FALSE(listMenu->isVisible()) << "the list's menu opened over the box";
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no menu opened";
            QAction* paste = pasteOf(menu);
            ASSERT_NE(paste, nullptr) << "not the box's own menu";
            paste->trigger();
            menu->close();
            EXPECT_EQ(line->text(), QStringLiteral("名甲 "));
        }
    }
    // Over the grid with no editor open, the list's menu.
    Shown shown;
    EditGrid edit(shown);
    auto* listMenu = new QMenu(edit.grid);
    listMenu->addAction(QStringLiteral("修改"));
    contextKeys::popupOn(edit.grid, listMenu);
    ASSERT_TRUE(shown.show());
    edit.grid->setFocus();
    edit.grid->setCurrentIndex(edit.grid->model()->index(0, 0));
    QTest::keyClick(edit.grid, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(listMenu->isVisible());
    listMenu->close();
}

// A date pasted, dropped or committed with characters it does not show (a byte-order mark, a bidi
// mark, a zero-width blank) or parted by a document's dashes is the date the user sees: it is taken,
// not refused with a word naming a text that looks like a date.
TEST(BoxKinds, ADateWithCharactersItDoesNotShowIsTheDateShown) {
    ScriptedMessages boxes;
    const QString given[] = {
        QStringLiteral("\uFEFF2025-03-01"),       QStringLiteral("2025\u200B-03-01\u200F"),
        QStringLiteral("\u202A2025/3/1\u202C\n"), QStringLiteral("2025\u201303\u201301"),
        QStringLiteral("2025\u221203\u221201"),
    };
    // The date box opens its own menu, whose paste reads the text as a date.
    std::vector<Way> ways(std::begin(kWays), std::end(kWays));
    ways[2] = {"the context menu's paste", [](QWidget* b, const QString& t) {
                   QGuiApplication::clipboard()->setText(t);
                   QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
                   QCoreApplication::sendEvent(b, &event);
                   QMenu* menu = nullptr;
                   ASSERT_TRUE(until([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
                   for (QAction* action : menu->actions())
                       if (action->objectName() == QLatin1String("edit-paste")) action->trigger();
                   menu->close();
               }};
    for (const Way& way : ways) {
        for (const QString& text : given) {
            SCOPED_TRACE(std::string(way.name) + " " + text.toStdString());
            Shown shown;
            QLineEdit* box = dateOf(shown);
            shown.add(new QLineEdit);
            ASSERT_TRUE(shown.show());
            box->setFocus();
            box->selectAll();
            boxes.shown.clear();
            way.give(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_TRUE(until([&] { return box->displayText() == QStringLiteral("2025-03-01"); }))
                << box->displayText().toStdString();
            settleTurns();
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
        }
    }
}
