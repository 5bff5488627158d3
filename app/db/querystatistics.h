// The statistics the engine's query planner reads (sqlite_stat1): how many rows each table holds
// and how many rows one value of each index finds. Without them the planner guesses, and for a
// class of 1,000 stamps among 100,000 it walks every price row of the current set instead of the
// class's stamps.
//
// The figures are written when the data file is built, and must be written again after anything
// that changes the data in bulk: compaction, restore and the import of older files call
// refreshQueryStatistics on the connection of the file they made.
#pragma once

namespace db {

class Connection;

// Counts the rows of every table and index of the open file and stores the figures in it. Runs
// outside a transaction or inside the caller's; throws DbError.
void refreshQueryStatistics(Connection& conn);

// Stamps are added one by one over the years, so the figures written when the file was built (a
// catalogue of a dozen stamps) stop describing it. Refreshes them when the stamp table holds
// less than half or more than twice the rows they describe (and at least 500 rows differ), or
// when there are none. Answers whether it refreshed. Counting the stamps takes a few milliseconds
// at 100,000; the refresh itself about as long as reading the whole list once. Throws DbError.
bool refreshQueryStatisticsIfStale(Connection& conn);

} // namespace db
