#include "stamps/core/stampedit.h"

#include "app/core/boxtext.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/modcommon.h"
#include "app/core/safefile.h"
#include "app/db/ids.h"
#include "app/db/modcommondb.h"
#include "app/db/moduser.h"
#include "classes/core/modclass.h"
#include "stamps/core/modquotation.h"
#include "stamps/core/stampchecks.h"

#include <QDateTime>
#include <QDir>
#include <QVariantMap>

namespace stampEdit {

namespace {

const QString kNoCurrentSet = QStringLiteral("尚未设定当前行情，新邮品无法保存！\r\n\r\n"
                                             "请先在“行情管理”中新建一个行情，或选定一个行情作为当前行情。");
const QString kStampGone = QStringLiteral("记录不存在！");
const QString kStampTraded = QStringLiteral("该邮品有交易单据记录，不能删除!");
const QString kNoPictureToExport = QStringLiteral("暂无图片可导出！");
const QString kClassGone = QStringLiteral("所选类别已不存在，请重新选择类别!");

Check refuse(const QString& text, Focus focus) {
    return {focus, text, QString()};
}

// A price box's text that a save can store: a number from 0 to the money boxes' largest amount.
bool validPrice(const QString& text, double* number = nullptr) {
    double d = 0;
    if (!modCommon::readTypedNumber(text, &d) || d < 0 || modCommon::isMoneyTooLarge(d)) return false;
    if (number) *number = d;
    return true;
}

double priceOf(const QString& text) {
    double d = 0;
    if (!validPrice(text, &d)) throw AppError::typeMismatch();
    return d;
}

// A price left alone counts as kept only on a stamp being changed: a new stamp (类似新建 copies
// another's prices) holds every amount it brings into the file to the checks.
std::optional<double> kept(const StampInput& in, const std::optional<double>& price) {
    return in.actionMode == kModeModify ? price : std::nullopt;
}

double priceOf(const StampInput& in, const QString& text, const std::optional<double>& keptPrice) {
    const std::optional<double> k = kept(in, keptPrice);
    return k ? *k : priceOf(text);
}

// The stamp row's columns from stamp_class_code to memo; of a stamp being changed, the long texts
// (the name among them: it has no limit, and a name written again is written into its index too)
// only when the user changed them.
QVariantMap rowValues(const StampInput& in) {
    const StampFields& f = in.fields;
    const bool changing = in.actionMode == kModeModify;
    QVariantMap v;
    v.insert(QStringLiteral("stamp_class_code"), modCommon::toWholeNumber(f.classCode));
    v.insert(QStringLiteral("stamp_code"), boxText::storedName(f.stampCode));
    if (!changing || in.nameChanged) v.insert(QStringLiteral("stamp_name"), boxText::storedName(f.stampName));
    v.insert(QStringLiteral("publish_date"), f.publishDate);
    v.insert(QStringLiteral("unit_code"), modCommon::toWholeNumber(f.unitCode));
    v.insert(QStringLiteral("type_code"), modCommon::toWholeNumber(f.typeCode));
    v.insert(QStringLiteral("value_money_code"), modCommon::toWholeNumber(f.valueMoneyCode));
    v.insert(QStringLiteral("price_ori"), priceOf(in, in.priceOriText, in.priceOriKept));
    if (!changing || in.remarkChanged) v.insert(QStringLiteral("remark"), f.remark);
    v.insert(QStringLiteral("has_scattered"), f.hasScattered != 0 ? 1 : 0);
    if (!changing || in.memoChanged) v.insert(QStringLiteral("memo"), f.memo);
    return v;
}

void putPicture(QVariantMap& v, const PictureState& p) {
    if (p.present && !p.bytes.isEmpty() && p.ext.size() == 3) {
        v.insert(QStringLiteral("pic"), p.bytes);
        v.insert(QStringLiteral("pic_ext"), p.ext);
    } else {
        v.insert(QStringLiteral("pic"), QVariant(QMetaType::fromType<QByteArray>()));
        v.insert(QStringLiteral("pic_ext"), QString());
    }
}

QString now() {
    return modCommon::formatDateTime(QDateTime::currentDateTime());
}

// The class box holds its class by code, as the reference boxes do: another copy of the program
// may delete the class (and its stamps) while the dialog is open, and the file's key would then
// refuse the row with an engine error instead of a word on the box. Asked in the save's
// transaction, so the answer holds for the write.
bool classGone(db::Connection& conn, const StampInput& in) {
    bool whole = false;
    const qint32 code = in.fields.classCode.trimmed().toInt(&whole);
    modClass::ClassRow row;
    return !whole || !modClass::readClass(conn, QStringLiteral("tStampClass"), code, row);
}

// The links the ticks ask for; none without a tick array.
ThemeChanges linkChanges(const StampInput& in, bool newStamp) {
    if (!in.themes) return {};
    const XArray none(0, 3);
    return themeChanges(*in.themes, in.themesLoaded ? *in.themesLoaded : none, newStamp);
}

void writeLinks(db::Connection& conn, RecordId stampId, const ThemeChanges& changes) {
    for (qint64 theme : changes.link)
        modQuotation::createStampTheme(conn, stampId, theme);
    for (qint64 theme : changes.unlink)
        modQuotation::deleteStampTheme(conn, stampId, theme);
}

} // namespace

Check checkInput(db::Connection& conn, const StampInput& in) {
    const clsLangChs& lang = gLang();
    if (in.className.trimmed().isEmpty()) return refuse(lang.ERR_CLASS_NAME_NOT_BLANK, Focus::Class);
    // Blanks alone are no code and no name: the save would store them empty.
    const QString code = boxText::storedName(in.fields.stampCode);
    if (code.isEmpty()) return refuse(lang.ERR_STAMP_CODE_BLANK, Focus::StampCode);
    const bool testCode =
        in.actionMode == kModeNew || (in.actionMode == kModeModify && code != boxText::storedName(in.stampCodeLoaded));
    if (testCode && !in.duplicateCodeConfirmed && modStamp::CheckStampCode(conn, code))
        return {Focus::StampCode, QString(), lang.Q_STAMP_CODE_EXIST};
    if (boxText::storedName(in.fields.stampName).isEmpty()) return refuse(lang.ERR_NAME_BLANK, Focus::StampName);
    // The file has no foreign key on the three reference codes: a row deleted in its list (in the
    // dialog's own picker, say) would leave the stamp naming nothing.
    const struct {
        const QString& code;
        const char* table;
        const char* box;
        Focus focus;
    } references[] = {{in.fields.unitCode, "tUnitClass", "单位", Focus::Unit},
                      {in.fields.typeCode, "tTypeClass", "品种", Focus::Type},
                      {in.fields.valueMoneyCode, "tMoneyClass", "币种", Focus::ValueMoney}};
    for (const auto& r : references) {
        bool whole = false;
        const qint64 value = r.code.trimmed().toLongLong(&whole);
        const bool found = whole && conn.scalar(QStringLiteral("SELECT 1 FROM ") + QLatin1String(r.table) +
                                                    QStringLiteral(" WHERE class_code=?"),
                                                {value})
                                        .isValid();
        if (!found)
            return refuse(QStringLiteral("所选%1已不存在，请重新选择%1!").arg(QString::fromUtf8(r.box)), r.focus);
    }
    const struct {
        const QString& text;
        bool kept;
        const QString& invalid;
        const char* what;
        Focus focus;
    } prices[] = {
        {in.priceOriText, kept(in, in.priceOriKept).has_value(), lang.ERR_PRICE_ORI_INVALID, "面值", Focus::PriceOri},
        {in.priceMarketNewText, kept(in, in.priceMarketNewKept).has_value(), lang.ERR_PRICE_MARKET_INVALID,
         "新票行情价格", Focus::PriceMarketNew},
        {in.priceMarketCancelText, kept(in, in.priceMarketCancelKept).has_value(), lang.ERR_PRICE_MARKET_INVALID,
         "盖销票行情价格", Focus::PriceMarketCancel}};
    for (const auto& p : prices) {
        if (p.kept) continue;
        double d = 0;
        if (modCommon::readTypedNumber(p.text, &d) && modCommon::isMoneyTooLarge(d))
            return refuse(modCommon::moneyTooLargeText(QString::fromUtf8(p.what)), p.focus);
        if (!validPrice(p.text)) return refuse(p.invalid, p.focus);
    }
    return {};
}

ThemeChanges themeChanges(const XArray& ticks, const XArray& ticksLoaded, bool newStamp) {
    ThemeChanges changes;
    for (int r = 0; r < ticks.rowCount(); ++r) {
        const bool ticked = ticks.value(r, 0).toLongLong() != 0;
        const qint64 theme = ticks.value(r, 1).toLongLong();
        if (newStamp) {
            if (ticked) changes.link.append(theme);
            continue;
        }
        // The arrays are built from the same theme list; a row the copy lacks counts as unticked.
        const bool wasTicked = r < ticksLoaded.rowCount() && ticksLoaded.value(r, 0).toLongLong() != 0;
        if (ticked && !wasTicked) changes.link.append(theme);
        if (!ticked && wasTicked) changes.unlink.append(theme);
    }
    return changes;
}

namespace {

RecordId priceSetOf(const StampInput& in) {
    return in.priceSet != kNoRecord ? in.priceSet : currentQuotation().id();
}

} // namespace

SaveResult saveStamp(db::Connection& conn, const StampInput& in) {
    SaveResult result;
    result.stampId = in.stampId;
    const bool isNew = in.actionMode == kModeNew;
    if (isNew && !modQuotation::hasCurrQuotation()) {
        // No list could ever show a stamp without a price row in the current set.
        result.warning = kNoCurrentSet;
        return result;
    }
    static_cast<Check&>(result) = checkInput(conn, in);
    if (result.focus != Focus::None) return result;

    if (!isNew && in.actionMode != kModeModify) {
        // Nothing to write: an idle pane saves successfully.
        result.saved = true;
        return result;
    }

    db::Transaction tx(conn);
    if (isNew) {
        if (classGone(conn, in)) {
            static_cast<Check&>(result) = refuse(kClassGone, Focus::Class);
            return result;
        }
        // The file decides which set is current, not currentQuotation(): another copy of the
        // program may have made another set current since this one read it at login, and a price
        // row in a set no longer current leaves the stamp out of every list of both copies.
        const QVariant set = conn.scalar(
            QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=? ORDER BY quotation_id LIMIT 1"),
            {1});
        if (!set.isValid()) {
            result.warning = kNoCurrentSet;
            return result;
        }
        const qint32 id = modStamp::getNewId(conn, QStringLiteral("tStamp"), QStringLiteral("stamp_id"));
        if (id == -1) {
            result.warning = modStamp::idLimitText();
            return result;
        }
        if (id <= 0) throw AppError(3021, QStringLiteral("No stamp id could be allocated."));
        const RecordId stampId = id;
        QVariantMap row = rowValues(in);
        row.insert(QStringLiteral("stamp_id"), id);
        if (in.picture.present) putPicture(row, in.picture);
        row.insert(QStringLiteral("created_by"), gAppInfo().UserId);
        row.insert(QStringLiteral("created_date_time"), now());
        conn.insertRow(QStringLiteral("tStamp"), row);
        modQuotation::createStampQuotation(conn, stampId, toRecordId(set),
                                           priceOf(in, in.priceMarketNewText, in.priceMarketNewKept),
                                           priceOf(in, in.priceMarketCancelText, in.priceMarketCancelKept));
        writeLinks(conn, stampId, linkChanges(in, true));
        tx.commit();
        result.saved = result.written = true;
        result.stampId = stampId;
        return result;
    }

    // A stamp deleted since the dialog opened leaves the pane without an id.
    if (in.stampId == kNoRecord) {
        result.warning = kStampGone;
        return result;
    }
    const RecordId stamp = in.stampId;
    const bool rowChanged = in.fieldsChanged || in.picture.changed;
    const ThemeChanges themes = linkChanges(in, false);
    const bool anything = rowChanged || in.pricesChanged || !themes.link.isEmpty() || !themes.unlink.isEmpty();
    if (anything && !conn.scalar(QStringLiteral("SELECT stamp_id FROM tStamp WHERE stamp_id=?"), {stamp}).isValid()) {
        result.warning = kStampGone;
        return result;
    }
    // Every field is written as the dialog holds it, so a field another copy changed meanwhile
    // would silently go back to what this dialog loaded.
    if (anything && in.loaded.isTaken()) {
        const db::RowSnapshot::Verdict verdict = in.loaded.compare(conn);
        if (verdict == db::RowSnapshot::Verdict::Gone) {
            result.warning = kStampGone;
            return result;
        }
        if (verdict == db::RowSnapshot::Verdict::Changed) {
            result.changedElsewhere = true;
            return result;
        }
    }
    if (in.fieldsChanged && classGone(conn, in)) {
        static_cast<Check&>(result) = refuse(kClassGone, Focus::Class);
        return result;
    }
    if (rowChanged) {
        QVariantMap row;
        if (in.fieldsChanged) row = rowValues(in);
        if (in.picture.changed) putPicture(row, in.picture);
        row.insert(QStringLiteral("last_updated_by"), gAppInfo().UserId);
        row.insert(QStringLiteral("last_updated_date_time"), now());
        conn.updateRow(QStringLiteral("tStamp"), QStringLiteral("stamp_id"), stamp, row);
    }
    if (in.pricesChanged) {
        const double mint = priceOf(in, in.priceMarketNewText, in.priceMarketNewKept),
                     used = priceOf(in, in.priceMarketCancelText, in.priceMarketCancelKept);
        // The set the prices were read from and shown in; currentQuotation() may name another by
        // now (made current here or read anew), whose prices the user never saw.
        const RecordId set = priceSetOf(in);
        if (modClass::checkStampQuotationExist(conn, stamp, set))
            modQuotation::updateStampQuotation(conn, stamp, set, mint, used);
        else
            modQuotation::createStampQuotation(conn, stamp, set, mint, used);
    }
    writeLinks(conn, in.stampId, themes);
    result.stored = anything ? readStored(conn, stamp, priceSetOf(in)) : in.loaded;
    tx.commit();
    result.saved = true;
    result.written = in.fieldsChanged || in.pricesChanged;
    return result;
}

db::RowSnapshot readStored(db::Connection& conn, RecordId stampId, RecordId quotationId) {
    db::RowSnapshot s;
    s.read(conn,
           QStringLiteral("SELECT stamp_class_code, stamp_code, stamp_name, publish_date, unit_code, type_code, "
                          "value_money_code, price_ori, remark, memo, has_scattered, pic, pic_ext "
                          "FROM tStamp WHERE stamp_id=?"),
           {stampId});
    s.read(conn,
           QStringLiteral("SELECT price_market_new_ori, price_market_cancel_ori FROM tStampQuotation "
                          "WHERE stamp_id=? AND quotation_id=?"),
           {stampId, quotationId});
    s.read(conn, QStringLiteral("SELECT theme_id FROM tStampTheme WHERE stamp_id=? ORDER BY theme_id"), {stampId});
    return s;
}

// --- Pictures ----------------------------------------------------------------------------------

QString exportFileName(const QString& stampCode, const QString& stampName, const QString& ext) {
    auto clean = [](QString part) {
        for (QChar& c : part) {
            if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*') ||
                c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
                c == QLatin1Char('|') || c.unicode() < 0x20)
                c = QLatin1Char('_');
        }
        while (part.contains(QStringLiteral("..")))
            part.replace(QStringLiteral(".."), QStringLiteral("_"));
        return part.trimmed();
    };
    QString base = clean(stampCode) + QLatin1Char('-') + clean(stampName);
    // A leading dot would hide the file.
    while (base.startsWith(QLatin1Char('.')))
        base[0] = QLatin1Char('_');
    return base + QLatin1Char('.') + clean(ext);
}

PictureExport exportPicture(const QString& folder, const QString& stampCode, const QString& stampName,
                            const PictureState& picture) {
    if (!modUser::isAdminUser()) return {QString(), QStringLiteral("只有系统管理员才能导出图片！")};
    if (!picture.present || picture.bytes.isEmpty()) return {QString(), kNoPictureToExport};
    const QString path = QDir(folder).filePath(exportFileName(stampCode, stampName, picture.ext));
    if (!QDir().mkpath(folder))
        return {QString(), QStringLiteral("图片导出失败：\r\n\r\n") + QDir::toNativeSeparators(path)};
    QString failure;
    if (!SafeFile::writeWhole(path, picture.bytes, &failure))
        return {QString(), QStringLiteral("图片导出失败。") + failure};
    return {path, QStringLiteral("图片已成功导出到：\r\n\r\n") + QDir::toNativeSeparators(path)};
}

// --- Delete ------------------------------------------------------------------------------------

QString deleteRefusal(db::Connection& conn, RecordId stampId) {
    if (!modQuotation::canDeleteInfo(stampId)) return gLang().ERR_CANT_DELETE_SYSINFO;
    if (modStamp::checkStampInOrder(conn, stampId)) return kStampTraded;
    return QString();
}

void deleteStamp(db::Connection& conn, RecordId stampId) {
    db::Transaction tx(conn);
    conn.execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=?"), {stampId});
    tx.commit();
}

} // namespace stampEdit
