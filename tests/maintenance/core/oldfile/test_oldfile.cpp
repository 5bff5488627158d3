// The older-file reader over fixtures made by the Jet writer: every value of every column type
// comes back exactly through our reader and agrees with mdb-export; the database password of
// each format is checked.
#include "tests/maintenance/oldfilefixtures.h"

#include "maintenance/core/oldfile/jetheader.h"
#include "maintenance/core/oldfile/oldfile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace fixtures;
using oldfile::OldFileError;
using oldfile::OldFormat;

namespace {

QString fixturePath(QTemporaryDir& dir, const Database& db, const QString& name = QStringLiteral("old.mdb")) {
    const QString path = dir.filePath(name);
    writeFile(path, db);
    return path;
}

QList<QVariantList> readAll(oldfile::OldFile& file, const QString& table, qint64* stated = nullptr) {
    auto t = file.table(table);
    QList<QVariantList> rows;
    while (t->next()) {
        QVariantList r;
        for (int c = 0; c < t->columns().size(); ++c)
            r << t->field(c);
        rows << r;
    }
    EXPECT_FALSE(t->rowCountMismatch());
    if (stated) *stated = t->statedRowCount();
    return rows;
}

// What the reader must give for a value the writer was handed.
QVariant expected(ColumnType type, const QVariant& v) {
    if (type == ColumnType::Bool) return qlonglong(v.isValid() && v.toBool() ? 1 : 0);
    if (!v.isValid()) return QVariant();
    switch (type) {
    case ColumnType::Long:
    case ColumnType::Integer:
    case ColumnType::Byte:
        return v.toLongLong();
    case ColumnType::Double:
    case ColumnType::Currency:
        return v.toDouble();
    case ColumnType::Single:
        return double(v.toFloat());
    case ColumnType::Text:
    case ColumnType::Memo:
        return v.toString();
    case ColumnType::Ole:
    case ColumnType::Binary:
        return v.toByteArray();
    default:
        return v;
    }
}

class JetRoundTrip : public ::testing::TestWithParam<JetVersion> {};

// One table of column types and values, written and read back field by field; 1,500 more rows
// spread it over many data pages.
TEST_P(JetRoundTrip, EveryTypeAndValueComesBackExactly) {
    QTemporaryDir dir;
    const Database db = database(GetParam(), QStringLiteral("Pellond3826"), 1500);
    const QString path = fixturePath(dir, db);
    auto file = oldfile::openOldFile(path, OldFormat::V4);
    EXPECT_EQ(file->tables(), (QStringList{QStringLiteral("tStamp"), QStringLiteral("tUser")}));
    const Table& t = db.tables[0];
    qint64 stated = 0;
    const auto rows = readAll(*file, QStringLiteral("TSTAMP"), &stated);
    ASSERT_EQ(rows.size(), t.rows.size());
    EXPECT_EQ(stated, t.rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < t.columns.size(); ++c) {
            const QVariant want = expected(t.columns[c].type, t.rows[r][c]);
            const QVariant got = rows[r][c];
            EXPECT_EQ(got.isValid(), want.isValid()) << "row " << r << " column " << t.columns[c].name.toStdString();
            if (t.columns[c].type == ColumnType::Currency && want.isValid())
                EXPECT_NEAR(got.toDouble(), want.toDouble(), 1e-4) << "row " << r;
            else
                EXPECT_EQ(got, want) << "row " << r << " column " << t.columns[c].name.toStdString() << " got "
                                     << got.toString().left(40).toStdString();
        }
    // NULL and the empty text stay apart.
    EXPECT_FALSE(rows[2][1].isValid());
    EXPECT_TRUE(rows[1][1].isValid());
    EXPECT_EQ(rows[1][1].toString(), QString());
    const auto users = readAll(*file, QStringLiteral("tUser"));
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[1][0].toString(), QStringLiteral("张三"));
}

// mdb-export reads the same files: integers, texts (also in Chinese, and memos larger than a
// page) and pictures in hex agree with what was written.
TEST_P(JetRoundTrip, MdbExportReadsTheSameValues) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    ASSERT_FALSE(tool.isEmpty()) << "mdb-export (package mdbtools) is needed";
    QTemporaryDir dir;
    const Database db = database(GetParam(), QString(), 300);
    const QString path = fixturePath(dir, db);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP936"));
    p.setProcessEnvironment(env);
    p.start(tool, {QStringLiteral("-H"), QStringLiteral("-d"), QStringLiteral("|"), QStringLiteral("-q"),
                   QStringLiteral("'"), QStringLiteral("-b"), QStringLiteral("hex"), path, QStringLiteral("tStamp")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const Table& t = db.tables[0];
    ASSERT_EQ(lines.size(), t.rows.size());
    const auto unquote = [](QString s) {
        if (s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')) && s.size() >= 2)
            s = s.mid(1, s.size() - 2);
        return s;
    };
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList f = lines[r].split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), t.columns.size()) << lines[r].left(80).toStdString();
        const QVariantList& want = t.rows[r];
        EXPECT_EQ(f[0], want[0].isValid() ? want[0].toString() : QString()) << "row " << r;
        EXPECT_EQ(unquote(f[1]), want[1].toString()) << "row " << r;
        EXPECT_EQ(unquote(f[2]), want[2].toString()) << "row " << r;
        EXPECT_EQ(f[5], want[5].isValid() ? want[5].toString() : QString()) << "row " << r;
        EXPECT_EQ(unquote(f[10]), want[10].toString()) << "row " << r;
        EXPECT_EQ(unquote(f[11]).toUpper(), QString::fromLatin1(want[11].toByteArray().toHex()).toUpper())
            << "row " << r;
        EXPECT_EQ(unquote(f[13]), want[13].toString()) << "row " << r;
    }
}

// A table of 150 columns (its definition spans several pages) whose rows run from a few bytes
// to over 1,000 (Jet 3 rows of 256 bytes and more carry a jump table): every value comes back,
// through our reader and through mdb-export.
TEST_P(JetRoundTrip, WideTablesAndLongRows) {
    Table t;
    t.name = QStringLiteral("tWide");
    for (int c = 0; c < 150; ++c)
        t.columns << Column{QStringLiteral("列%1").arg(c), c % 3 == 0 ? ColumnType::Long : ColumnType::Text, 255};
    for (int r = 0; r < 60; ++r) {
        QVariantList row;
        for (int c = 0; c < 150; ++c) {
            if (c % 3 == 0)
                row << (r * 1000 + c);
            else if ((c + r) % 7 == 0)
                row << QVariant();
            else
                row << QString(QStringLiteral("文%1-").arg(c)).repeated(c < 3 ? r * 2 : 0) + QString::number(r);
        }
        t.rows << row;
    }
    Database db;
    db.version = GetParam();
    db.password = QStringLiteral("Pellond3826");
    db.tables << t;
    QTemporaryDir dir;
    const QString path = fixturePath(dir, db);
    auto file = oldfile::openOldFile(path, OldFormat::V4);
    const auto rows = readAll(*file, QStringLiteral("tWide"));
    ASSERT_EQ(rows.size(), t.rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 150; ++c)
            ASSERT_EQ(rows[r][c], expected(t.columns[c].type, t.rows[r][c])) << "row " << r << " column " << c;

    const QString tool = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    ASSERT_FALSE(tool.isEmpty());
    QProcess p;
    p.start(tool, {QStringLiteral("-H"), QStringLiteral("-d"), QStringLiteral("|"), QStringLiteral("-Q"), path,
                   QStringLiteral("tWide")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), t.rows.size());
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList f = lines[r].split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 150);
        for (int c = 0; c < 150; ++c)
            EXPECT_EQ(f[c], t.rows[r][c].toString()) << "row " << r << " column " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, JetRoundTrip, ::testing::Values(JetVersion::Jet4, JetVersion::Jet3),
                         [](const auto& info) { return info.param == JetVersion::Jet4 ? "Jet4" : "Jet3"; });

// Characters outside the BMP survive in Jet 4 texts (libmdb's own conversion makes them '?').
TEST(OldFileReader, Jet4KeepsCharactersOutsideTheBmp) {
    QTemporaryDir dir;
    Database db = database(JetVersion::Jet4, QStringLiteral("Vantrix5147"));
    db.tables[1].rows << QVariantList{QStringLiteral("𠀀😀"), QStringLiteral("U")};
    auto file = oldfile::openOldFile(fixturePath(dir, db), OldFormat::V5);
    const auto rows = readAll(*file, QStringLiteral("tUser"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2][0].toString(), QStringLiteral("𠀀😀"));
}

// A Jet 3 file whose header names a western code page still holds the older versions' GBK
// texts; they are read as GBK.
TEST(OldFileReader, Jet3MislabelledCodePageReadsAsGbk) {
    for (int label : {1252, 0, 936}) {
        SCOPED_TRACE(label);
        QTemporaryDir dir;
        Database db = database(JetVersion::Jet3, QStringLiteral("Brenquist7Halloway42"));
        db.headerCodePage = label;
        auto file = oldfile::openOldFile(fixturePath(dir, db), OldFormat::V35);
        const auto rows = readAll(*file, QStringLiteral("tUser"));
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[1][0].toString(), QStringLiteral("张三"));
        auto stamps = file->table(QStringLiteral("tStamp"));
        EXPECT_GE(stamps->fieldIndex(QStringLiteral("说明")), 0);
    }
}

// Each thread opens the file on its own (libmdb keeps one page buffer and one file position
// per handle); all read the same.
TEST(OldFileReader, ThreadsWithTheirOwnHandlesReadTheSame) {
    QTemporaryDir dir;
    const QString path = fixturePath(dir, database(JetVersion::Jet4, QStringLiteral("Pellond3826"), 2000));
    std::vector<qint64> sums(6, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sums.size(); ++i)
        threads.emplace_back([&, i] {
            auto file = oldfile::openOldFile(path, OldFormat::V4);
            auto t = file->table(QStringLiteral("tStamp"));
            qint64 sum = 0;
            while (t->next())
                sum += t->field(QStringLiteral("stamp_id")).toLongLong() +
                       t->field(QStringLiteral("pic")).toByteArray().size() +
                       t->field(QStringLiteral("memo")).toString().size();
            sums[i] = sum;
        });
    for (auto& t : threads)
        t.join();
    for (qint64 s : sums)
        EXPECT_EQ(s, sums[0]);
    EXPECT_NE(sums[0], 0);
}

// Two tables walked in turn on one file do not disturb each other.
TEST(OldFileReader, TablesWalkedInTurnKeepTheirPlace) {
    QTemporaryDir dir;
    auto file = oldfile::openOldFile(fixturePath(dir, database(JetVersion::Jet4, QStringLiteral("Pellond3826"), 600)),
                                     OldFormat::V4);
    auto stamps = file->table(QStringLiteral("tStamp"));
    auto users = file->table(QStringLiteral("tUser"));
    int n = 0;
    qint64 lastId = 0;
    while (stamps->next()) {
        ++n;
        lastId = stamps->field(QStringLiteral("stamp_id")).toLongLong();
        if (n % 100 == 0) {
            users = file->table(QStringLiteral("tUser"));
            ASSERT_TRUE(users->next());
            EXPECT_EQ(users->field(QStringLiteral("user_id")).toString(), QStringLiteral("Quorvel"));
        }
    }
    EXPECT_EQ(n, 605);
    EXPECT_EQ(lastId, 200599);
    EXPECT_THROW(stamps->field(QStringLiteral("stamp_id")), OldFileError);
    EXPECT_THROW(file->table(QStringLiteral("tNothing")), OldFileError);
}

// The password of each format: the right one opens, a wrong one and none do not, and the
// message shows no password. A setting in the environment replaces the default.
TEST(OldFileReader, DatabasePasswordIsCheckedPerFormat) {
    struct Case {
        JetVersion version;
        QString stored;
        OldFormat format;
        const char* setting; // environment value for the format, nullptr = default
        bool opens;
    };
    const Case cases[] = {
        {JetVersion::Jet4, QStringLiteral("Vantrix5147"), OldFormat::V5, nullptr, true},
        {JetVersion::Jet4, QStringLiteral("Pellond3826"), OldFormat::V4, nullptr, true},
        {JetVersion::Jet4, QStringLiteral("Pellond3826"), OldFormat::V5, nullptr, false},
        {JetVersion::Jet4, QStringLiteral("pellond3826"), OldFormat::V4, nullptr, false},
        {JetVersion::Jet4, QString(), OldFormat::V4, nullptr, false},
        {JetVersion::Jet4, QStringLiteral("旧版密码"), OldFormat::V4, "旧版密码", true},
        {JetVersion::Jet4, QStringLiteral("Pellond3826"), OldFormat::V4, "Other", false},
        {JetVersion::Jet3, QStringLiteral("Brenquist7Halloway42"), OldFormat::V35, nullptr, true},
        {JetVersion::Jet3, QStringLiteral("Brenquist7Halloway4"), OldFormat::V35, nullptr, false},
        {JetVersion::Jet3, QString(), OldFormat::V35, nullptr, false},
        {JetVersion::Jet4, QStringLiteral("Brenquist7Halloway42"), OldFormat::V35, nullptr, true},
    };
    const char* vars[] = {"QUORVEL_DB_KEY", "QUORVEL_DB_KEY_4X", "QUORVEL_DB_KEY_35"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        QTemporaryDir dir;
        const QString path = fixturePath(dir, database(c.version, c.stored));
        const char* var = vars[int(c.format)];
        if (c.setting) qputenv(var, QByteArray(c.setting));
        try {
            auto file = oldfile::openOldFile(path, c.format);
            EXPECT_TRUE(c.opens);
            EXPECT_EQ(readAll(*file, QStringLiteral("tUser")).size(), 2);
        } catch (const OldFileError& e) {
            EXPECT_FALSE(c.opens) << e.description().toStdString();
            EXPECT_EQ(e.number(), OldFileError::WrongPassword);
            if (!c.stored.isEmpty()) {
                EXPECT_FALSE(e.description().contains(c.stored));
            }
            EXPECT_FALSE(e.description().contains(oldfile::formatPassword(c.format)));
        }
        qunsetenv(var);
    }
}

// The header mask is the RC4 keystream the format uses; an unprotected real Jet 4 header
// shows these bytes at 0x18.
TEST(OldFileReader, HeaderMaskIsTheJetKeystream) {
    EXPECT_EQ(oldfile::rc4Keystream(QByteArray("\xC7\xDA\x39\x6B", 4), 16).toHex(),
              QByteArray("b56f03626108c255eba96772433f009c"));
    EXPECT_EQ(jetfixture::headerKeystream(128), oldfile::rc4Keystream(QByteArray("\xC7\xDA\x39\x6B", 4), 128));
}

} // namespace
