#include "tools/clsfile.h"

#include "tools/clssystem.h"
#include "tools/inifile.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString clsFile::getINIData(QString& strFileName, QString& strSection, QString& strEntry) {
    return IniFile::readValue(strFileName, strSection, strEntry);
}

QString clsFile::setINIData(QString& strFileName, QString& strSection, QString& strEntry, QString& strEntryValue) {
    // Callers learn of a failed write only through this box; its title is fixed, whichever file
    // was being written.
    if (!IniFile::writeValue(strFileName, strSection, strEntry, strEntryValue))
        TelvonBox::show(TelvonBoxWarning, QStringLiteral("Read system.ini failed!"),
                        QStringLiteral("Unknown item:") + strSection + QLatin1Char('/') + strEntry);
    return QString();
}

bool clsFile::SelectPath(QString strTitle, QWidget* frm, QString& strPath) {
    strPath.clear();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString chosen =
        QFileDialog::getExistingDirectory(frm, strTitle, QDir::homePath(), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return false;
    strPath = chosen;
    return true;
}

bool clsFile::MakeDir(QString strPath) {
    // Only absolute paths: a relative one would depend on whatever the working folder is.
    if (!strPath.startsWith(QLatin1Char('/'))) return false;
    if (QFileInfo::exists(strPath)) return true;

    QDir dir;
    QString level;
    const QStringList parts = strPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        level += QLatin1Char('/') + part;
        if (QFileInfo::exists(level)) continue;
        if (!dir.mkdir(level)) return false;
    }
    return QFileInfo(strPath).isDir();
}
