/*
 * Keeps the undo and redo stacks for a box that shows only a window of a long text, and decides
 * which keys, input-method events and menu actions work on the whole text instead of the window.
 * Every change goes through the box's apply callback, which alters the string m_whole refers to,
 * so that string must outlive this object. A new edit clears the redo stack. Select all sets a
 * flag that later keys, input and menu actions read; most other input clears it.
 */
#include "app/ui/windowedtextedits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>
#include <iterator>
#include <utility>

WindowedTextEdits::WindowedTextEdits(const QString& whole, Box box) : m_whole(whole), m_box(std::move(box)) {}

void WindowedTextEdits::forgetSteps() {
    m_undo.clear();
    m_redo.clear();
}

void WindowedTextEdits::undo() {
    if (m_undo.empty()) return;
    Edit edit = std::move(m_undo.back());
    m_undo.pop_back();
    m_box.apply(edit, true);
    m_redo.push_back(std::move(edit));
}

void WindowedTextEdits::redo() {
    if (m_redo.empty()) return;
    Edit edit = std::move(m_redo.back());
    m_redo.pop_back();
    m_box.apply(edit, false);
    m_undo.push_back(std::move(edit));
}

void WindowedTextEdits::tookWindowEdit(Edit edit) {
    m_allSelected = false;
    m_redo.clear();
    m_undo.push_back(std::move(edit));
}

void WindowedTextEdits::replaceRange(qsizetype from, qsizetype to, const QString& with) {
    // The removed text is read before apply changes the string; e.g. from 2 to 5 on "abcdefg"
    // stores "cde" for undo.
    Edit edit{from, m_whole.mid(from, to - from), with};
    m_redo.clear();
    m_allSelected = false;
    m_box.apply(edit, false);
    m_undo.push_back(std::move(edit));
}

bool WindowedTextEdits::keyPress(QKeyEvent* e, bool readOnly, bool multiLine) {
    if (e == QKeySequence::Undo) {
        undo();
        return true;
    }
    if (e == QKeySequence::Redo) {
        redo();
        return true;
    }
    if (e == QKeySequence::SelectAll) {
        m_allSelected = true;
        m_box.selectShown();
        return true;
    }
    // Ctrl or Shift pressed on the way to Ctrl+V or Shift+Delete leaves all of it selected.
    static constexpr Qt::Key kModifiers[] = {Qt::Key_Shift,   Qt::Key_Control, Qt::Key_Meta,
                                             Qt::Key_Alt,     Qt::Key_AltGr,   Qt::Key_Super_L,
                                             Qt::Key_Super_R, Qt::Key_Hyper_L, Qt::Key_Hyper_R};
    // A modifier alone goes to the box and is consumed without clearing m_allSelected, so the Ctrl
    // pressed before V keeps the whole selection.
    if (std::find(std::begin(kModifiers), std::end(kModifiers), e->key()) != std::end(kModifiers)) {
        m_box.ownKey(e);
        return true;
    }
    // Copy, cut, paste and typing act on the whole text only after select all; otherwise the box
    // handles the key in its window.
    if (!m_allSelected) return false;
    const QString typed = e->text();
    if (e == QKeySequence::Copy) {
        QApplication::clipboard()->setText(m_whole);
        return true;
    }
    if (e == QKeySequence::Cut && !readOnly) {
        QApplication::clipboard()->setText(m_whole);
        replaceAll(QString());
        return true;
    }
    if (multiLine && e == QKeySequence::Paste) {
        // Through the box's own paste, all of it replaced.
        m_box.ownKey(e);
        return true;
    }
    const bool lineEnd = multiLine && !typed.isEmpty() && typed.at(0) == u'\r';
    if (readOnly) {
        // Nothing to write; a key that moves leaves the whole selection.
    } else if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        replaceAll(QString());
        return true;
    } else if (!typed.isEmpty() && (typed.at(0).isPrint() || lineEnd) && !(e->modifiers() & Qt::ControlModifier)) {
        // Enter arrives as "\r" and is written as "\n". Ctrl combinations are never taken as typed
        // text.
        replaceAll(multiLine && typed == QLatin1String("\r") ? QStringLiteral("\n") : typed);
        return true;
    }
    // Any other key, such as a caret move, ends the whole selection and is left to the box.
    m_allSelected = false;
    return false;
}

bool WindowedTextEdits::inputMethod(QInputMethodEvent* e, bool readOnly) {
    if (!m_allSelected || readOnly) return false;
    if (!e->commitString().isEmpty()) {
        replaceAll(e->commitString());
        return true;
    }
    // A composition that starts while all is selected first empties the whole text. replaceAll
    // also clears m_allSelected, so the text box then handles the preedit and the later commit.
    if (!e->preeditString().isEmpty()) replaceAll(QString());
    return false;
}

void WindowedTextEdits::rewire(QMenu* menu, const char* name, bool enabled, const std::function<void()>& run) {
    for (QAction* a : menu->actions()) {
        if (a->objectName() != QLatin1String(name)) continue;
        // disconnect drops every connection of the action, the box's own included, so only run
        // fires.
        a->disconnect();
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, run);
    }
}

void WindowedTextEdits::rewireMenu(QMenu* menu, bool writable) {
    rewire(menu, "edit-undo", writable && canUndo(), [this] { undo(); });
    rewire(menu, "edit-redo", writable && canRedo(), [this] { redo(); });
    rewire(menu, "select-all", !m_whole.isEmpty(), [this] {
        m_allSelected = true;
        m_box.selectShown();
    });
    // Copy, cut and delete keep the box's own actions unless the whole text is selected.
    if (!m_allSelected) return;
    rewire(menu, "edit-copy", true, [this] { QApplication::clipboard()->setText(m_whole); });
    rewire(menu, "edit-cut", writable, [this] {
        QApplication::clipboard()->setText(m_whole);
        replaceAll(QString());
    });
    rewire(menu, "edit-delete", writable, [this] { replaceAll(QString()); });
}
