// The stamp item pane: one stamp with its catalogue fields, pictures, themes, trades, price
// history and statistics, shown read-only in the stamp window and the picker, and editable in
// the stamp dialog.
#pragma once

#include <QString>
#include <QWidget>

class StampItemTab : public QWidget {
    Q_OBJECT
public:
    explicit StampItemTab(QWidget* parent = nullptr);

    // readOnly: the browse windows show the pane read-only; the stamp dialog edits in it.
    void Init(bool readOnly);
    void SetStyle();
    // Loads the stamp with that id; "" clears the pane.
    void setItem(const QString& id);

    // Plain stored values: the list pane sets them after each refresh.
    bool HasRecord = false;
    QString IDCurr;

signals:
    // Something was saved (reGet: the list must be read again) or deleted.
    void ItemChange(bool reGet, int actionMode);
};
