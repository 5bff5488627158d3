// The stamps the order window's type-ahead list offers: every stamp of tStamp with its code, name
// and unit, in code order, filtered per keystroke without going back to the data file.
//
// Matching is literal: what is typed is looked for inside the code and the name, without regard
// to case, and "'", "%" and "_" are plain characters. A match never spans the code and the name.
//
// A catalogue may hold hundreds of thousands of stamps, and reading them all takes longer than a
// window may take to open; so the list can be read in steps (readMore), each a short query of its
// own that leaves no statement open between steps, while the window is already on the screen.
//
// The list is held compactly: the ids and units in arrays, the codes and names as UTF-8 and their
// case-folded forms beside them, about 0.13 KB a stamp. The stamps lie in blocks of a fixed size of
// text, filled one after the other, so a step never copies what was read before (one growing block
// of 30 MB at 300,000 stamps took 100 ms to move when it grew, and arrays over all stamps 20 ms). A keystroke is a byte
// search through the folded blocks, so nothing is allocated per row; a row's texts become QStrings only when the list
// shows or takes the row.
#pragma once

#include "orders/core/orderitemdata.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace db {
class Connection;
}

class StampChoices {
public:
    // blockBytes: the size of a block of texts (a row larger than one gets a block of its own).
    explicit StampChoices(int blockBytes = 1 << 20) : m_blockBytes(std::max(1, blockBytes)) {}

    // Reads every stamp at once. Throws what the data file throws; the list is then incomplete.
    void load(db::Connection& conn);

    // Empties the list; the next readMore starts from the first stamp.
    void restart();
    // Reads up to maxRows more stamps (at least one) after the last one read, in code order.
    // Answers true while stamps may remain. Throws what the data file throws, and the list holds
    // the stamps read before; the next call tries the same step again.
    bool readMore(db::Connection& conn, int maxRows);
    // Every stamp has been read since the last restart.
    bool isComplete() const { return m_stage == Stage::Complete; }

    int size() const { return m_rows; }
    // Row from 0 to size() - 1.
    StampRef at(int row) const;
    // The same with its code and name each cut after at most most UTF-16 units (never between the
    // halves of a pair): what a cell of the list can show, without decoding a name of a million
    // characters each time the cell is painted.
    StampRef at(int row, int most) const;
    // The bytes the list holds, for the figure per stamp.
    size_t heldBytes() const;

    // The rows from fromRow on whose code or name contains text, in list order; none for an empty
    // text.
    std::vector<int> filter(const QString& text, int fromRow = 0) const;

    // The folded form the list searches: text case-folded, as UTF-8.
    static QByteArray foldedUtf8(const QString& text);

private:
    void append(qint64 id, const QString& code, const QString& name, qint64 unitCode);

    // Stamps without a code come first (the code index puts them there), then the others in
    // (code, id) order, read in steps from the last (code, id) read.
    enum class Stage { Start, NoCode, Coded, Complete };
    Stage m_stage = Stage::Start;
    QVariant m_lastCode; // as read: a text, or the bytes of a code stored as bytes
    qint64 m_lastId = 0;

    // The rows in blocks, each holding the rows from its first row on up to the next block's. A
    // row's code and name, each ended by a byte no UTF-8 text holds, start at textStart[row] in
    // text (the row counted from the block's first); the folded forms likewise at foldedStart[row]
    // in folded. Both offset arrays hold one more entry, the end.
    struct Block {
        int firstRow = 0;
        std::vector<qint64> ids;
        std::vector<quint32> units; // into m_unitNames
        std::vector<quint32> textStart{0}, foldedStart{0};
        QByteArray text, folded;
        void trimArrays(); // gives back the arrays' room left over
        void squeeze();    // and the texts'
    };
    const Block& blockOf(int row) const;
    int m_blockBytes;
    int m_rows = 0;
    std::vector<Block> m_blocks;
    QStringList m_unitNames;
    QHash<qint64, quint32> m_unitOf; // unit code -> m_unitNames
};
