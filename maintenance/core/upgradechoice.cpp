/*
 * Gives the import window its version list, where index 0 is a placeholder. It also gives
 * per-version path hints, the picker's title and filter, the ordered OK checks, and the question
 * and success texts. versionAt parses the item's own text, so the list's order alone decides which
 * version an index means.
 */
#include "maintenance/core/upgradechoice.h"

#include "maintenance/core/databackup.h"

#include <QFileInfo>

namespace upgrade {

namespace {
const QString kShortHint = QStringLiteral("提示：数据库放置在程序的安装路径下。");
}

const QStringList& versionItems() {
    static const QStringList items = {
        QStringLiteral("请选择版本..."), QStringLiteral("5.5"), QStringLiteral("5.2"), QStringLiteral("5.1"),
        QStringLiteral("5.0"),           QStringLiteral("4.x"), QStringLiteral("3.5")};
    return items;
}

std::optional<OldVersion> versionAt(int index) {
    // Example: index 6 is "3.5"; index 0 and out-of-range indexes give nothing.
    if (index <= 0 || index >= versionItems().size()) return std::nullopt;
    return parseVersion(versionItems().at(index));
}

QString versionHint(int index) {
    // The placeholder and invalid indexes get the short hint with no example path.
    if (!versionAt(index)) return kShortHint;
    return kShortHint + QStringLiteral("如：C:\\Program Files\\Telvon Studio\\Quorvel ") + versionItems().at(index) +
           QStringLiteral("\\data\\Quorvel.qvd");
}

QString pickerTitle(const QString& itemText) {
    return QStringLiteral("请选择") + itemText + QStringLiteral("版本的数据库");
}

QString pickerFilter() {
    return QStringLiteral("Quorvel Database (*.qvd);;所有文件 (*)");
}

ChoiceVerdict checkChoice(int versionIndex, const QString& path, const QString& currentDataFile) {
    // The first failing check wins, in the order version, blank path, missing file, current data
    // file. Only the version check moves the focus to the list.
    if (!versionAt(versionIndex)) return {ChoiceCheck::NoVersion, QStringLiteral("请选择您欲升级数据库的版本!"), true};
    // Trimmed, so a path of blanks alone counts as blank.
    if (path.trimmed().isEmpty()) return {ChoiceCheck::BlankPath, QStringLiteral("请输入数据文件的存放位置!"), false};
    const QFileInfo file(path);
    // A folder also fails here, since it is not a regular file.
    if (!file.exists() || !file.isFile()) return {ChoiceCheck::NoFile, QStringLiteral("低版本数据库不存在!"), false};
    // Importing the data file into itself would first empty it and then read nothing back.
    if (maintenance::isSameFile(path, currentDataFile))
        return {ChoiceCheck::CurrentDataFile,
                QStringLiteral("所选文件是当前正在使用的数据文件，不能导入。请选择低版本的数据库。"), false};
    // The default verdict is Ok with an empty message.
    return {};
}

QString importQuestion() {
    return QStringLiteral("准备升级低版本数据，是否继续？\r\n\r\n升级过程可能需要一点时间，请耐心等待。\r\n\r\n"
                          "导入后将替换掉当前数据文件中的全部数据（邮票、联系人、单据、期初数量等），"
                          "用户和他们的密码也换成低版本数据中的：导入后各用户要用低版本数据中的密码登录。");
}

QString importSucceeded(const QString& outcomeMessage) {
    // The notes of the summary that say what was not taken as the older file held it; the log and
    // qvimport give the same words.
    QStringList leftOut;
    // Parts are split on the full-width semicolon, and part 0 is skipped. Example: "导入完成；3
    // 条未导入；其他" keeps only "3 条未导入". An empty outcome yields one part, so nothing is added.
    const QStringList parts = outcomeMessage.split(QStringLiteral("；"));
    for (int i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.contains(QStringLiteral("未导入")) || part.contains(QStringLiteral("已记为")) ||
            part.contains(QStringLiteral("未能")) || part.contains(QStringLiteral("已作为")))
            leftOut << part.trimmed();
    }
    QString text = QStringLiteral("数据导入成功!");
    if (!leftOut.isEmpty())
        text += QStringLiteral("\r\n\r\n") + leftOut.join(QStringLiteral("；\r\n")) + QStringLiteral("。");
    return text + QStringLiteral("\r\n\r\n请重新启动本软件使用导入后的新数据。");
}

} // namespace upgrade
