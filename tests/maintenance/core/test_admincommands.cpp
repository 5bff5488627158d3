// The administrator's commands on a real data file: clearing orders keeps every holding,
// copying old prices counts what it changed, and the picture export stays inside its folder
// whatever the class names and stamp codes hold.
#include "maintenance/core/admincommands.h"
#include "tests/admin/admintestdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace maintenance;

namespace {

// Each test gets a fresh copy of the base data file in its own temporary folder. Because conn is
// declared after dir, it is destroyed first, so the file is closed before the folder is removed.
class AdminCommands : public ::testing::Test {
protected:
    // The base file is copied in before the connection opens it; every test starts from the same
    // data.
    void SetUp() override {
        loadToolsForTests();
        admintest::copyBase(file());
        conn.open(file(), db::currentFormatPassword());
    }
    QString file() const { return dir.filePath(QStringLiteral("Quorvel.zid")); }

    // Sets unit, type and value codes to 1. A null pic is bound as a null QVariant, so the column
    // holds SQL NULL rather than an empty blob; the export test uses this for a stamp with no
    // picture.
    void addStamp(qint64 id, qint64 classCode, const QString& code, const QByteArray& pic, const QString& ext) {
        conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,unit_code,type_code,"
                                    "value_money_code,pic,pic_ext) VALUES (?,?,?,1,1,1,?,?)"),
                     {id, classCode, code, pic.isNull() ? QVariant() : QVariant(pic), ext});
    }
    // Builds the new code from the current maximum plus 100000, so it cannot collide with the base
    // data. For example, a maximum of 250 gives 100251, and a second call then gives 200252.
    qint64 addClass(const QString& name) {
        const qint64 code =
            conn.scalar(QStringLiteral("SELECT max(class_code)+1 FROM tStampClass")).toLongLong() + 100000;
        conn.execute(QStringLiteral("INSERT INTO tStampClass (class_code,class_name,parent_class_code,class_level,"
                                    "has_children,important) VALUES (?,?,0,1,0,99)"),
                     {code, name});
        return code;
    }
    // Takes a snapshot of every stamp's four count columns as id|new|cancel|new_init|cancel_init.
    // The rows are ordered by stamp_id, so two snapshots compare equal only when every value
    // matches.
    QStringList counts() {
        QStringList out;
        const db::Recordset rs =
            conn.query(QStringLiteral("SELECT stamp_id,count_new,count_cancel,count_new_init,count_cancel_init FROM "
                                      "tStamp ORDER BY stamp_id"));
        for (int r = 0; r < rs.rowCount(); ++r)
            out << QStringList{rs.text(r, 0), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3), rs.text(r, 4)}.join(
                QLatin1Char('|'));
        return out;
    }

    QTemporaryDir dir;
    db::Connection conn;
};

} // namespace

TEST_F(AdminCommands, ClearingOrdersRemovesEveryOrderAndLineAndKeepsHoldings) {
    conn.execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) "
                                "SELECT 100001,min(class_code),'甲' FROM tContactClass"));
    for (int i = 1; i <= 3; ++i) {
        // arg pads to width 4 with zeros, which gives DIDA-20260101-0001 to DIDA-20260101-0003.
        const QString no = QStringLiteral("DIDA-20260101-%1").arg(i, 4, 10, QLatin1Char('0'));
        conn.execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,status) "
                                    "VALUES (1010,100001,?,'2026-01-01','0110')"),
                     {no});
        conn.execute(
            QStringLiteral("INSERT INTO tOrderWare (order_no,stamp_id,count_new,count_cancel) VALUES (?,5001,2,1)"),
            {no});
        conn.execute(
            QStringLiteral("INSERT INTO tOrderWare (order_no,stamp_id,count_new,count_cancel) VALUES (?,5002,1,0)"),
            {no});
    }
    // These counts equal the sums of the order lines. Stamp 5001 has 3 orders × 2 new = 6 and 3 ×
    // 1 cancel = 3; stamp 5002 has 3 × 1 = 3. Clearing the orders must leave them as they are, not
    // subtract the lines again.
    conn.execute(QStringLiteral("UPDATE tStamp SET count_new=6,count_cancel=3 WHERE stamp_id=5001"));
    conn.execute(QStringLiteral("UPDATE tStamp SET count_new=3 WHERE stamp_id=5002"));
    const QStringList before = counts();

    // The return value counts orders, not lines: 3 orders, although there are 6 lines.
    EXPECT_EQ(clearAllOrders(conn), 3);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM tOrder")).toLongLong(), 0);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM tOrderWare")).toLongLong(), 0);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=100001")).toLongLong(), 1);
    // A second run finds nothing to remove and reports 0.
    EXPECT_EQ(clearAllOrders(conn), 0);
}

TEST_F(AdminCommands, CopyingOldPricesReportsHowManyRowsChanged) {
    // Stamps 1, 2 and 1701 have prices in both sets; 3 lacks a row in set 4 and gets none; 1702
    // is past the bound.
    for (qint64 id : {1, 2, 3, 1701, 1702})
        addStamp(id, 3, QStringLiteral("S%1").arg(id), QByteArray(), QString());
    auto price = [&](qint64 stamp, qint64 set, double mint, double used) {
        conn.execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (?,?,?,?)"), {stamp, set, mint, used});
    };
    for (qint64 id : {1, 2, 3, 1701, 1702})
        price(id, 3, id * 10.0, id * 1.5);
    for (qint64 id : {1, 2, 1701, 1702})
        price(id, 4, 0, 0);

    // The three changed rows are those of stamps 1, 2 and 1701. Each already had a set 4 row, and
    // that row takes set 3's prices.
    EXPECT_EQ(copyOldPrices(conn), 3);
    auto set4 = [&](qint64 stamp) {
        const db::Recordset rs = conn.query(QStringLiteral("SELECT price_market_new_ori,price_market_cancel_ori "
                                                           "FROM tStampQuotation WHERE stamp_id=? AND quotation_id=4"),
                                            {stamp});
        // QString::arg on a double uses the shortest form, so 10.0 reads as "10" and 1.5 as "1.5".
        return rs.rowCount() ? QStringLiteral("%1/%2").arg(rs.value(0, 0).toDouble()).arg(rs.value(0, 1).toDouble())
                             : QStringLiteral("none");
    };
    EXPECT_EQ(set4(1), QStringLiteral("10/1.5"));
    // The prices are 1701 × 10.0 = 17010 and 1701 × 1.5 = 2551.5.
    EXPECT_EQ(set4(1701), QStringLiteral("17010/2551.5"));
    EXPECT_EQ(set4(3), QStringLiteral("none"));
    // Stamp 1702 keeps the zeros inserted for set 4.
    EXPECT_EQ(set4(1702), QStringLiteral("0/0"));
    EXPECT_EQ(set4(5001), QStringLiteral("1200/600")) << "catalogue ids above the bound keep their prices";
}

TEST(SafeFileName, NeverLeadsOutOfItsFolder) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Path separators and reserved characters become '_'. Double quotes are dropped, trailing dots
    // and spaces are cut, and a name made only of dots becomes '_'.
    const Case cases[] = {
        {"纪特邮票", "纪特邮票"},
        {"\"文\"字", "文字"},
        {"../x", "_._x"},
        {"..", "_"},
        {".", "_"},
        {"a/b\\c", "a_b_c"},
        {"a:b*c?", "a_b_c_"},
        {"", ""},
        {"tab\there", "tab_here"},
        {"trail. ", "trail"},
        {"/", "_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // 300 copies of U+4E2D take 900 bytes in UTF-8, and the result must fit in 180 bytes.
    EXPECT_LE(safeFileName(QString(300, QChar(0x4e2d))).toUtf8().size(), 180);
}

TEST_F(AdminCommands, PictureExportWritesInsideItsFolderOnlyWithDistinctNames) {
    const QString program = dir.filePath(QStringLiteral("program"));
    // This class name would leave the export folder if used as is; the expected folder is _._x.
    const qint64 escaping = addClass(QStringLiteral("../x"));
    const qint64 quoted = addClass(QStringLiteral("\"纪\"念"));
    const QByteArray a = pngBytes(8, 8), b = pngBytes(9, 9), c = pngBytes(10, 10);
    addStamp(100001, escaping, QStringLiteral("../../evil"), a, QStringLiteral("png"));
    addStamp(100002, quoted, QStringLiteral("T1"), a, QStringLiteral("png"));
    // A name that differs only by case counts as a clash, so this picture gets the suffix (2).
    addStamp(100003, quoted, QStringLiteral("t1"), b, QStringLiteral("png")); // same name but for case
    addStamp(100004, quoted, QStringLiteral("T1"), c, QStringLiteral("png"));
    addStamp(100005, quoted, QStringLiteral("none"), QByteArray(), QString());   // no picture: no file
    // Neither this stamp nor 100005 produces a file or a failure. That is why 4 pictures are
    // written out of 6 stamps.
    addStamp(100006, quoted, QStringLiteral("long"), a, QStringLiteral("jpeg")); // not three letters

    PictureExport result = exportPictures(conn, program);
    EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.written, 4);

    const QString root = pictureExportFolder(program);
    QStringList files;
    // Walks the whole temporary folder, not only the export folder, so any file written outside it
    // shows up as a relative path starting with "..". The data file itself is left out.
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.endsWith(QLatin1String(".zid"))) files << QDir(root).relativeFilePath(f);
    }
    files.sort();
    // The sorted list shows the clashing T1 names numbered in stamp_id order: T1, then t1(2), then
    // T1(3).
    EXPECT_EQ(files, (QStringList{"_._x/_._.._evil.png", "纪念/T1(3).png", "纪念/T1.png", "纪念/t1(2).png"}));
    auto bytes = [&](const QString& rel) {
        QFile f(root + QLatin1Char('/') + rel);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    EXPECT_EQ(bytes(QStringLiteral("纪念/T1.png")), a);
    EXPECT_EQ(bytes(QStringLiteral("纪念/t1(2).png")), b);
    EXPECT_EQ(bytes(QStringLiteral("纪念/T1(3).png")), c);

    // A second run writes the same names; a shorter picture leaves nothing of the longer one.
    conn.execute(QStringLiteral("UPDATE tStamp SET pic=? WHERE stamp_id=100002"), {QByteArray("tiny")});
    result = exportPictures(conn, program);
    EXPECT_EQ(result.written, 4);
    EXPECT_EQ(bytes(QStringLiteral("纪念/T1.png")), QByteArray("tiny"));
    EXPECT_EQ(bytes(QStringLiteral("纪念/T1(3).png")), c);
}

TEST_F(AdminCommands, PictureExportReportsWhatItCannotWrite) {
    const QString program = dir.filePath(QStringLiteral("program"));
    const qint64 cls = addClass(QStringLiteral("blocked"));
    addStamp(100001, cls, QStringLiteral("A"), pngBytes(8, 8), QStringLiteral("png"));
    addStamp(100002, 3, QStringLiteral("B"), pngBytes(8, 8), QStringLiteral("png"));
    // A file where the class folder should be.
    QDir().mkpath(pictureExportFolder(program));
    // An empty file takes the name of the class folder, so that folder cannot be created.
    QFile blocker(pictureExportFolder(program) + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const PictureExport result = exportPictures(conn, program);
    // Stamp B is in class 3 and is still written, so one failure does not stop the rest.
    EXPECT_EQ(result.written, 1);
    ASSERT_EQ(result.failures.size(), 1);
    // The failure text begins with the path that could not be written.
    EXPECT_TRUE(result.failures.first().startsWith(pictureExportFolder(program) + QStringLiteral("/blocked/A.png")));
}

// A picture on a damaged page is named, with a log line, and every other picture is exported.
TEST_F(AdminCommands, PictureExportPassesAPictureItCannotReadAndNamesItsStamp) {
    const QString program = dir.filePath(QStringLiteral("program"));
    // Once VACUUM leaves no free pages, a new row's pages are added at the end of the file. The
    // pages between before and after then belong to the large picture.
    conn.execute(QStringLiteral("VACUUM"));
    ASSERT_EQ(conn.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong(), 0);
    const qint64 pageSize = conn.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const QByteArray small = pngBytes(8, 8);
    addStamp(100001, 3, QStringLiteral("A1"), small, QStringLiteral("png"));
    // The large picture's pages are the ones the file grows by.
    const qint64 before = conn.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    conn.execute(
        QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,type_code,"
                       "value_money_code,pic,pic_ext) VALUES (100002,3,'B2',?,1,1,1,?,'jpg')"),
        {QStringLiteral("坏图邮品"), noise(64 * 1024, 7)});
    const qint64 after = conn.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    // More than 8 new pages means the middle page lies well inside the picture's data, away from
    // its first and last pages.
    ASSERT_GT(after - before, 8);
    addStamp(100003, 3, QStringLiteral("C3"), small, QStringLiteral("png"));
    // Counted before the damage: the stamps whose picture should still export, meaning those with
    // a three-letter extension other than the damaged one.
    const int readable =
        conn.scalar(QStringLiteral("SELECT count(*) FROM tStamp WHERE length(pic_ext)=3 AND stamp_id<>100002")).toInt();
    // The connection is closed while the raw bytes are changed, then reopened, so every read goes
    // to the changed file.
    conn.close();
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, which puts a page at offset (page - 1) × pageSize. With
        // before 100, after 120 and pages of 4096 bytes, page 110 is chosen and 64 bytes are
        // overwritten from 109 × 4096 + 2048.
        const qint64 page = before + (after - before) / 2;
        f.seek((page - 1) * pageSize + pageSize / 2);
        f.write(QByteArray(64, '\x5a'));
    }
    conn.open(file(), db::currentFormatPassword());

    LogCapture log;
    const PictureExport result = exportPictures(conn, program);
    EXPECT_EQ(result.written, readable);
    ASSERT_EQ(result.failures.size(), 1) << result.failures.join(QLatin1Char('\n')).toStdString();
    // The failure names the stamp by its name and its code.
    EXPECT_TRUE(result.failures.first().contains(QStringLiteral("坏图邮品")));
    EXPECT_TRUE(result.failures.first().contains(QStringLiteral("B2")));
    const QString folder = pictureExportFolder(program);
    const QString className =
        conn.scalar(QStringLiteral("SELECT class_name FROM tStampClass WHERE class_code=3")).toString();
    for (const char* name : {"A1.png", "C3.png"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + safeFileName(className) + QLatin1Char('/') +
                                      QLatin1String(name)))
            << name;
    // The log line for the unreadable picture names the export function.
    EXPECT_TRUE(log.text().contains(QStringLiteral("maintenance.exportPictures()"))) << log.text().toStdString();
}
