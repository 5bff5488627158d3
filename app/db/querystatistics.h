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

} // namespace db
