/*
 * Reads and writes the Tips and Settings keys through iniGet and iniSet, writing only when the
 * stored text differs, so an unchanged value opens no SettingsSave.
 */
#include "app/core/settingsfile.h"

#include "app/core/clsappinfo.h"
#include "app/core/toolslib.h"

#include <QDir>
#include <QFileInfo>

namespace SettingsFile {

namespace {
const QString kTips = QStringLiteral("Tips");
const QString kAutoStart = QStringLiteral("AutoStart");
const QString kCurrentTip = QStringLiteral("CurrentTipsNo");
const QString kSettings = QStringLiteral("Settings");
} // namespace

bool tipsAutoStart(const QString& file) {
    // Any stored text that trims and lowercases to "true" is on; "Yes" or "1" is off.
    return iniGet(file, kTips, kAutoStart).trimmed().toLower() == QLatin1String("true");
}

bool setTipsAutoStart(const QString& file, bool on) {
    const QString value = on ? QStringLiteral("True") : QStringLiteral("False");
    // Compares with the exact text it would write, so a stored " true " is rewritten as "True" and
    // the call answers true.
    if (iniGet(file, kTips, kAutoStart) == value) return false;
    const SettingsSave save;
    iniSet(file, kTips, kAutoStart, value);
    return true;
}

QString currentTip(const QString& file) {
    return iniGet(file, kTips, kCurrentTip);
}

void setCurrentTip(const QString& file, const QString& number) {
    if (iniGet(file, kTips, kCurrentTip) == number) return;
    const SettingsSave save;
    iniSet(file, kTips, kCurrentTip, number);
}

void writeWindowSize(const QString& file, const QString& widthKey, const QString& heightKey, qint64 widthTwips,
                     qint64 heightTwips) {
    // An empty file name writes nothing.
    if (file.isEmpty()) return;
    const QString width = SettingsText::writtenNumber(widthKey, widthTwips);
    const QString height = SettingsText::writtenNumber(heightKey, heightTwips);
    // Both texts are compared as writtenNumber forms them, so a size stored in another form is
    // rewritten.
    if (iniGet(file, kSettings, widthKey) == width && iniGet(file, kSettings, heightKey) == height) return;
    const SettingsSave save;
    iniSet(file, kSettings, widthKey, width);
    iniSet(file, kSettings, heightKey, height);
}

QString notAFileText(const QString& file) {
    const QFileInfo named(file);
    // An empty name, a missing file and a regular file all give ""; only a name held by something
    // else gets the text.
    if (file.isEmpty() || !named.exists() || named.isFile()) return QString();
    return QStringLiteral("设置文件的位置上不是一个普通文件（可能是文件夹或管道）：\r\n") +
           QDir::toNativeSeparators(file) +
           QStringLiteral("\r\n\r\n本次按默认设置运行，程序的设置不会被保存。请把它移走后重新启动程序。");
}

} // namespace SettingsFile
