// One number group of a navigator's search face: a check box and a field list on one line, below
// them a panel with one value and its comparison, or a range "从 … 至 …". The stamp navigator has
// two (prices and copies held); the batch price and opening-stock windows reuse them.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class NumberFilterBox : public QWidget {
    Q_OBJECT
public:
    explicit NumberFilterBox(QWidget* parent = nullptr);

    QCheckBox* chk = nullptr;                  // the group is part of the search
    QComboBox* cbo = nullptr;                  // the field compared
    QWidget* panel = nullptr;                  // shown while chk is ticked
    QRadioButton* opt[2] = {nullptr, nullptr}; // 0 one value, 1 a range
    QComboBox* cboOne = nullptr;               // the comparison of the one value
    QLineEdit* txtOne = nullptr;
    QLineEdit* txtBegin = nullptr;
    QLineEdit* txtEnd = nullptr;

    bool isRange() const;
    // The typing box that is in use and holds no number (empty, or a text that is none), or
    // nullptr: where the search's warning sends the focus.
    QLineEdit* unreadBox() const;
    // Enables the boxes of the chosen form (one value or a range) and locks the others.
    void showForm();
};
