#include "app/ui/themeicons.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStyle>

namespace themeIcons {

namespace {

void useTheme() {
    static bool done = false;
    if (done) return;
    done = true;
    // Without a desktop platform theme Qt looks only in its resources; the system's icon
    // folders are added so the installed theme is found in every session.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory))
        if (!paths.contains(dir)) paths << dir;
    QIcon::setThemeSearchPaths(paths);
    // A desktop session may name another theme; the program keeps its one set.
    for (const QString& base : paths)
        if (QDir(base + QStringLiteral("/Adwaita")).exists()) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
}

} // namespace

QIcon icon(const char* name) {
    useTheme();
    const QString n = QString::fromLatin1(name);
    QIcon found = QIcon::fromTheme(n);
    if (found.isNull()) found = QIcon::fromTheme(n + QStringLiteral("-symbolic"));
    if (!found.isNull() || !qApp) return found;
    return qApp->style()->standardIcon(QStyle::SP_FileIcon);
}

} // namespace themeIcons
