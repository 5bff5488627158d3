// The three-pane browse pattern shared by the stamp, contact and order windows, the batch price
// and the opening-stock windows: a navigator on the left picks what the list shows, the list
// pane shows it, the item pane shows the list's current record. The panes talk to each other only
// through the interfaces here, so one set of names serves every window.
#pragma once

#include "app/core/domainfacts.h"
#include "app/core/messageservice.h"
#include "app/ui/toolstates.h"

#include <QString>
#include <QtGlobal>

// A list pane the navigator refreshes: the stamp list, the batch price list, the opening-stock
// list, the contact and order lists.
class ListPane {
public:
    virtual ~ListPane() = default;
    // reGet true runs the navigator's query anew; ActionMode::View after a new choice, Saved
    // after a save, Deleted after a delete.
    virtual void RefreshList(bool reGet, ActionMode mode) = 0;
};

// What the tools and the list ask of a navigator: its class choice.
class NavigatorPane {
public:
    virtual ~NavigatorPane() = default;
    // The class node in force: "" when none, "0" for the tree's root.
    virtual QString classCode() const = 0;
    // A class node is in force (the root counts only with includeRootClass).
    virtual bool IsClassNode(bool includeRootClass = false) const = 0;
};

// What the tools ask of an item pane.
class ItemPane {
public:
    virtual ~ItemPane() = default;
    virtual bool hasRecord() const = 0;
};

// The save tool's exchange with the user around a widget-free save, which never shows a box: it
// answers a refusal (`warning`) or a Yes/No `question` with nothing written. Yes saves again with
// the answer confirmed (save(true)); a refusal is shown once the save's transaction is closed.
template <class Result, class Save> Result saveAsking(Save save) {
    Result r = save(false);
    if (!r.saved && !r.question.isEmpty() && Msg::question(r.question, Msg::Buttons::YesNo) == Msg::Answer::Yes)
        r = save(true);
    if (!r.saved && !r.warning.isEmpty()) Msg::warning(r.warning);
    return r;
}

// The delete tool's exchange with the user between a core's check and its delete: the refusal as
// a warning, or the question Q_ITEM_DELETE_CONFIRM. True when the delete may go ahead.
bool confirmItemDelete(const QString& refusal);

// The window that holds a navigator: it gives the navigator its list pane.
class NavigatorHost {
public:
    virtual ~NavigatorHost() = default;
    virtual ListPane* navigatorList() = 0;
};

// A window that holds the three panes. The tool states are read from its navigator and item
// pane; a missing pane throws AppError 91 for the calling list's error tail.
class BrowseHost : public ToolHost, public NavigatorHost {
public:
    virtual NavigatorPane* navPane() = 0;
    virtual ItemPane* itemPane() = 0;

    QString navClassCode() override;
    bool navIsClassNode() override;
    bool itemHasRecord() override;
};

// A browse host whose panes are of known kinds, for the list pane that works with both.
template <class Navigator, class Item> class BrowseHostOf : public BrowseHost {
public:
    virtual Navigator* browseNav() = 0;
    virtual Item* browseItem() = 0;

    NavigatorPane* navPane() override { return browseNav(); }
    ItemPane* itemPane() override { return browseItem(); }
};
