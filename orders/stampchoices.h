// The stamps the order window's type-ahead list offers: every stamp of tStamp with its code, name
// and unit, read once when the window opens (and again after the stamp picker, where stamps may
// have been made or deleted), filtered per keystroke without going back to the data file.
//
// Matching is literal: what is typed is looked for inside the code and the name, without regard
// to case, and "'", "%" and "_" are plain characters. A list of 100,000 stamps filters in a few
// milliseconds because the texts are held case-folded and nothing is allocated per row.
#pragma once

#include "orders/orderitemdata.h"

#include <QString>
#include <vector>

namespace db {
class Connection;
}

class StampChoices {
public:
    // Reads every stamp, ordered by code. Throws what the data file throws.
    void load(db::Connection& conn);
    int size() const { return int(m_rows.size()); }
    const StampRef& at(int row) const { return m_rows[size_t(row)]; }

    // The rows whose code or name contains text; none for an empty text.
    std::vector<int> filter(const QString& text) const;

private:
    std::vector<StampRef> m_rows;
    std::vector<QString> m_folded; // code + '\n' + name, case-folded, per row
};
