#include "maintenance/core/admincommands.h"

#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/core/safefile.h"
#include "app/db/datareset.h"
#include "app/db/transactionguard.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace maintenance {

namespace {

// Comfortably under the 255 bytes most file systems allow, with room for "(n)" and the
// extension.
constexpr int kMaxNameBytes = 180;

} // namespace

int clearAllOrders(db::Connection& conn) {
    db::TransactionGuard tx(conn);
    const int orders = int(conn.scalar(QStringLiteral("SELECT count(*) FROM tOrder")).toLongLong());
    modCommonDB::initOrderData(conn);
    tx.commit();
    return orders;
}

namespace {

// The job's own connection, waiting for another's write as the shared connection does, but no
// longer once 取消 is asked.
void openJobConnection(db::Connection& conn, const QString& dataFile, const QString& password,
                       db::JobControl& control) {
    db::openForJob(conn, dataFile, password, control, modCommonDB::kSharedBusyWaitMs);
}

void requireLastStep(db::JobControl& control) {
    if (!control.beginFinalStep(QStringLiteral("正在写入数据文件"))) throw db::JobCancelled();
}

} // namespace

int clearAllOrders(db::JobControl& control, const QString& dataFile, const QString& password) {
    db::Connection conn;
    openJobConnection(conn, dataFile, password, control);
    const db::EngineWatch watch(conn, control);
    control.setStep(QStringLiteral("正在删除单据"));
    db::Transaction tx(conn);
    const int orders = int(conn.scalar(QStringLiteral("SELECT count(*) FROM tOrder")).toLongLong());
    modCommonDB::initOrderData(conn);
    requireLastStep(control);
    tx.commit();
    return orders;
}

void resetAllData(db::JobControl& control, const QString& dataFile, const QString& password) {
    db::Connection conn;
    openJobConnection(conn, dataFile, password, control);
    const db::EngineWatch watch(conn, control);
    modCommonDB::ResetSteps steps;
    steps.begin = [&control](const QString& step) {
        control.throwIfCancelled();
        control.setStep(step);
    };
    steps.beforeCommit = [&control] { requireLastStep(control); };
    modCommonDB::initData(conn, steps);
}

int copyOldPrices(db::Connection& conn) {
    db::TransactionGuard tx(conn);
    const int changed = conn.execute(
        QStringLiteral("UPDATE tStampQuotation SET "
                       "price_market_new_ori=(SELECT o.price_market_new_ori FROM tStampQuotation o "
                       "WHERE o.stamp_id=tStampQuotation.stamp_id AND o.quotation_id=?),"
                       "price_market_cancel_ori=(SELECT o.price_market_cancel_ori FROM tStampQuotation o "
                       "WHERE o.stamp_id=tStampQuotation.stamp_id AND o.quotation_id=?) "
                       "WHERE quotation_id=? AND stamp_id<=? AND EXISTS (SELECT 1 FROM tStampQuotation o "
                       "WHERE o.stamp_id=tStampQuotation.stamp_id AND o.quotation_id=?)"),
        {kOldPriceSourceSet, kOldPriceSourceSet, kOldPriceTargetSet, kOldPriceLastStamp, kOldPriceSourceSet});
    tx.commit();
    return changed;
}

QString safeFileName(const QString& name) {
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('"')) continue;
        if (c.unicode() < 0x20 || c == QChar(0x7f) || QStringLiteral("/\\:*?<>|").contains(c))
            safe += QLatin1Char('_');
        else
            safe += c;
    }
    // Trailing blanks and dots are dropped by some file systems, which would merge names.
    while (safe.endsWith(QLatin1Char(' ')) || (safe.endsWith(QLatin1Char('.')) && safe.size() > 0))
        safe.chop(1);
    if (!name.isEmpty() && safe.isEmpty()) safe = QStringLiteral("_");
    if (safe.startsWith(QLatin1Char('.'))) safe.replace(0, 1, QLatin1Char('_'));
    while (safe.toUtf8().size() > kMaxNameBytes)
        safe.chop(1);
    return safe;
}

QString pictureExportFolder(const QString& programFolder) {
    return programFolder + QStringLiteral("/pic/新中国");
}

PictureExport exportPictures(db::Connection& conn, const QString& programFolder) {
    static const QString ctx = QStringLiteral("maintenance.exportPictures()");
    PictureExport result;
    const QString root = pictureExportFolder(programFolder);
    // The list reads no column at or after the picture, so a picture on a damaged page does not
    // stop it; each picture is then read alone, and one that cannot be read is named and passed.
    const db::Recordset rs =
        conn.query(QStringLiteral("SELECT a.stamp_id,a.stamp_code,a.stamp_name,"
                                  "(SELECT class_name FROM tStampClass b WHERE b.class_code=a.stamp_class_code) "
                                  "FROM tStamp a ORDER BY a.stamp_id"));
    // Names handed out in this run, per folder, compared as a case-blind file system would.
    QSet<QString> taken;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QString ext;
        QByteArray bytes;
        try {
            const db::Recordset pic =
                conn.query(QStringLiteral("SELECT pic_ext,pic FROM tStamp WHERE stamp_id=?"), {rs.value(r, 0)});
            if (pic.rowCount() == 0) continue; // deleted meanwhile
            ext = pic.text(0, 0);
            if (ext.size() != 3) continue;
            bytes = pic.value(0, 1).toByteArray();
        } catch (const std::exception& e) {
            modCommon::logError(ctx, e, QStringLiteral("stamp %1").arg(rs.text(r, 0)));
            const QString kind = modCommon::failureTitle(modCommon::failureKind(e));
            result.failures << QStringLiteral("邮品“%1”(志号 %2): 图片无法读取").arg(rs.text(r, 2), rs.text(r, 1)) +
                                   (kind.isEmpty() ? QString() : QStringLiteral("，") + kind);
            continue;
        }
        QString folder = root;
        const QString className = safeFileName(rs.text(r, 3));
        if (!className.isEmpty()) folder += QLatin1Char('/') + className;

        QString code = safeFileName(rs.text(r, 1));
        if (code.isEmpty()) code = QStringLiteral("_");
        const QString suffix = QLatin1Char('.') + safeFileName(ext);
        QString path = folder + QLatin1Char('/') + code + suffix;
        for (int n = 2; taken.contains(path.toLower()); ++n)
            path = folder + QLatin1Char('/') + code + QStringLiteral("(%1)").arg(n) + suffix;
        taken.insert(path.toLower());

        if (bytes.isEmpty()) {
            result.failures << path + QStringLiteral(": 没有图片数据");
            continue;
        }
        if (!QDir().mkpath(folder)) {
            result.failures << path + QStringLiteral(": 无法创建文件夹");
            continue;
        }
        // Written under a scratch name and renamed, so a file of that name never keeps the tail
        // of an earlier, longer picture, nor is left half-written.
        QString failure;
        if (!SafeFile::writeWhole(path, bytes, &failure)) {
            result.failures << path + QStringLiteral(": ") + failure;
            continue;
        }
        ++result.written;
    }
    return result;
}

} // namespace maintenance
