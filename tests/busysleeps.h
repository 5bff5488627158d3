// Tells a test that a connection has begun to wait for another's lock: the engine's busy wait
// sleeps through the program's file layer, whose sleeps this counts while it lives. A test that
// holds a lock lets it go once a wait has begun, rather than after a stretch of time it hopes is
// long enough.
#pragma once

#include "app/db/pagecheck.h"

#include <atomic>
#include <sqlite3.h>

class BusySleeps {
public:
    BusySleeps() : m_layer(sqlite3_vfs_find(db::detail::checkedFileLayer())) {
        s_count = 0;
        s_own = m_layer->xSleep;
        m_layer->xSleep = [](sqlite3_vfs* vfs, int microseconds) {
            ++s_count;
            return s_own(vfs, microseconds);
        };
    }
    ~BusySleeps() { m_layer->xSleep = s_own; }
    BusySleeps(const BusySleeps&) = delete;
    BusySleeps& operator=(const BusySleeps&) = delete;

    // The sleeps of every connection's busy waits since this was made.
    int count() const { return s_count.load(); }

private:
    inline static std::atomic<int> s_count{0};
    inline static int (*s_own)(sqlite3_vfs*, int) = nullptr;
    sqlite3_vfs* m_layer;
};
