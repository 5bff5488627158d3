// The boxes the item panes are built of.
#pragma once

#include "app/ui/memobox.h"

#include <QString>
#include <initializer_list>

class QGridLayout;
class QLabel;
class QTabWidget;
class QLineEdit;
class QWidget;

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
