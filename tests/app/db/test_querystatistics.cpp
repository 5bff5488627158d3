// The refresh of the planner's figures beside the window, on a connection of its own.
#include "app/db/connection.h"
#include "app/db/querystatistics.h"
#include "tests/app/db/dbtestsupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

// Another program holds the data file for its write: a stop ends the refresh at once, also while
// its connection is still opening (the key's probe reads the file and waits for the write too),
// not when its wait for the write runs out.
TEST(QueryStatistics, AStopEndsTheRefreshWaitingForAnotherWrite) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("data.zid"));
    makeFixtureFile(path);
    db::Connection other;
    other.open(path, kTestKey);
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    QElapsedTimer clock;
    clock.start();
    {
        db::BackgroundQueryStatistics refresh(path, kTestKey);
        refresh.stop();
        EXPECT_TRUE(refresh.finished());
        EXPECT_FALSE(refresh.failure()) << "a refresh stopped is no failure";
    }
    // The wait for the write lasts 10 s; a stop is seen within a few milliseconds.
    EXPECT_LE(clock.elapsed(), 1000) << "the refresh went on waiting after its stop";
}
