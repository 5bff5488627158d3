// The stamp catalogue's usage checks on a real data file.
#include "stamps/core/stampchecks.h"
#include "tests/classes/classtestsupport.h"

using namespace classtest;

namespace {

class StampChecks : public ClassData {
protected:
    // One order line for the stamp in an order of the given status.
    void trade(qint64 stampId, const QString& status) {
        const QString orderNo = QStringLiteral("DIDA-20240101-%1").arg(++m_orders, 4, 10, QLatin1Char('0'));
        conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code, contact_id, order_no, status) "
                                      "VALUES (1010, 1, ?, ?)"),
                       {orderNo, status});
        conn().execute(QStringLiteral("INSERT INTO tOrderWare (order_no, stamp_id, count_new) VALUES (?, ?, 1)"),
                       {orderNo, stampId});
    }
    int m_orders = 0;
};

} // namespace

TEST_F(StampChecks, CodeCheckComparesTheCodeAsTheFileDoes) {
    EXPECT_TRUE(modStamp::CheckStampCode(modCommonDB::gConn(), QStringLiteral("T46")));
    EXPECT_TRUE(modStamp::CheckStampCode(modCommonDB::gConn(), QStringLiteral("t46")));
    EXPECT_FALSE(modStamp::CheckStampCode(modCommonDB::gConn(), QString()));
    // Codes with apostrophes are ordinary codes.
    EXPECT_FALSE(modStamp::CheckStampCode(modCommonDB::gConn(), QStringLiteral("J'1")));
    conn().execute(QStringLiteral("UPDATE tStamp SET stamp_code=? WHERE stamp_id=5001"), {QStringLiteral("J'1")});
    EXPECT_TRUE(modStamp::CheckStampCode(modCommonDB::gConn(), QStringLiteral("J'1")));
    // An empty code is no code a stamp can share.
    conn().execute(QStringLiteral("UPDATE tStamp SET stamp_code='' WHERE stamp_id=5003"));
    EXPECT_FALSE(modStamp::CheckStampCode(modCommonDB::gConn(), QString()));
}

// A code is compared as codes are stored, on both sides: blanks around it, runs of blanks and
// characters that show nothing make no other code, typed or kept before the boxes folded them.
TEST_F(StampChecks, LookAlikeCodesAreOneCode) {
    conn().execute(QStringLiteral("UPDATE tStamp SET stamp_code=? WHERE stamp_id=5001"),
                   {QStringLiteral(" 2024-\u200B1  (2) ")});
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {
        {"T46 ", true},        {" t46\t", true},     {"T\u200B46", true}, {"\uFEFFT46", true}, {"2024-1 (2)", true},
        {"2024-1  (2)", true}, {"2024-1(2)", false}, {"T4", false},       {"T46%", false},     {"2024-1 (2)x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modStamp::CheckStampCode(modCommonDB::gConn(), QString::fromUtf8(c.typed)), c.taken) << c.typed;
}

TEST_F(StampChecks, EveryOrderLineCountsAlsoOfCancelledOrders) {
    EXPECT_FALSE(modStamp::checkStampInOrder(modCommonDB::gConn(), 5002));
    EXPECT_FALSE(modStamp::checkClassInOrder(modCommonDB::gConn(), QList<qint64>{8}));
    trade(5002, QStringLiteral("0102"));
    EXPECT_TRUE(modStamp::checkStampInOrder(modCommonDB::gConn(), 5002));
    EXPECT_FALSE(modStamp::checkStampInOrder(modCommonDB::gConn(), 5003));
    EXPECT_TRUE(modStamp::checkClassInOrder(modCommonDB::gConn(), QList<qint64>{8}));
    EXPECT_TRUE(modStamp::checkClassInOrder(modCommonDB::gConn(), QList<qint64>{3, 8, 16}));
    EXPECT_FALSE(modStamp::checkClassInOrder(modCommonDB::gConn(), QList<qint64>{3, 16, 17}));
    EXPECT_FALSE(modStamp::checkClassInOrder(modCommonDB::gConn(), QList<qint64>{4711}));
}

TEST_F(StampChecks, AUsageCheckThatCannotAnswerSaysInUse) {
    LogCapture log;
    struct Case {
        const char* what;
        std::function<bool()> check;
        const char* context;
    };
    const Case cases[] = {
        {"an empty id", [] { return modStamp::checkStampInOrder(modCommonDB::gConn(), kNoRecord); },
         "modStamp.checkStampInOrder()"},
        {"an empty class list", [] { return modStamp::checkClassInOrder(modCommonDB::gConn(), QList<qint64>()); },
         "modStamp.checkClassInOrder()"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.check()) << c.what;
        EXPECT_TRUE(log.text().contains(QString::fromUtf8(c.context))) << c.what;
    }
    conn().close();
    EXPECT_TRUE(modStamp::checkStampInOrder(modCommonDB::gConn(), 5002));
    EXPECT_TRUE(modStamp::checkClassInOrder(modCommonDB::gConn(), QList<qint64>{8}));
    // The code check has nothing to protect: a failure means "not there".
    EXPECT_FALSE(modStamp::CheckStampCode(modCommonDB::gConn(), QStringLiteral("T46")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("modStamp.CheckStampCode()")));
}
