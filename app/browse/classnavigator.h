// The part every class navigator shares (stamps, contacts, orders, batch prices, opening stock):
// the class tree, the class tools, the ordering of the list and the search button, and the host
// whose list pane it refreshes. The feature's navigator builds its tabs around these controls and
// supplies what only it knows: the class dialog, the delete with its own usage check, the query.
#pragma once

#include "app/browse/browsehost.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QTreeWidget;

class ClassNavigator : public QWidget, public NavigatorPane {
    Q_OBJECT
public:
    explicit ClassNavigator(QWidget* parent = nullptr);

    // The class tools of the host's tool bar.
    void ClassNew();
    void ClassModify();
    void ClassMove();
    virtual void ClassDelete() = 0;

    int CboOrderByFieldListIndex() const;
    void setCboOrderByFieldListIndex(int index);
    int CboOrderBySortListIndex() const;
    void setCboOrderBySortListIndex(int index);

    // Made here, placed by the feature's navigator.
    QTreeWidget* treClass = nullptr;
    QComboBox* cboOrderByField = nullptr;
    QComboBox* cboOrderBySort = nullptr;
    QPushButton* cmdSearch = nullptr;

    virtual void cmdSearch_Click() = 0;

protected:
    // The class dialog in mode New, Modify or Move on the navigator's class tree.
    virtual void openClassDialog(ActionMode mode, const char* context) = 0;
    // Asks the host's list pane for a new query.
    void refreshHostList();
    static QTreeWidget* makeTree(QWidget* parent);

    // While one lives, selections the program makes (tree fills, the class dialog, a delete)
    // apply nothing.
    class Quiet {
    public:
        explicit Quiet(ClassNavigator* nav) : m_nav(nav) { m_nav->m_quiet = true; }
        ~Quiet() { m_nav->m_quiet = false; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        ClassNavigator* m_nav;
    };

    NavigatorHost* m_host = nullptr;
    bool m_quiet = false;
};
