// How a list grid reads a list still being read: its first rows at once, the rest in slices on the
// event loop, in turn with the other lists. Internal to the list grid.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

class ListGrid;

namespace listGridReading {

// Rows read before the grid shows a new list: more than any screen holds, while they come within
// kFirstReadMs. A grid told to (setFirstRowsMost) reads on for as long while the rows come quickly.
// The first kFirstScreenRows come whatever they cost, so the first screen is never empty.
constexpr int kFirstRows = 200;
constexpr int kFirstScreenRows = 48;
constexpr int kFirstReadMs = 25;
// Rows read between looks at the clock: a list read from the disk may wait for a page on every
// row, and a few hundred rows between looks outlasted a slice several times over.
constexpr int kRowsPerLook = 16;
// A grid that shows a list still being read reads the rest after its first screen has been
// painted; should no paint come (a window hidden by the system), it starts after this.
constexpr int kFirstPaintWaitMs = 100;
// One slice of reading on the event loop; short enough that input and paints stay smooth.
constexpr int kSliceMs = 40;
// Rows read in slices are shown this often: each showing repaints the list and its scroll bar,
// which done after every slice cost a long list a third more than its reading.
constexpr int kShowEveryMs = 250;

// The lists still reading share one reader that reads one slice of one list at each turn of the
// event loop, the lists in turn: each list's own reader read a slice of every list at every turn,
// and three windows reading at once kept the window's thread three slices long from its events.
// A list to be read anew (ListGrid::readAnewInTurn) takes its turn among them the same way.
class SliceReader : public QObject {
public:
    static SliceReader& instance();
    // Reads at every turn of its own until taken out.
    void add(ListGrid* grid, std::function<void()> read);
    // Runs once at a turn of its own; asked again before it ran, it runs once, as last asked.
    void once(QObject* owner, std::function<void()> run);
    void remove(const ListGrid* grid);
    bool hasOnce() const;

private:
    explicit SliceReader(QObject* parent);
    void runNext();

    struct Entry {
        QPointer<QObject> owner;
        std::function<void()> run;
        bool once = false;
    };
    std::deque<Entry> m_lists;
    QTimer m_timer;
};

} // namespace listGridReading
