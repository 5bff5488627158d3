// A statement prepared once and run many times (bulk writes) stores every kind of value exactly
// as a one-off statement does, whatever the runs before it bound.
#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/preparedstatement.h"
#include "tests/app/db/dbtestsupport.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

class PreparedFixture : public ::testing::Test {
protected:
    void SetUp() override {
        conn.create(dir.file(QStringLiteral("t.zid")), kTestKey);
        // No declared type: each value is kept in the kind it was bound as.
        conn.execute(QStringLiteral("CREATE TABLE tValue (id INTEGER PRIMARY KEY, v)"));
    }
    // The stored kind and bytes of the value in row id.
    QString stored(qint64 id) {
        return conn.scalar(QStringLiteral("SELECT typeof(v) || ':' || ifnull(hex(v), '') FROM tValue WHERE id=?"), {id})
            .toString();
    }
    TempFolder dir;
    db::Connection conn;
};

} // namespace

TEST_F(PreparedFixture, EveryKindOfValueIsStoredAsAOneOffStatementStoresIt) {
    const QString longText = QString(5000, QChar(u'长')) + QStringLiteral("end");
    const QVariantList values{
        QVariant(),
        QStringLiteral(""),
        QString(),
        QStringLiteral("plain"),
        longText,
        QStringLiteral("短"), // after a longer text in the same parameter: nothing of it is left over
        QStringLiteral("纪念邮票 O'Brien 100%"),
        QString::fromUtf8("emoji \xF0\x9F\x93\xAE"),
        QString(QChar(0xD800)), // a lone surrogate, as toUtf8() writes it
        QByteArray("\x00\x01\xFFpicture", 10),
        QByteArray(""),
        QByteArray(),
        true,
        42,
        qint64(1) << 40,
        -7LL,
        0.1 + 0.2,
        1.5f,
        QDate(2011, 2, 3),
        QDateTime(QDate(2012, 6, 7), QTime(8, 9, 10)),
        QStringLiteral("again plain"),
    };
    {
        db::PreparedStatement insert(conn, QStringLiteral("INSERT INTO tValue (id, v) VALUES (?, ?)"));
        for (int i = 0; i < values.size(); ++i)
            EXPECT_EQ(insert.execute({i + 1, values[i]}), 1);
    }
    for (int i = 0; i < values.size(); ++i)
        conn.execute(QStringLiteral("INSERT INTO tValue (id, v) VALUES (?, ?)"), {1001 + i, values[i]});
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored(i + 1), stored(1001 + i));
    }
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT v FROM tValue WHERE id=5")).toString(), longText);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT v FROM tValue WHERE id=6")).toString(), QStringLiteral("短"));
}

TEST_F(PreparedFixture, AFailedRunLeavesTheStatementReadyAndAWrongCountIsRefused) {
    db::PreparedStatement insert(conn, QStringLiteral("INSERT INTO tValue (id, v) VALUES (?, ?)"));
    EXPECT_EQ(insert.execute({1, QStringLiteral("first")}), 1);
    try {
        insert.execute({1, QStringLiteral("same id")});
        ADD_FAILURE() << "a duplicate id was written";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.number(), 19); // the engine's constraint failure
    }
    try {
        insert.execute({2});
        ADD_FAILURE() << "one value was taken for two";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.number(), db::ErrBadArgument);
    }
    EXPECT_EQ(insert.execute({2, QStringLiteral("second")}), 1);
    EXPECT_EQ(stored(1), QStringLiteral("text:") + QString::fromLatin1(QByteArray("first").toHex().toUpper()));
    EXPECT_EQ(stored(2), QStringLiteral("text:") + QString::fromLatin1(QByteArray("second").toHex().toUpper()));
}
