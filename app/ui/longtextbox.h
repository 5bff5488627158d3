// A line box for a text of any length: a stamp's name has no limit, and a paste may make it a
// million characters long.
//
// A line box lays its whole text out and draws its whole line whenever it is set or edited, and
// at every caret blink, however little of it shows: a name of 10,000 characters took a pane tens
// of milliseconds at every record, one of 1,000,000 seconds at every key. So this box never gives
// the line box more than what can show and some room around it. While nobody works in it, it holds
// the part its width can show (see showntext.h), the end of it, where a line box set with a text
// puts its cursor. Focused (a click, Tab), a text longer than a window of a few box widths is
// edited through such a window around the caret: the keys, the mouse, the input method and the
// clipboard work in the window as in any line box, each change is put into the whole text, and the
// window moves with the caret before it reaches an edge. What a window cannot hold is done on the
// whole text itself: Home and End (with Shift too), select all and what follows it (copy, cut,
// delete, typing, paste), undo and redo. Its "text" property, as the tag helpers and the record
// forms read and write it, is always the whole text; so is text() called on the box itself.
// Nothing is cut off in the line box's own way either: it takes texts longer than a line box's
// usual 32,767 characters.
#pragma once

#include "app/ui/windowedtextedits.h"

#include <QLineEdit>

class LongTextBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    explicit LongTextBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Whether the box shows only a part of its text now, nobody working in it.
    bool showsPart() const { return m_partShown; }
    // Whether the box is being worked in through a window of its text.
    bool editsThroughWindow() const { return m_windowed; }
    // The most characters a window holds at the box's width and font.
    int windowSize() const;

    // Undo and redo on the whole text, through a window or not.
    void undoEdit();
    void redoEdit();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    using Edit = WindowedTextEdits::Edit;

    // What the box can show of whole at its width.
    QString partOf(const QString& whole);
    // Lays shown out, whole being the box's text.
    void display(QString whole, QString shown);
    // Shows the part of the text when the box cannot show it whole.
    void showPart();
    // Works in the whole text through a window holding caret and anchor (places in the whole).
    void showWindow(qsizetype caret, qsizetype anchor);
    // The window moved when the caret came near an edge, or taken up when a text grew long.
    void followCaret();
    // A change the line box made in the window, put into the whole text.
    void takeWindowEdit();
    // A paste put into the whole text at the caret (or over the selection, all of it selected too)
    // when the line box would lay out more than a window at once; false when the line box is to
    // paste itself.
    bool pasteIntoWhole();
    // Applies an edit to the whole text, the caret after what it put in.
    void apply(const Edit& edit, bool undoing);

    QString m_whole; // while a part or a window is shown
    bool m_partShown = false;
    bool m_windowed = false;
    qsizetype m_offset = 0;    // where the window starts in the whole text
    qsizetype m_shownSize = 0; // the window's size as it was laid out
    bool m_setting = false;    // the box's own change of what it shows
    int m_partWidth = 0;       // the width the part was cut for
    WindowedTextEdits m_edits;
};
