// A data file with the shipped catalogue, our stamps of tests/stamps/stampcatalogue.h and the two
// shipped contacts, opened on the shared connection as after a login, for the order tests.
//
// Holdings that matter here: 100001 P1 (2 mint, 0 used), 100003 E_1 (-1 mint, 3 used), 100005 X1
// (5, 5), 100006 F1 (1, 1). Contacts 1 "集邮门市部" and 2 "散客".
#pragma once

#include "app/core/clsappinfo.h"
#include "app/db/modcommondb.h"
#include "tests/stamps/stampcatalogue.h"
#include "tests/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

namespace orderTest {

class OrderBook : public ::testing::Test {
protected:
    void SetUp() override {
        setUpLoggedIn(dir.path());
        stampTest::addOurStamps(conn());
    }
    void TearDown() override { modCommonDB::ConnectionClose(conn()); }

    static db::Connection& conn() { return modCommonDB::gConn(); }
    // (mint, used) held of a stamp.
    static std::pair<qint64, qint64> held(qint64 stampId) {
        const db::Recordset rs =
            conn().query(QStringLiteral("SELECT count_new, count_cancel FROM tStamp WHERE stamp_id = ?"), {stampId});
        return {rs.value(0, 0).toLongLong(), rs.value(0, 1).toLongLong()};
    }
    static qint64 count(const QString& sql, const QVariantList& params = {}) {
        return conn().scalar(sql, params).toLongLong();
    }
    // A header failure forced by the data file: any save of an order's header is refused.
    static void failHeaderUpdates() {
        conn().execute(QStringLiteral("CREATE TEMP TRIGGER failHeader BEFORE UPDATE OF status ON tOrder "
                                      "BEGIN SELECT RAISE(ABORT, 'forced header failure'); END"));
    }
    static void allowHeaderUpdates() { conn().execute(QStringLiteral("DROP TRIGGER failHeader")); }

    QTemporaryDir dir;
};

} // namespace orderTest
