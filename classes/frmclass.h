// The class dialog: adds a class to a class tree, renames one, moves one with its subtree, or
// picks one for the record of an item pane. It shows its own copy of the tree, built from the
// class array; the writes are modClass's, and the caller's trees change only after the write has
// been committed, so a failed save leaves no node behind.
#pragma once

#include "app/core/columnsettings.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the dialog reads and writes of the item pane it picks a class for (stamp and contact item
// panes).
class ClassPickHost {
public:
    virtual ~ClassPickHost() = default;
    // The record's class code; "" when none.
    virtual QString classCode() const = 0;
    // The class name the pane shows.
    virtual QString ClassName() const = 0;
    virtual bool readOnly() const = 0;
    // Puts the code into the pane's class box (the name shown from the class array);
    // isSetOriValue false leaves the code kept at load, so the record counts as changed.
    virtual void setClassCode(const QString& code, bool isSetOriValue) = 0;
};

class frmClass : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeRename = 1, ModeMove = 5, ModePick = 11 };

    explicit frmClass(QWidget* parent = nullptr);

    // Prepares the dialog; the caller then shows it modal. Navigators pass their table
    // ("tStampClass" or "tContactClass"), its class array, mode 0, 1 or 5, their class tree and
    // search-range tree, and no pane; item panes pass mode 11, no trees and themselves.
    void setActionType(const QString& tableName, XArrayPtr xClass, int ActionMode, QTreeWidget* objTre,
                       QTreeWidget* objSearch, ClassPickHost* mixItem);

    // True when the dialog did its work and closed.
    bool cmdOk_Click();
    void cmdCancel_Click();

    int actionMode() const { return m_mode; }

    QTreeWidget* treClass = nullptr;
    QLabel* lblAction = nullptr;
    QComboBox* cboPosition = nullptr;
    QLineEdit* txtClassName = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void treClass_NodeClick(QTreeWidgetItem* node);
    void updateOk();
    bool moveTargetValid(QTreeWidgetItem* target) const;
    QTreeWidgetItem* chosenNode() const;
    QTreeWidgetItem* movedNode() const;
    void afterNew(qint32 code, qint32 level, const QString& name, const QString& chosenKey, int index);
    void afterRename(const QString& key, const QString& name);
    void afterMove(qint32 code, qint32 newParent, qint32 newLevel, const QString& targetKey, bool targetHadChildren,
                   int index);

    QString m_table;
    XArrayPtr m_array;
    int m_mode = ModeNew;
    QTreeWidget* m_objTre = nullptr;
    QTreeWidget* m_objSearch = nullptr;
    ClassPickHost* m_mixItem = nullptr;
    QString m_openingKey;
    // The name the class had when a rename opened: the rename writes only over that one.
    QString m_openingName;
    QString m_currentKey;
    bool m_loading = false;
};
