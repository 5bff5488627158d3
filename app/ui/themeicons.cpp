#include "app/ui/themeicons.h"

#include <QApplication>
#include <QDir>
#include <QStyle>

namespace themeIcons {

namespace {

void useTheme() {
    static bool done = false;
    if (done) return;
    done = true;
    // A desktop session may name another theme; the program keeps its one set.
    for (const QString& base : QIcon::themeSearchPaths())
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
