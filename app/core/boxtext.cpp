/*
 * Applies the rules of each kind of box to text. Small filters drop line ends, control characters
 * or invisible characters, and the public functions chain them: a name is one line with its
 * invisible characters dropped and its blanks folded, and a path has its controls and invisible
 * characters dropped and is trimmed. The number helpers read through modCommon::readTypedNumber
 * and build the messages. pathWriteProblem asks the file system about the path and its folder.
 */
#include "app/core/boxtext.h"

#include "app/core/modcommon.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace boxText {

namespace {

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x2028) || c == QChar(0x2029) ||
           c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85);
}

QString withoutInvisible(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (!isInvisible(c)) kept += c;
    return kept;
}

// Line ends, tabs and the other control characters left out, nothing put in their place.
QString withoutControls(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (!isLineEnd(c) && c.category() != QChar::Other_Control) kept += c;
    return kept;
}

bool isNameBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x3000) || c == QChar(0xA0);
}

} // namespace

bool isInvisible(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
           u == 0x2060 || u == 0xFEFF;
}

QString nameLine(const QString& text) {
    return withoutInvisible(modCommon::oneLineText(text));
}

QString storedName(const QString& text) {
    const QString line = nameLine(text);
    QString name;
    name.reserve(line.size());
    bool blank = false;
    for (QChar c : line) {
        if (isNameBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !name.isEmpty()) name += QLatin1Char(' ');
        blank = false;
        name += c;
    }
    return name;
}

QString pathLine(const QString& text) {
    return withoutInvisible(withoutControls(text));
}

QString storedPath(const QString& text) {
    return pathLine(text).trimmed();
}

// "/a/b.zid " stores as "/a/b.zid", which differs from what is shown, so the message names
// "/a/b.zid".
QString pathTakenText(const QString& shown) {
    const QString path = storedPath(shown);
    if (path == shown) return QString();
    return QStringLiteral("路径前后的空白和换行不是文件名的一部分，将使用“%1”。").arg(path);
}

// The checks run in this order: an existing folder is reported before the trailing-slash case, and
// a missing folder before a folder that is not a directory.
QString pathWriteProblem(const QString& path) {
    if (path.isEmpty()) return QString();
    const QFileInfo file(path);
    if (file.isDir()) return QStringLiteral("“%1”是一个文件夹，不能写成文件。请在文件夹后写上文件名。").arg(path);
    if (path.endsWith(QLatin1Char('/')))
        return QStringLiteral("“%1”没有文件名：文件夹不存在，也不能写成文件。").arg(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QStringLiteral("文件夹“%1”不存在，无法写入“%2”。请先建好文件夹或另选位置。")
            .arg(folder.filePath(), path);
    if (!folder.isDir()) return QStringLiteral("“%1”不是文件夹，无法写入“%2”。").arg(folder.filePath(), path);
    return QString();
}

QString passwordLine(const QString& text) {
    return withoutControls(text);
}

QString notANumberText(const QString& caption, const QString& typed) {
    return QStringLiteral("%1“%2”不是有效的数值，未收下。请输入数字，如 1234.50。").arg(caption, typed.left(40));
}

// The number is formatted to decimals places and read back with the C locale. If it reads back
// equal, nothing was lost: "0.0012" with 2 places gives "0.00", which is not 0.0012, so the
// message is built. The "-0.00" case matches only at 2 places.
QString roundedText(const QString& caption, const QString& typed, int decimals) {
    double number = 0;
    if (!modCommon::readTypedNumber(typed, &number) || decimals < 0) return QString();
    const QString kept = QString::number(number, 'f', decimals);
    if (QLocale::c().toDouble(kept) == number) return QString();
    return QStringLiteral("%1只保留 %2 位小数，“%3”记为 %4。")
        .arg(caption)
        .arg(decimals)
        .arg(modCommon::foldWidth(typed).trimmed(), kept == QLatin1String("-0.00") ? QStringLiteral("0.00") : kept);
}

bool readTypedCount(const QString& text, qint64* count) {
    double number = 0;
    // Below 9.0e15, which is under 2^53, every whole double is exact and fits qint64. NaN fails
    // the floor test, and infinity fails the size test.
    if (!modCommon::readTypedNumber(text, &number) || number != std::floor(number) || std::fabs(number) > 9.0e15)
        return false;
    if (count) *count = static_cast<qint64>(number);
    return true;
}

} // namespace boxText
