// The column-settings editor without its window: a working copy of one group's column-settings
// array, the four moves that renumber it, the comparison with the shared array, and Apply, which
// writes the changed rows and hands the result to every holder of the shared array.
#pragma once

#include "app/core/columnsettings.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace OptionList {

// The groups the editor offers and the caption of the dialog for each; any other group keeps the
// dialog's own caption.
QString captionForGroup(int group);

// Widths beyond this are a typing slip rather than a column: some 1300 pixels.
constexpr qint64 kMaxWidthTwips = 20000;
// A typed width as a whole number of twips in 0..kMaxWidthTwips, read as a count box reads it
// (boxText::readTypedCount); false for anything else.
bool parseWidth(const QVariant& typed, qint64& width);
// The word refusing a typed width: "列宽“1e5”不是 0 到 20000 之间的整数，未收下。".
QString widthRefusedText(const QString& typed);

enum class Move { First, Up, Down, Last };

class ColumnLayoutEdit {
public:
    // A working copy of shared, which stays untouched until apply().
    ColumnLayoutEdit(int groupId, XArrayPtr shared);

    int groupId() const { return m_groupId; }
    // The working copy; a grid may bind to it and write typed values into it.
    const XArrayPtr& working() const { return m_working; }
    int rowCount() const { return m_working->rowCount(); }

    // The move tools of a row: towards the front (first, up) and towards the end (down, last).
    bool canMoveTowardsFront(int row) const;
    bool canMoveTowardsEnd(int row) const;
    // Moves the column of row and renumbers the places so that they run 0..n-1 in row order
    // again; answers the moved column's new row. A move that is not possible changes nothing and
    // answers row.
    int move(int row, Move direction);

    // Whether field `column` of the working row differs from the shared array's row of the same
    // data field; -1 compares every field. A row the shared array lacks counts as changed.
    bool rowChanged(int row, int column = -1) const;
    QList<int> changedRows() const;

    // What apply did: the rows written, or nothing because another copy of the program changed
    // a setting this editor changes since the shared array was read.
    struct Applied {
        int rows = 0;
        bool changedElsewhere = false;
    };
    // Writes, in one transaction, the settings the editor changed and only those: a row's other
    // settings (and the other rows) keep what the file holds, so another copy's change of them
    // stays. A setting the file holds otherwise than the shared array read it (another copy
    // changed it meanwhile) is not written over: nothing is written then, and the working copy
    // keeps what was typed. Then copies the working copy into the shared array. A failure throws
    // and leaves the data file and the shared array as they were, so the same apply can run again.
    Applied apply(db::Connection& conn);
    // The shared array the editor was made on (the group as this copy read it).
    const XArrayPtr& shared() const { return m_shared; }

private:
    int m_groupId;
    XArrayPtr m_shared;
    XArrayPtr m_working;
};

} // namespace OptionList
