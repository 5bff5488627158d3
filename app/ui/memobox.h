// A multi-line box for a text of any length: a stamp's or a contact's description and a stamp's
// remark have no limit, and a paste may make one a million characters long.
//
// A text box lays out a whole paragraph whenever it is set or edited and draws all of its lines at
// every caret blink, however little of it shows: a description of 1,000,000 characters took a
// pane seconds to show, about a second a key and a second a blink. So this box never gives the text
// box more than a window of a few screenfuls of its text. The window starts at the text's start;
// it moves with the caret before the caret reaches an edge, and with the scroll bar when it is
// scrolled to an end of the window that is not an end of the text. The keys, the mouse, the input
// method and the clipboard work in the window as in any text box, each change is put into the whole
// text. What a window cannot hold is done on the whole text itself: Ctrl+Home and Ctrl+End (with
// Shift too), select all and what follows it (copy, cut, delete, typing, paste), undo and redo, and
// a paste or a drop longer than a window. Its "text" property, as the tag helpers and the record
// forms read and write it, is always the whole text; so is text() called on the box itself. A text
// that fits a window is in the text box whole, with the text box's own undo.
#pragma once

#include "app/ui/windowedtextedits.h"

#include <QPlainTextEdit>
#include <QString>

class MemoBox : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    explicit MemoBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& given);
    // Whether the box holds only a window of its text now.
    bool editsThroughWindow() const { return m_windowed; }
    // The most characters a window holds at the box's size and font.
    int windowSize() const;
    // Where the window starts in the whole text.
    qsizetype windowStart() const { return m_offset; }
    // The caret's place in the whole text.
    qsizetype caretInWhole() const;

    // Undo and redo on the whole text, through a window or not.
    void undoEdit();
    void redoEdit();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    using Edit = WindowedTextEdits::Edit;

    // text with its line ends as the text box keeps them.
    static QString lineEndsAsShown(QString text);
    // The text box's text as the box's text has it (its paragraph breaks as line ends).
    QString shownText() const;
    // Works in the whole text through a window holding caret and anchor (places in the whole);
    // the window starts at start when it is given, else the caret stands in it a quarter down.
    void showWindow(qsizetype caret, qsizetype anchor, qsizetype start = -1);
    // The window moved when the caret came near an edge, or cut back when typing grew it.
    void followCaret();
    // The window moved on when it is scrolled to an end that is not an end of the text.
    void followScroll();
    // A change the text box made in the window, put into the whole text.
    void takeWindowEdit();
    // Inserted into the whole text over the selection (all of it when all is selected) when the
    // window is shown or would grow past a window; false when the text box is to insert it itself.
    bool insertIntoWhole(const QString& given);
    // Applies an edit to the whole text, the caret after what it put in.
    void apply(const Edit& edit, bool undoing);
    // The caret and the anchor of the text box's selection, as places in the whole text.
    std::pair<qsizetype, qsizetype> caretAndAnchor() const;

    QString m_whole; // while a window is shown
    bool m_windowed = false;
    qsizetype m_offset = 0; // where the window starts in the whole text
    QString m_shown;        // the window as the whole text last had it
    bool m_setting = false; // the box's own change of what it shows
    WindowedTextEdits m_edits;
};
