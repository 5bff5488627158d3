#include "app/ui/memobox.h"

#include "app/ui/showntext.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <utility>

MemoBox::MemoBox(QWidget* parent)
    : QPlainTextEdit(parent), m_edits(m_whole, {[this](const Edit& edit, bool undoing) { apply(edit, undoing); },
                                                [this] { QPlainTextEdit::selectAll(); },
                                                [this](QKeyEvent* e) { QPlainTextEdit::keyPressEvent(e); }}) {
    // Tab goes on to the next box, as everywhere else in a form; a memo needs no tab characters.
    setTabChangesFocus(true);
    // Typed, pasted, dropped, or set through the text box's own setPlainText.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_setting && m_windowed) takeWindowEdit();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(); });
}

QString MemoBox::shownText() const {
    // The text box keeps paragraph breaks as paragraph separators; its plain text would also turn
    // no-break spaces into blanks, which the whole text keeps.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

QString MemoBox::lineEndsAsShown(QString text) {
    // The text box takes a carriage return, with a line feed after it or not, and a paragraph
    // separator each as one line end; taken so before a window is cut from the whole text, each
    // place in a window is the same place in the whole.
    if (text.contains(QLatin1Char('\r')) || text.contains(QChar::ParagraphSeparator)) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    return text;
}

QString MemoBox::text() const {
    return m_windowed ? m_whole : shownText();
}

int MemoBox::windowSize() const {
    // Twice what the box can show, so that it scrolls a screenful within the window before the
    // window moves, and no more: the text box lays out all of a paragraph at every key and draws
    // every line of it at every blink.
    const QSize view = viewport()->size();
    const int lines = std::max(1, view.height() / std::max(1, fontMetrics().lineSpacing()) + 1);
    const int perLine = shownText::mostShown(font(), std::max(view.width(), 1));
    return std::max(1024, 2 * lines * perLine);
}

qsizetype MemoBox::caretInWhole() const {
    return caretAndAnchor().first;
}

std::pair<qsizetype, qsizetype> MemoBox::caretAndAnchor() const {
    const QTextCursor c = textCursor();
    const qsizetype base = m_windowed ? m_offset : 0;
    return {base + c.position(), base + c.anchor()};
}

void MemoBox::setText(const QString& given) {
    const QString text = lineEndsAsShown(given);
    m_edits.forgetSteps();
    m_edits.setAllSelected(false);
    if (text.size() > windowSize()) {
        m_whole = text;
        m_windowed = true;
        // A text box set with a text shows its start, the caret there.
        showWindow(0, 0, 0);
        return;
    }
    m_windowed = false;
    m_whole.clear();
    m_shown.clear();
    m_offset = 0;
    m_setting = true;
    document()->setUndoRedoEnabled(true);
    setPlainText(text);
    m_setting = false;
}

void MemoBox::showWindow(qsizetype caret, qsizetype anchor, qsizetype start) {
    const qsizetype size = m_whole.size();
    caret = std::clamp<qsizetype>(caret, 0, size);
    anchor = std::clamp<qsizetype>(anchor, 0, size);
    const qsizetype window = windowSize();
    const qsizetype low = std::min(caret, anchor), high = std::max(caret, anchor);
    if (start < 0) start = caret - window / 4;
    start = std::clamp<qsizetype>(start, 0, std::max<qsizetype>(0, size - window));
    // A selection wider than a window widens it.
    start = std::min(start, std::max<qsizetype>(0, low - window / 8));
    qsizetype end = std::min(size, std::max(start + window, high + window / 8));
    // Never between the halves of a pair.
    if (start > 0 && m_whole.at(start).isLowSurrogate()) --start;
    if (end < size && end > 0 && m_whole.at(end - 1).isHighSurrogate()) ++end;
    m_offset = start;
    m_setting = true;
    document()->setUndoRedoEnabled(false);
    setPlainText(m_whole.mid(start, end - start));
    // What the text box holds, as it reads it back: should it have changed a character the line
    // ends above do not cover, the whole text follows, so that places still match.
    m_shown = shownText();
    if (m_shown.size() != end - start) m_whole.replace(start, end - start, m_shown);
    QTextCursor c = textCursor();
    const qsizetype shownSize = m_shown.size();
    c.setPosition(int(std::clamp<qsizetype>(anchor - start, 0, shownSize)));
    c.setPosition(int(std::clamp<qsizetype>(caret - start, 0, shownSize)), QTextCursor::KeepAnchor);
    setTextCursor(c);
    m_setting = false;
}

void MemoBox::takeWindowEdit() {
    const QString shown = shownText();
    const qsizetype before = m_shown.size(), now = shown.size();
    // What differs between the window as it was and as it is: the rest of the whole stays.
    qsizetype same = 0;
    const qsizetype most = std::min(before, now);
    while (same < most && m_shown.at(same) == shown.at(same))
        ++same;
    qsizetype sameEnd = 0;
    while (sameEnd < most - same && m_shown.at(before - 1 - sameEnd) == shown.at(now - 1 - sameEnd))
        ++sameEnd;
    Edit edit;
    edit.at = m_offset + same;
    edit.removed = m_shown.mid(same, before - same - sameEnd);
    edit.inserted = shown.mid(same, now - same - sameEnd);
    m_shown = shown;
    if (edit.removed.isEmpty() && edit.inserted.isEmpty()) return;
    m_whole.replace(edit.at, edit.removed.size(), edit.inserted);
    m_edits.tookWindowEdit(std::move(edit));
}

void MemoBox::followCaret() {
    const auto [caret, anchor] = caretAndAnchor();
    if (!m_windowed) {
        // Grown long by typing: worked in through a window from now on.
        if (document()->characterCount() - 1 <= windowSize()) return;
        m_whole = shownText();
        m_windowed = true;
        m_edits.forgetSteps();
        showWindow(caret, anchor);
        return;
    }
    const qsizetype window = windowSize();
    const qsizetype margin = window / 8;
    const qsizetype inWindow = caret - m_offset;
    const bool nearStart = inWindow < margin && m_offset > 0;
    const bool nearEnd = inWindow > m_shown.size() - margin && m_offset + m_shown.size() < m_whole.size();
    // Typed into, the window grows: cut back to its size around the caret.
    const bool grown = m_shown.size() > 2 * window;
    if (!nearStart && !nearEnd && !grown) return;
    showWindow(caret, anchor);
}

void MemoBox::followScroll() {
    if (m_setting || !m_windowed) return;
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum() && m_offset + m_shown.size() < m_whole.size();
    const bool atStart = bar->value() == bar->minimum() && m_offset > 0;
    if (!atEnd && !atStart) return;
    // The line at the top stays at the top; the window moves on past it, a quarter of it kept
    // above when scrolling on down, three quarters when scrolling back up.
    const qsizetype top = m_offset + cursorForPosition(QPoint(0, 0)).position();
    const qsizetype window = windowSize();
    const qsizetype start = std::max<qsizetype>(0, atEnd ? top - window / 4 : top - 3 * window / 4);
    const qsizetype end = std::min(m_whole.size(), start + window);
    // The caret goes with the text it was in when that stays in the window, else to the top line.
    auto [caret, anchor] = caretAndAnchor();
    if (caret < start || caret > end || anchor < start || anchor > end) caret = anchor = top;
    showWindow(caret, anchor, start);
    // The text that was at the top back at the top: the view scrolls by lines.
    QTextCursor at = textCursor();
    at.setPosition(int(std::clamp<qsizetype>(top - m_offset, 0, m_shown.size())));
    m_setting = true;
    const int line = std::max(1, fontMetrics().lineSpacing());
    for (int i = 0; i < 3; ++i) {
        const int off = cursorRect(at).top() / line;
        if (off == 0) break;
        bar->setValue(bar->value() + off);
    }
    m_setting = false;
}

bool MemoBox::insertIntoWhole(const QString& given) {
    const QString inserted = lineEndsAsShown(given);
    if (isReadOnly()) return false;
    if (!m_windowed) {
        // What the text box can lay out at once it inserts itself, its own undo step with it.
        const qsizetype after = document()->characterCount() - 1 - textCursor().selectedText().size() + inserted.size();
        if (after <= windowSize()) return false;
        m_whole = shownText();
        m_windowed = true;
        m_offset = 0;
        m_shown = m_whole;
        m_edits.forgetSteps();
    }
    if (m_edits.allSelected()) {
        m_edits.replaceAll(inserted);
        return true;
    }
    const auto [caret, anchor] = caretAndAnchor();
    m_edits.replaceRange(std::min(caret, anchor), std::max(caret, anchor), inserted);
    return true;
}

void MemoBox::apply(const Edit& edit, bool undoing) {
    const QString& out = undoing ? edit.inserted : edit.removed;
    const QString& in = undoing ? edit.removed : edit.inserted;
    m_whole.replace(edit.at, out.size(), in);
    m_windowed = true;
    showWindow(edit.at + in.size(), edit.at + in.size());
}

void MemoBox::undoEdit() {
    if (m_windowed)
        m_edits.undo();
    else
        undo();
}

void MemoBox::redoEdit() {
    if (m_windowed)
        m_edits.redo();
    else
        redo();
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
    // A paste or a drop: into the whole text when the window is shown or would grow past one.
    if (source && source->hasText() && insertIntoWhole(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
    followCaret();
}

void MemoBox::keyPressEvent(QKeyEvent* e) {
    if (!m_windowed) {
        QPlainTextEdit::keyPressEvent(e);
        followCaret();
        return;
    }
    if (m_edits.keyPress(e, isReadOnly(), true)) return;
    // The ends of the whole text, not of the window.
    const auto [caret, anchor] = caretAndAnchor();
    if (e == QKeySequence::MoveToStartOfDocument) return showWindow(0, 0);
    if (e == QKeySequence::MoveToEndOfDocument) return showWindow(m_whole.size(), m_whole.size());
    if (e == QKeySequence::SelectStartOfDocument) return showWindow(0, anchor);
    if (e == QKeySequence::SelectEndOfDocument) return showWindow(m_whole.size(), anchor);
    QPlainTextEdit::keyPressEvent(e);
    followCaret();
}

void MemoBox::mousePressEvent(QMouseEvent* e) {
    m_edits.setAllSelected(false);
    QPlainTextEdit::mousePressEvent(e);
}

void MemoBox::mouseMoveEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseMoveEvent(e);
    if (m_windowed) followCaret();
}

void MemoBox::mouseReleaseEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseReleaseEvent(e);
    followCaret();
}

void MemoBox::inputMethodEvent(QInputMethodEvent* e) {
    if (m_edits.inputMethod(e, isReadOnly())) return;
    QPlainTextEdit::inputMethodEvent(e);
    followCaret();
}

void MemoBox::contextMenuEvent(QContextMenuEvent* e) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu(e->pos()));
    if (!m_windowed) {
        menu->exec(e->globalPos());
        followCaret();
        return;
    }
    // Paste goes through insertFromMimeData.
    m_edits.rewireMenu(menu.get(), !isReadOnly());
    menu->exec(e->globalPos());
}

void MemoBox::resizeEvent(QResizeEvent* e) {
    QPlainTextEdit::resizeEvent(e);
    // Grown taller or wider than its window fills: a window that no longer reaches past the view
    // could not be scrolled on.
    if (!m_windowed || m_setting) return;
    if (m_shown.size() >= windowSize() || m_offset + m_shown.size() >= m_whole.size()) return;
    const auto [caret, anchor] = caretAndAnchor();
    showWindow(caret, anchor, m_offset);
}
