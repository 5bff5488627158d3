#include "app/ui/longtextbox.h"

#include "app/ui/showntext.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

LongTextBox::LongTextBox(QWidget* parent)
    : QLineEdit(parent),
      m_edits(m_whole, {[this](const Edit& edit, bool undoing) { apply(edit, undoing); },
                        [this] { QLineEdit::selectAll(); }, [this](QKeyEvent* e) { QLineEdit::keyPressEvent(e); }}) {
    setMaxLength(std::numeric_limits<int>::max());
    // Typed, pasted, or set through the line box's own setText.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_setting) return;
        if (m_windowed) {
            takeWindowEdit();
            return;
        }
        // What the box shows is the whole.
        m_partShown = false;
        m_whole.clear();
    });
}

QString LongTextBox::text() const {
    return m_partShown || m_windowed ? m_whole : QLineEdit::text();
}

int LongTextBox::windowSize() const {
    // Some box widths, so that the window moves seldom, and no more: the line box shapes all of it
    // at every key and draws every glyph of it at every blink (rasterising each glyph afresh that a
    // key moved by a fraction of a pixel), whatever part shows. A window of thousands of
    // characters cost tens of milliseconds a key.
    return std::max(256, 4 * shownText::mostShown(font(), std::max(contentsRect().width(), 1)));
}

void LongTextBox::setText(const QString& text) {
    m_edits.forgetSteps();
    m_edits.setAllSelected(false);
    if (hasFocus() && text.size() > windowSize()) {
        m_whole = text;
        m_partShown = false;
        m_windowed = true;
        // A line box set with a text puts its cursor at the end.
        showWindow(text.size(), text.size());
        return;
    }
    m_windowed = false;
    display(text, hasFocus() ? text : partOf(text));
}

QString LongTextBox::partOf(const QString& whole) {
    m_partWidth = std::max(contentsRect().width(), 1);
    // The end of it, as a line box shows a text set into it (its cursor at the end).
    return shownText::cut(whole, font(), m_partWidth, Qt::ElideLeft);
}

void LongTextBox::display(QString whole, QString shown) {
    m_partShown = shown.size() < whole.size();
    m_whole = m_partShown ? std::move(whole) : QString();
    m_setting = true;
    QLineEdit::setText(std::move(shown));
    m_setting = false;
}

void LongTextBox::showPart() {
    const QString whole = text();
    m_windowed = false;
    m_edits.setAllSelected(false);
    const QString part = partOf(whole);
    // A text that shows whole is left as it is, its cursor and undo steps with it.
    if (!m_partShown && part.size() == whole.size() && QLineEdit::text().size() == whole.size()) return;
    display(whole, part);
}

void LongTextBox::showWindow(qsizetype caret, qsizetype anchor) {
    const qsizetype size = m_whole.size();
    caret = std::clamp<qsizetype>(caret, 0, size);
    anchor = std::clamp<qsizetype>(anchor, 0, size);
    const qsizetype window = windowSize();
    const qsizetype low = std::min(caret, anchor), high = std::max(caret, anchor);
    // The caret in the middle; a selection wider than a window widens it.
    qsizetype start = std::max<qsizetype>(0, std::min(caret - window / 2, size - window));
    start = std::min(start, std::max<qsizetype>(0, low - window / 8));
    qsizetype end = std::min(size, std::max(start + window, high + window / 8));
    // Never between the halves of a pair.
    if (start > 0 && m_whole.at(start).isLowSurrogate()) --start;
    if (end < size && end > 0 && m_whole.at(end - 1).isHighSurrogate()) ++end;
    m_offset = start;
    m_shownSize = end - start;
    m_setting = true;
    QLineEdit::setText(m_whole.mid(start, end - start));
    if (caret == anchor)
        QLineEdit::setCursorPosition(int(caret - start));
    else
        QLineEdit::setSelection(int(anchor - start), int(caret - anchor));
    m_setting = false;
}

void LongTextBox::takeWindowEdit() {
    const QString shown = QLineEdit::text();
    const qsizetype before = m_shownSize, now = shown.size();
    // What differs between the window as it was and as it is: the rest of the whole stays.
    qsizetype same = 0;
    const qsizetype most = std::min(before, now);
    while (same < most && m_whole.at(m_offset + same) == shown.at(same))
        ++same;
    qsizetype sameEnd = 0;
    while (sameEnd < most - same && m_whole.at(m_offset + before - 1 - sameEnd) == shown.at(now - 1 - sameEnd))
        ++sameEnd;
    Edit edit;
    edit.at = m_offset + same;
    edit.removed = m_whole.mid(edit.at, before - same - sameEnd);
    edit.inserted = shown.mid(same, now - same - sameEnd);
    m_whole.replace(edit.at, edit.removed.size(), edit.inserted);
    m_shownSize = now;
    m_edits.tookWindowEdit(std::move(edit));
}

void LongTextBox::followCaret() {
    if (!hasFocus()) return;
    if (!m_windowed) {
        // Grown long by a paste or by typing: worked in through a window from now on.
        if (QLineEdit::text().size() <= windowSize()) return;
        const int caret = cursorPosition();
        const int anchor = hasSelectedText() ? (selectionStart() == caret ? selectionEnd() : selectionStart()) : caret;
        m_whole = QLineEdit::text();
        m_windowed = true;
        m_partShown = false;
        showWindow(caret, anchor);
        return;
    }
    const qsizetype margin = windowSize() / 8;
    const qsizetype caret = cursorPosition();
    const bool nearStart = caret < margin && m_offset > 0;
    const bool nearEnd = caret > m_shownSize - margin && m_offset + m_shownSize < m_whole.size();
    // Typed or pasted into, the window grows: cut back to its size around the caret.
    const bool grown = m_shownSize > 2 * qsizetype(windowSize());
    if (!nearStart && !nearEnd && !grown) return;
    qsizetype anchor = caret;
    if (hasSelectedText())
        anchor = selectionStart() == caret ? selectionStart() + selectedText().size() : selectionStart();
    showWindow(m_offset + caret, m_offset + anchor);
}

bool LongTextBox::pasteIntoWhole() {
    if (isReadOnly()) return false;
    const QString pasted = QApplication::clipboard()->text();
    if (!m_windowed) {
        // What the line box can lay out at once it pastes itself, its own undo step with it.
        if (QLineEdit::text().size() - selectedText().size() + pasted.size() <= windowSize()) return false;
        m_whole = QLineEdit::text();
        m_windowed = true;
        m_partShown = false;
        m_edits.setAllSelected(false);
        m_offset = 0;
        m_shownSize = m_whole.size();
    }
    if (m_edits.allSelected()) {
        m_edits.replaceAll(pasted);
        return true;
    }
    qsizetype from = m_offset + cursorPosition(), to = from;
    if (hasSelectedText()) {
        from = m_offset + selectionStart();
        to = from + selectedText().size();
    }
    m_edits.replaceRange(from, to, pasted);
    return true;
}

void LongTextBox::apply(const Edit& edit, bool undoing) {
    const QString& out = undoing ? edit.inserted : edit.removed;
    const QString& in = undoing ? edit.removed : edit.inserted;
    m_whole.replace(edit.at, out.size(), in);
    m_partShown = false;
    m_windowed = true;
    showWindow(edit.at + in.size(), edit.at + in.size());
    emit textEdited(QLineEdit::text());
}

void LongTextBox::undoEdit() {
    if (m_windowed)
        m_edits.undo();
    else
        undo();
}

void LongTextBox::redoEdit() {
    if (m_windowed)
        m_edits.redo();
    else
        redo();
}

void LongTextBox::keyPressEvent(QKeyEvent* e) {
    if (e == QKeySequence::Paste && pasteIntoWhole()) return;
    if (!m_windowed) {
        QLineEdit::keyPressEvent(e);
        followCaret();
        return;
    }
    if (m_edits.keyPress(e, isReadOnly(), false)) return;
    // The ends of the whole text, not of the window.
    const qsizetype caret = m_offset + cursorPosition();
    qsizetype anchor = caret;
    if (hasSelectedText())
        anchor = m_offset +
                 (selectionStart() == cursorPosition() ? selectionStart() + selectedText().size() : selectionStart());
    if (e == QKeySequence::MoveToStartOfLine || e == QKeySequence::MoveToStartOfDocument) return showWindow(0, 0);
    if (e == QKeySequence::MoveToEndOfLine || e == QKeySequence::MoveToEndOfDocument)
        return showWindow(m_whole.size(), m_whole.size());
    if (e == QKeySequence::SelectStartOfLine || e == QKeySequence::SelectStartOfDocument) return showWindow(0, anchor);
    if (e == QKeySequence::SelectEndOfLine || e == QKeySequence::SelectEndOfDocument)
        return showWindow(m_whole.size(), anchor);
    QLineEdit::keyPressEvent(e);
    followCaret();
}

void LongTextBox::mousePressEvent(QMouseEvent* e) {
    m_edits.setAllSelected(false);
    QLineEdit::mousePressEvent(e);
}

void LongTextBox::mouseMoveEvent(QMouseEvent* e) {
    QLineEdit::mouseMoveEvent(e);
    followCaret();
}

void LongTextBox::mouseReleaseEvent(QMouseEvent* e) {
    QLineEdit::mouseReleaseEvent(e);
    followCaret();
}

void LongTextBox::inputMethodEvent(QInputMethodEvent* e) {
    // An input method shows what it composes before it commits it: with all of the text selected,
    // the composing takes the place of all of it (the text composed replaced a window's worth in
    // the middle of a long name).
    if (m_edits.inputMethod(e, isReadOnly())) return;
    QLineEdit::inputMethodEvent(e);
    followCaret();
}

void LongTextBox::contextMenuEvent(QContextMenuEvent* e) {
    // The menu's paste of a long text goes into the whole text, not through the line box.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    const bool writable = !isReadOnly();
    WindowedTextEdits::rewire(menu.get(), "edit-paste", writable && !QApplication::clipboard()->text().isEmpty(),
                              [this] {
                                  if (!pasteIntoWhole()) paste();
                              });
    if (m_windowed) m_edits.rewireMenu(menu.get(), writable);
    menu->exec(e->globalPos());
}

void LongTextBox::focusInEvent(QFocusEvent* e) {
    // Before the line box's own handling, which selects all of it when tabbed into.
    if (m_partShown) {
        if (m_whole.size() > windowSize()) {
            m_partShown = false;
            m_windowed = true;
            m_edits.forgetSteps();
            showWindow(m_whole.size(), m_whole.size());
        } else {
            display(m_whole, m_whole);
        }
    }
    QLineEdit::focusInEvent(e);
    // Tabbed into: all of it is selected, as a line box selects its whole text.
    if (m_windowed && hasSelectedText() && selectedText().size() == QLineEdit::text().size())
        m_edits.setAllSelected(true);
}

void LongTextBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A context menu takes the focus while its Copy and Select All still work on the whole.
    if (e->reason() != Qt::PopupFocusReason && !hasFocus()) showPart();
}

void LongTextBox::resizeEvent(QResizeEvent* e) {
    QLineEdit::resizeEvent(e);
    // Wider than the part was cut for: more of it may show.
    if (m_partShown && contentsRect().width() > m_partWidth) showPart();
}

void LongTextBox::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    if (m_partShown && e->type() == QEvent::FontChange) showPart();
}
