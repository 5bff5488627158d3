// The boxes the item panes are built of.
#pragma once

#include <initializer_list>

#include <QPlainTextEdit>
#include <QString>

class QGridLayout;
class QLabel;
class QTabWidget;
class QLineEdit;
class QWidget;

// A multi-line box with a "text" property, so the tag-and-text helpers serve it like a line box.
class MemoBox : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ toPlainText WRITE setPlainText)
public:
    // Tab goes on to the next box, as everywhere else in a form; a memo needs no tab characters.
    explicit MemoBox(QWidget* parent = nullptr) : QPlainTextEdit(parent) { setTabChangesFocus(true); }
};

namespace paneBoxes {

// The pane's tab panel "tabMain", filling the pane.
QTabWidget* tabPanel(QWidget* pane);
// A line box with the object name name.
QLineEdit* textBox(QWidget* parent, const char* name);
// The caption of a box, set right so it stands against the box.
QLabel* label(QWidget* parent, const QString& text);
// The caption and its box in a grid of two label-and-box pairs a row: pair 0 in columns 0 and 1,
// pair 1 in columns 2 and 3.
void addPair(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* box);
// Tab goes through the widgets in this order, the order in which a form is read; a null entry
// is left out.
void tabChain(std::initializer_list<QWidget*> widgets);

} // namespace paneBoxes
