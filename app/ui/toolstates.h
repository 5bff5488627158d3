// The class, item and picture tools of the browse windows and item dialogs switched from status
// words.
#pragma once

#include <QString>
#include <QtGlobal>

class ActionBar;

// What the tool-state routines read from the window whose tools they switch. The stamp and
// contact windows, their pickers and item dialogs implement it over their panes.
class ToolHost {
public:
    virtual ~ToolHost() = default;
    // The window's tool bar; it must carry every tool key of the routines it is given.
    virtual ActionBar* abMain() = 0;
    // The navigator's selected class: "" when none, "0" for the tree's root.
    virtual QString navClassCode() = 0;
    // A class node other than the root is selected.
    virtual bool navIsClassNode() = 0;
    // The list has a current record.
    virtual bool itemHasRecord() = 0;
};

namespace modStamp {

// Class tools miClassNew, miClassModify, miClassDelete, miClassMove from "Disabled", "New" or
// "Level1"; any other word changes nothing. Failures (no tool bar, a missing tool key) are
// reported under "modStamp.setClassToolStatus()"; tools switched before the failure keep their
// new state.
void setClassToolStatus(ToolHost* host, const QString& status);
// Item tools miItemNew, miItemNewCopy, miItemModify, miItemDelete, miItemSelect from "Disabled"
// (all off) or "UnEdit" (New as navIsClassNode, the rest as itemHasRecord). Reported under
// "modStamp.setItemToolStatus()".
void setItemToolStatus(ToolHost* host, const QString& status);
// Picture tools miPicImport, miPicDelete, miPicView from "edit_has", "edit_no", "unedit_has" or
// "unedit_no". Reported under "modStamp.setPicToolStatus()".
void setPicToolStatus(ToolHost* host, const QString& status);
// Class and item tools of a browse window from its navigator and list: no class -> "Disabled"
// and "UnEdit" or "Disabled" by itemHasRecord; the root -> "New" and "Disabled"; a class ->
// "Level1" and "UnEdit". Throws when the host is missing (AppError 91) or its members fail, for
// the calling list's error tail.
void setToolStatus(ToolHost* host);

} // namespace modStamp
