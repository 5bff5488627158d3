// A page of the data file that reads as zeros on the shared connection after the login: the
// cipher hands such a page up as zeros without checking it, so without a check of its own every
// read took them (a picture ending in zeros) and a save rewriting the row stored them in fresh
// pages, where no check finds them any more. Every read of the page fails as damage instead, a
// save changes nothing, and pages the file does not use (free pages) stay no damage.
#include "tests/stamps/stampcatalogue.h"

#include "app/db/datafilecheck.h"
#include "app/db/dberror.h"
#include "app/db/zeropages.h"
#include "stamps/core/stampedit.h"
#include "stamps/core/stampitemdata.h"

#include <QFile>
#include <functional>

using namespace stampTest;
using modCommonDB::gConn;

namespace {

constexpr int kPage = db::kCipherPageSize;
constexpr qint64 kPictureStamp = 100001;

void zeroPageInPlace(const QString& path, qint64 page) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page - 1) * kPage));
    ASSERT_EQ(file.write(QByteArray(kPage, '\0')), kPage);
}

// The engine's failure of a read, or an empty text when the read went through.
QString failureOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const db::DbError& e) {
        return e.systemPart();
    }
    return QString();
}

// True when the failure is the damage a page of zeros is: the engine's "malformed", naming the page.
bool isZeroPageDamage(const QString& failure, qint64 page) {
    return failure.startsWith(QStringLiteral("11 database disk image is malformed")) &&
           failure.contains(QStringLiteral("page %1 ").arg(page));
}

// A copy of the file at path with one page zeroed, in the same folder.
QString copyWithZeroPage(const QString& path, qint64 page) {
    const QString copy = path + QStringLiteral(".try");
    QFile::remove(copy);
    QByteArray bytes = readAll(path);
    bytes.replace((page - 1) * kPage, kPage, QByteArray(kPage, '\0'));
    writeAll(copy, bytes);
    return copy;
}

class DataSafety : public Catalogue {
protected:
    QString path() const { return gAppInfo().MainDataFile; }

    // The last page of the picture's chain: of the pages past the file's end before the picture
    // went in, the last one whose zeros the picture's read meets (its end reads as zeros, or the
    // read fails) and the row's other reads do not.
    qint64 lastPictureOverflowPage(qint64 firstNew, qint64 lastNew, const QByteArray& picture) {
        for (qint64 page = lastNew; page >= firstNew; --page) {
            const QString copy = copyWithZeroPage(path(), page);
            db::Connection c;
            bool met = false;
            try {
                c.open(copy, db::currentFormatPassword());
                c.scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=?"), {kPictureStamp});
                try {
                    const QByteArray read =
                        c.scalar(QStringLiteral("SELECT pic FROM tStamp WHERE stamp_id=?"), {kPictureStamp})
                            .toByteArray();
                    met = read.size() == picture.size() && read.endsWith(QByteArray(64, '\0'));
                } catch (const db::DbError& e) {
                    met = isZeroPageDamage(e.systemPart(), page);
                }
            } catch (const db::DbError&) {
            }
            c.close();
            QFile::remove(copy);
            if (met) return page;
        }
        return 0;
    }

    // The login as the program makes it: the shared connection opened, the file checked on a
    // connection of the check's own, its verdict taken.
    void logIn() {
        modCommonDB::ConnectionClose(gConn());
        ASSERT_TRUE(modCommonDB::ConnectionOpenUnchecked(gConn(), path(), db::currentFormatPassword()));
        db::DataFileCheck check(path(), db::currentFormatPassword());
        const db::DataFileCheck::Verdict verdict = check.verdict();
        QString damage;
        ASSERT_TRUE(modCommonDB::ConnectionTakeVerdict(gConn(), verdict.problems, &damage)) << damage.toStdString();
    }

    // 修改 of the picture's stamp with a name typed, the rest as loaded, the picture left alone.
    stampEdit::StampInput renamed(const stampItem::StampRecord& s, const QByteArray& picture) {
        stampEdit::StampInput in;
        in.actionMode = stampEdit::kModeModify;
        in.stampId = s.stampId;
        in.className = modClass::getClassName(*gxStampClass, s.classCode);
        in.fields.classCode = s.classCode;
        in.fields.stampCode = s.stampCode;
        in.fields.stampName = QStringLiteral("改过名字的明信片");
        in.fields.publishDate = s.publishDate;
        in.fields.unitCode = s.unitCode;
        in.fields.typeCode = s.typeCode;
        in.fields.valueMoneyCode = s.valueMoneyCode;
        in.fields.remark = s.remark;
        in.fields.memo = s.memo;
        in.fields.hasScattered = s.hasScattered;
        in.stampCodeLoaded = s.stampCode;
        in.priceOriText = QStringLiteral("0.80");
        in.priceMarketNewText = QStringLiteral("10.00");
        in.priceMarketCancelText = QStringLiteral("5.00");
        in.priceOriKept = s.priceOri;
        in.priceMarketNewKept = s.priceMarketNew;
        in.priceMarketCancelKept = s.priceMarketCancel;
        in.fieldsChanged = true;
        in.picture.present = true;
        in.picture.bytes = picture;
        in.picture.ext = QStringLiteral("png");
        return in;
    }
};

} // namespace

TEST_F(DataSafety, NoWriteRewritesAPageThatReadsAsZeros) {
    // Nothing free in the file: the picture's pages are the file's new last ones.
    gConn().execute(QStringLiteral("VACUUM"));
    const qint64 pagesBefore = gConn().pageCount();
    const QByteArray picture = noise(5 * kPage + 300, 11);
    gConn().execute(QStringLiteral("UPDATE tStamp SET pic=?, pic_ext='png' WHERE stamp_id=?"),
                    {picture, kPictureStamp});
    const std::optional<stampItem::StampRecord> loaded = stampItem::loadStamp(gConn(), kPictureStamp, 4);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->pic == picture);
    const qint64 pagesAfter = gConn().pageCount();
    modCommonDB::ConnectionClose(gConn());
    const qint64 page = lastPictureOverflowPage(pagesBefore + 1, pagesAfter, picture);
    ASSERT_GT(page, 0) << "the picture's last page was not found";

    logIn();
    if (HasFatalFailure()) return;
    // The page goes to zeros on the disk after the login's check passed the file.
    zeroPageInPlace(path(), page);
    if (HasFatalFailure()) return;
    const QByteArray damaged = readAll(path());
    const QString finding = QStringLiteral("第 %1 页的内容全为零").arg(page);
    ASSERT_EQ(db::zeroPages(path(), kPage, -1), QStringList{finding});

    // The stamp pane's read and a list reading the columns stored behind the picture fail as damage
    // instead of handing up the zeros.
    EXPECT_PRED2(isZeroPageDamage, failureOf([&] { stampItem::loadStamp(gConn(), kPictureStamp, 4); }), page);
    EXPECT_PRED2(isZeroPageDamage, failureOf([&] {
                     gConn().query(QStringLiteral("SELECT stamp_id,stamp_code,pic_ext FROM vStamp WHERE "
                                                  "quotation_id=4 ORDER BY stamp_code"));
                 }),
                 page);
    EXPECT_PRED2(isZeroPageDamage, failureOf([&] {
                     gConn().scalar(QStringLiteral("SELECT pic FROM tStamp WHERE stamp_id=?"), {kPictureStamp});
                 }),
                 page);

    // 修改 → a name typed → 保存: the save fails as damage and writes nothing.
    const stampEdit::StampInput in = renamed(*loaded, picture);
    EXPECT_PRED2(isZeroPageDamage, failureOf([&] { stampEdit::saveStamp(gConn(), in); }), page);
    EXPECT_FALSE(gConn().inTransaction());
    EXPECT_TRUE(readAll(path()) == damaged) << "not a byte of the file changed";
    EXPECT_EQ(db::zeroPages(path(), kPage, -1), QStringList{finding}) << "the login's check still finds the page";
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=?"), {kPictureStamp}),
              QVariant(QStringLiteral("明信片甲")));

    // The rest of the file reads and saves as before.
    const std::optional<stampItem::StampRecord> other = stampItem::loadStamp(gConn(), 100004, 4);
    ASSERT_TRUE(other);
    stampEdit::StampInput change = renamed(*other, QByteArray());
    change.picture = {};
    const stampEdit::SaveResult saved = stampEdit::saveStamp(gConn(), change);
    EXPECT_TRUE(saved.saved) << saved.warning.toStdString();
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=100004")),
              QVariant(QStringLiteral("改过名字的明信片")));
}

// A free page holds nothing: zeros there are no damage, and a save that takes the page for new
// rows writes it as any other.
TEST_F(DataSafety, ASaveOnAFileWithAZeroedFreePageWorks) {
    gConn().execute(QStringLiteral("VACUUM"));
    const QByteArray picture = noise(8 * kPage, 12);
    gConn().execute(QStringLiteral("UPDATE tStamp SET pic=?, pic_ext='png' WHERE stamp_id=?"),
                    {picture, kPictureStamp});
    gConn().execute(QStringLiteral("UPDATE tStamp SET pic=NULL, pic_ext='' WHERE stamp_id=?"), {kPictureStamp});
    ASSERT_GE(gConn().scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong(), 4);
    const qint64 pages = gConn().pageCount();
    modCommonDB::ConnectionClose(gConn());

    // A free page other than the list's own pages: the engine's check of the copy never reads it.
    qint64 freePage = 0;
    for (qint64 page = pages; page > 1 && !freePage; --page) {
        const QString copy = copyWithZeroPage(path(), page);
        db::Connection c;
        try {
            c.open(copy, db::currentFormatPassword());
            const db::Recordset check = c.query(QStringLiteral("PRAGMA quick_check"));
            if (check.rowCount() == 1 && check.text(0, 0) == QLatin1String("ok")) freePage = page;
        } catch (const db::DbError&) {
        }
        c.close();
        QFile::remove(copy);
    }
    ASSERT_GT(freePage, 0);
    zeroPageInPlace(path(), freePage);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(modCommonDB::ConnectionOpenUnchecked(gConn(), path(), db::currentFormatPassword()));
    // An ordinary save, then one that needs every free page again.
    const std::optional<stampItem::StampRecord> loaded = stampItem::loadStamp(gConn(), kPictureStamp, 4);
    ASSERT_TRUE(loaded);
    stampEdit::StampInput in = renamed(*loaded, QByteArray());
    in.picture = {};
    EXPECT_TRUE(stampEdit::saveStamp(gConn(), in).saved);
    in.fields.stampName = QStringLiteral("有图的明信片");
    in.picture.present = in.picture.changed = true;
    in.picture.bytes = noise(10 * kPage, 13);
    in.picture.ext = QStringLiteral("png");
    EXPECT_TRUE(stampEdit::saveStamp(gConn(), in).saved);
    EXPECT_EQ(gConn().scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong(), 0);
    EXPECT_TRUE(
        gConn().scalar(QStringLiteral("SELECT pic FROM tStamp WHERE stamp_id=?"), {kPictureStamp}).toByteArray() ==
        in.picture.bytes);
    EXPECT_EQ(gConn().quickCheck(), QStringList());
}

// A save of a changed stamp writes its long texts only when the user changed them: the text as the
// file holds it stays, whatever the pane shows of it.
TEST_F(DataSafety, ASaveWritesOnlyTheLongTextsTheUserChanged) {
    const struct {
        bool remarkChanged, memoChanged;
        const char *remark, *memo;
    } cases[] = {
        {false, false, "原介绍", "原备注"},
        {true, false, "新介绍", "原备注"},
        {false, true, "原介绍", "新备注"},
        {true, true, "新介绍", "新备注"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.remark) + "/" + c.memo);
        gConn().execute(QStringLiteral("UPDATE tStamp SET remark='原介绍', memo='原备注' WHERE stamp_id=?"),
                        {kPictureStamp});
        const std::optional<stampItem::StampRecord> loaded = stampItem::loadStamp(gConn(), kPictureStamp, 4);
        ASSERT_TRUE(loaded);
        stampEdit::StampInput in = renamed(*loaded, QByteArray());
        in.picture = {};
        in.fields.remark = QStringLiteral("新介绍");
        in.fields.memo = QStringLiteral("新备注");
        in.remarkChanged = c.remarkChanged;
        in.memoChanged = c.memoChanged;
        ASSERT_TRUE(stampEdit::saveStamp(gConn(), in).saved);
        const db::Recordset row = gConn().query(
            QStringLiteral("SELECT stamp_name,remark,memo FROM tStamp WHERE stamp_id=?"), {kPictureStamp});
        EXPECT_EQ(row.text(0, 0), QStringLiteral("改过名字的明信片"));
        EXPECT_EQ(row.text(0, 1), QString::fromUtf8(c.remark));
        EXPECT_EQ(row.text(0, 2), QString::fromUtf8(c.memo));
    }
}
