// What a box worked in through a window of a long text (MemoBox, LongTextBox) does on the whole
// text itself rather than in the window: the undo steps, select all, and what follows select all
// (copy, cut, delete, typing, an input method's text, the context menu's tools). The box keeps the
// whole text and lays its window out; it hands this the whole text to read, a way to apply an edit
// to it, and its text box's own select all and key handling.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QInputMethodEvent;
class QKeyEvent;
class QMenu;

class WindowedTextEdits {
public:
    struct Edit {
        qsizetype at = 0;
        QString removed, inserted;
    };
    struct Box {
        // Applies an edit to the whole text and shows the window again, the caret after what it
        // put in; undoing, the edit is taken back.
        std::function<void(const Edit& edit, bool undoing)> apply;
        // The text box's own select all, of what it holds.
        std::function<void()> selectShown;
        // The text box's own handling of a key.
        std::function<void(QKeyEvent* e)> ownKey;
    };

    WindowedTextEdits(const QString& whole, Box box);

    // The whole text is selected, beyond the window.
    bool allSelected() const { return m_allSelected; }
    void setAllSelected(bool all) { m_allSelected = all; }

    void forgetSteps();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    void undo();
    void redo();

    // A change the text box made in the window, already put into the whole text: one undo step.
    void tookWindowEdit(Edit edit);
    // The whole text's characters from from to to replaced: one undo step.
    void replaceRange(qsizetype from, qsizetype to, const QString& with);
    void replaceAll(const QString& with) { replaceRange(0, m_whole.size(), with); }

    // A key pressed while the box works through a window: undo, redo, select all, and what follows
    // select all. True when it was handled here; false leaves it to the box. Multi-line: a paste
    // is the box's own (it puts it into the whole text) and Enter types a line end.
    bool keyPress(QKeyEvent* e, bool readOnly, bool multiLine);
    // An input method's text while all is selected replaces all of it, and so does what it
    // composes before it commits, not the window the text box holds. True when the text was
    // taken here; false leaves the event to the text box.
    bool inputMethod(QInputMethodEvent* e, bool readOnly);
    // The context menu's undo, redo and select all work on the whole text, and so do copy, cut and
    // delete while all of it is selected.
    void rewireMenu(QMenu* menu, bool writable);
    // The menu's tool of that object name does run instead of its own action.
    static void rewire(QMenu* menu, const char* name, bool enabled, const std::function<void()>& run);

private:
    const QString& m_whole;
    Box m_box;
    bool m_allSelected = false;
    std::vector<Edit> m_undo, m_redo;
};
