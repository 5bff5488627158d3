// A check the window tests share: after a notice that has every open list read anew, each list
// is read anew at a turn of its own, none in the notice's own turn.
#pragma once

#include "tests/until.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <functional>
#include <gtest/gtest.h>

// readAnew counts the lists read anew so far, of lists in all; the event loop is turned one turn
// at a time until each has been (as long as until() waits at most).
inline void expectListsReadAnewOneATurn(const std::function<int()>& readAnew, int lists) {
    EXPECT_EQ(readAnew(), 0) << "a list was read anew in the notice's own turn";
    const QDeadlineTimer deadline(kUntilDeadlineMs);
    while (readAnew() < lists && !deadline.hasExpired()) {
        const int was = readAnew();
        // One turn at a time, not until(): what is checked is how much each single turn reads.
        QApplication::processEvents();
        EXPECT_LE(readAnew() - was, 1) << "both lists' first rows were read in one turn";
    }
    EXPECT_EQ(readAnew(), lists);
}
