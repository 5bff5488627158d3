// The data reset: brings the data file (on the shared connection unless another is given) back to its shipped
// state by removing what users added (ids and codes from 100001 up, users not owned by the system, all orders
// and theme links) and clearing the holdings recorded on shipped stamps.
//
// The steps throw on failure. Each runs in a transaction of its own when it is called outside
// one, so a step never stops half-way; inside initData all five share one transaction. The
// rows that hang on deleted ones (order lines, price rows, theme links of deleted stamps) go
// through the data file's cascading relations. The program's in-memory data (class arrays,
// current quotation) is not reloaded: the callers do that.
#pragma once

#include "app/db/modcommondb.h"

#include <QList>
#include <functional>
#include <vector>

namespace modCommonDB {

// The five steps below in one transaction. On failure nothing is changed and the error is thrown
// for the caller's error tail once the transaction has been rolled back.
void initData(db::Connection& conn = gConn());
// The same, telling each step before it runs (its name for a progress window) and the moment
// before the commit; a throw from either rolls everything back.
struct ResetSteps {
    std::function<void(const QString& step)> begin;
    std::function<void()> beforeCommit;
};
void initData(db::Connection& conn, const ResetSteps& steps);

// Deletes every order (and with them their lines). Throws; the maintenance window's order
// reset calls it alone and reports through its own error tail.
void initOrderData(db::Connection& conn = gConn());
// Deletes the users' contacts.
void initContactData(db::Connection& conn = gConn());
// Deletes the users' stamps and the catalogue stamps an import created (see
// noteImportedCatalogueStamp), clears the holdings of shipped stamps that have copies or a memo,
// and deletes every theme link of the users' stamps and themes.
void initStampData(db::Connection& conn = gConn());
// Deletes the users' rows of the six editable class tables. Shipped classes a user moved under
// a user class, and shipped stamps and contacts filed in one, first move to the nearest shipped
// class above (so the cascade cannot take them along); the shipped rows left behind get their
// class_level, has_children and important right again.
void initClassData(db::Connection& conn = gConn());
// Deletes the users' themes and quotation sets and every user not owned by the system ("S").
// When the current set goes, the newest remaining set (by its date) becomes current.
void initOtherData(db::Connection& conn = gConn());

// A catalogue stamp (id below 100001) that an import of an older file created because the
// catalogue lacked it is the user's data, not the catalogue's: the import notes it here, and the
// next reset deletes it with the user's stamps, so that an import gives the same data whatever
// was imported before. Joins the caller's transaction. Throws.
void noteImportedCatalogueStamps(db::Connection& conn, const std::vector<qint64>& stampIds);
// The catalogue stamps the reset keeps: every stamp below 100001 but those an import created.
QList<qint64> keptCatalogueStampIds(db::Connection& conn);

// Makes one class table hold the tree's invariants again from its rows: class_level from the
// parents, has_children from the children, important 1..n among siblings in the order they had.
// The imports run it after adding rows; it joins the caller's transaction. Throws.
void repairClassTree(db::Connection& conn, const QString& table);

} // namespace modCommonDB
