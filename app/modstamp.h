// Next ids of the number-keyed tables, and the class, item and picture tools of the browse
// windows and item dialogs switched from status words.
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

// The next id of field in table for the logged-in user's range: 1..99999 for the built-in
// administrator (the shipped catalogue), 100001 and up for everyone else; 100000 is never given.
// Table and field must be a table and its column in the schema.
//
// Callers must go on only with an answer above 0, and insert their row at once:
//  -1  the administrator's range is full; "ID已达到上限(99999)！" has been shown.
//   0  the id could not be read (unknown table or field, database failure); logged under
//      "modStamp.getNewId()", nothing shown. No row may ever be written with id 0.
qint32 getNewId(const QString& table, const QString& field);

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
