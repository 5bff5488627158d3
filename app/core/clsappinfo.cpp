#include "app/core/clsappinfo.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/toolslib.h"
#include "app/core/twips.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <type_traits>

namespace {

const char* const kContext = "clsAppInfo.LoadData()";
const char* const kSizeContext = "SettingsText.windowTwips()";
const QString kSection = QStringLiteral("Settings");

bool toRange(const QString& text, qint64 min, qint64 max, qint64& value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    int i = (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == t.size()) return false;
    for (int j = i; j < t.size(); ++j)
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9')) return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok || v < min || v > max) return false;
    value = v;
    return true;
}

// Reads one key; an empty text counts as missing because the settings-file access cannot tell
// a missing key from an empty value.
QString readKey(const QString& file, const QString& key) {
    return iniGet(file, kSection, key);
}

void logBadKey(const QString& key, const QString& text, bool isNumber, const char* context = kContext) {
    const QString where = kSection + QLatin1Char('/') + key;
    if (text.trimmed().isEmpty()) {
        modCommon::logError(context, isNumber ? AppError::typeMismatch() : AppError(0, QStringLiteral("Missing value")),
                            where + QStringLiteral(" is missing or empty; the default is kept"));
        return;
    }
    modCommon::logError(context, AppError::typeMismatch(),
                        where + QStringLiteral(" is not a whole number in range: \"") + text +
                            QStringLiteral("\"; the default is kept"));
}

} // namespace

namespace SettingsText {

bool toLong(const QString& text, qint32& value) {
    qint64 v = 0;
    if (!toRange(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), v)) return false;
    value = static_cast<qint32>(v);
    return true;
}

bool toInteger(const QString& text, qint16& value) {
    qint64 v = 0;
    if (!toRange(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), v)) return false;
    value = static_cast<qint16>(v);
    return true;
}

qint32 windowTwips(const QString& file, const QString& key, qint32 fallback) {
    try {
        if (file.isEmpty()) return fallback;
        const QString text = readKey(file, key);
        if (text.trimmed().isEmpty()) return fallback;
        qint64 v = 0;
        const NumberKey& range = numberKey(key);
        if (toRange(text, range.min, range.max, v)) return static_cast<qint32>(v);
        logBadKey(key, text, true, kSizeContext);
    } catch (const std::exception& e) {
        modCommon::logError(kSizeContext, e);
    }
    return fallback;
}

const QList<NumberKey>& numberKeys() {
    // A year is one of stamps: every year of the range is a node of the issue-date tree with its
    // twelve months, so a year of the whole 16-bit range would build some 800 000 nodes. A sort
    // direction is 0 ascending or 1 descending. A window's size is what a screen can hold.
    static const QList<NumberKey> keys = {
        {"PublishYearBegin", clsAppInfo::kFirstYear, clsAppInfo::kLastYear},
        {"PublishYearEnd", clsAppInfo::kFirstYear, clsAppInfo::kLastYear},
        {"StampOrderBySort", 0, 1},
        {"QuotationBatchUpdateOrderBySort", 0, 1},
        {"StockInitOrderBySort", 0, 1},
        {"ContactOrderBySort", 0, 1},
        {"OrderOrderBySort", 0, 1},
        {"PictureImportWidth", 1, twips::kSettingsMax},
        {"PictureImportHeight", 1, twips::kSettingsMax},
        {"StampSelectWidth", 1, twips::kSettingsMax},
        {"StampSelectHeight", 1, twips::kSettingsMax},
    };
    return keys;
}

const NumberKey& numberKey(const QString& key) {
    for (const NumberKey& k : numberKeys())
        if (key.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return k;
    throw AppError(5, QStringLiteral("No such number in section Settings: ") + key);
}

QString writtenNumber(const QString& key, qint64 value) {
    const NumberKey& range = numberKey(key);
    return QString::number(std::clamp<qint64>(value, range.min, range.max));
}

void writeNumber(const QString& file, const QString& key, qint64 value) {
    iniSet(file, kSection, key, writtenNumber(key, value));
}

} // namespace SettingsText

QString clsAppInfo::pictureFolderFor(const QString& v) {
    if (v.isEmpty() || !QFileInfo::exists(v)) return QDir::homePath();
    return v;
}

void clsAppInfo::setRecentImagePath(const QString& value) {
    m_recentImagePath = pictureFolderFor(value);
}

void clsAppInfo::setFilePaths(const QString& programFolder) {
    MainDataFilePath = programFolder + QStringLiteral("/data");
    MainDataFile = MainDataFilePath + QStringLiteral("/Quorvel.zid");
    TipsFileName = programFolder + QStringLiteral("/help/Tips.ini");
    HelpFileName = programFolder + QStringLiteral("/help/html/index.htm");
    ConfigFileName = programFolder + QStringLiteral("/Quorvel.ini");
}

void clsAppInfo::LoadData() {
    const QString file = ConfigFileName;
    // A folder, a pipe or a device at the name is read as no file (a pipe is never opened: it
    // would hold the start for good); the log names it once, ahead of the keys it left missing.
    if (const QFileInfo named(file); !file.isEmpty() && named.exists() && !named.isFile())
        modCommon::logError(kContext, AppError(75, QStringLiteral("Path/File access error: the settings file ") + file +
                                                       QStringLiteral(" is not a regular file; it is read as missing "
                                                                      "and the defaults are used")));

    // Every key is read on its own: one damaged line must not cost the user the rest of the
    // settings, and a missing key keeps the shipped default instead of an unusable 0 or "".
    auto readText = [&](const char* key, QString& target) {
        try {
            const QString text = readKey(file, QString::fromLatin1(key));
            if (text.isEmpty())
                logBadKey(QString::fromLatin1(key), text, false);
            else
                target = text;
        } catch (const std::exception& e) {
            modCommon::logError(kContext, e);
        }
    };
    // The numbers within their range of the table the writers use too.
    auto readNumber = [&](const char* key, auto& target) {
        try {
            const SettingsText::NumberKey& range = SettingsText::numberKey(QString::fromLatin1(key));
            const QString text = readKey(file, QString::fromLatin1(key));
            qint64 value = 0;
            if (toRange(text, range.min, range.max, value))
                target = static_cast<std::remove_reference_t<decltype(target)>>(value);
            else
                logBadKey(QString::fromLatin1(key), text, true);
        } catch (const std::exception& e) {
            modCommon::logError(kContext, e);
        }
    };

    try {
        // A missing or vanished folder is no error: the picture import simply starts at home.
        setRecentImagePath(readKey(file, QStringLiteral("RecentImagePath")));
    } catch (const std::exception& e) {
        modCommon::logError(kContext, e);
    }
    readNumber("PublishYearBegin", PublishYearBegin);
    readNumber("PublishYearEnd", PublishYearEnd);
    readText("StampOrderByField", StampOrderByField);
    readNumber("StampOrderBySort", StampOrderBySort);
    readText("QuotationBatchUpdateOrderByField", QuotationBatchUpdateOrderByField);
    readNumber("QuotationBatchUpdateOrderBySort", QuotationBatchUpdateOrderBySort);
    readText("StockInitOrderByField", StockInitOrderByField);
    readNumber("StockInitOrderBySort", StockInitOrderBySort);
    readText("ContactOrderByField", ContactOrderByField);
    readNumber("ContactOrderBySort", ContactOrderBySort);
    readText("OrderOrderByField", OrderOrderByField);
    readNumber("OrderOrderBySort", OrderOrderBySort);
}

clsAppInfo& gAppInfo() {
    static clsAppInfo instance;
    return instance;
}

clsAppInfo& gAppInfoStart() {
    static clsAppInfo instance;
    return instance;
}
