#include "app/ui/longtextbox.h"

#include "app/ui/showntext.h"

#include <QEvent>
#include <QFocusEvent>
#include <algorithm>
#include <limits>
#include <utility>

LongTextBox::LongTextBox(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    // Typed, pasted, or set through the line box's own setText: what the box shows is the whole.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_setting) return;
        m_partShown = false;
        m_whole.clear();
    });
}

QString LongTextBox::text() const {
    return m_partShown ? m_whole : QLineEdit::text();
}

void LongTextBox::setText(const QString& text) {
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
    const QString part = partOf(whole);
    // A text that shows whole is left as it is, its cursor and undo steps with it.
    if (!m_partShown && part.size() == whole.size()) return;
    display(whole, part);
}

void LongTextBox::focusInEvent(QFocusEvent* e) {
    // Before the line box's own handling, which selects all of it when tabbed into.
    if (m_partShown) display(m_whole, m_whole);
    QLineEdit::focusInEvent(e);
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
