// What bridges a 3.5 data file to the current numbering: 3.5 files key their class rows by text
// codes and their stamps by text ids ("S" or "U" and eight digits), the current file by numbers.
//
// Everything here works in memory on values already read from the older file: the older file is
// never changed, and no copy of it is made.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

namespace upgrade {

// Old code -> current code. The first pair with an equal old code wins; an old code that no pair
// holds is a failure of the import, never a default value.
class CodeMap35 {
public:
    CodeMap35() = default;
    CodeMap35(std::initializer_list<std::pair<const char*, qint64>> fixed);

    void add(const QString& oldCode, qint64 code);
    std::optional<qint64> find(const QString& oldCode) const;
    int size() const { return int(m_pairs.size()); }

private:
    QList<QPair<QString, qint64>> m_pairs;
};

// The shipped rows of the 3.5 catalogue and the current rows they became.
CodeMap35 unitMap35();
CodeMap35 moneyMap35();
CodeMap35 typeMap35();
// "root" is the top of the 3.5 stamp class tree: its children become top-level classes.
CodeMap35 stampClassMap35();

// One range of 3.5 catalogue stamp ids and the current id of its first stamp.
struct StampRange35 {
    qint64 firstNew;
    const char* firstOld;
    const char* lastOld;
};
const QList<StampRange35>& stampRanges35();

// How one 3.5 stamp id is numbered now.
struct StampId35 {
    enum class Kind {
        Catalogue,    // in a range, or one of the two shipped user stamps
        User,         // a stamp the user added ("U")
        OutsideRange, // an "S" id (or another text) in no range: kept as a user stamp
    };
    Kind kind = Kind::User;
    qint64 id = 0;
};

// The old id -> new id map of one 3.5 file. Each range maps arithmetically (first new id + the
// distance from the first old id), so a stamp missing from the file leaves a gap instead of
// moving every later stamp, with its holdings and prices, onto its neighbour's id. User stamps
// and ids outside every range are numbered from 100001 in the order given, the user stamps
// first.
class StampNumbering35 {
public:
    // oldIds: the file's stamp ids in the order the file holds them. Throws AppError for an
    // empty id and for an id given twice.
    explicit StampNumbering35(const QStringList& oldIds);

    std::optional<StampId35> find(const QString& oldId) const;
    // The ids in no range, in the order they were numbered (for the log).
    const QStringList& outsideRanges() const { return m_outside; }

    // The current id of a catalogue id, by range arithmetic alone; nothing when it lies in no
    // range.
    static std::optional<qint64> catalogueId(const QString& oldId);

private:
    QHash<QString, StampId35> m_ids;
    QStringList m_outside;
};

} // namespace upgrade
