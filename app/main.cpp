/*
 * Program entry: loads the tools library and exits with code 1 after an error box when that fails,
 * then points logging at a log folder beside the executable and writes a start entry.
 */
#include "toolslib.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString error;
    if (!ToolsLib::load(QString(), &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Quorvel"),
                              QStringLiteral("无法加载 TelvonTools 组件库：\n") + error);
        return 1;
    }
    QString logDir = QCoreApplication::applicationDirPath() + QStringLiteral("/log");
    // The folder is made before logging is pointed at it; mkpath also succeeds when it already
    // exists.
    QDir().mkpath(logDir);
    gLog()->setEnabled(true);
    gLog()->setPath(logDir);
    gLog()->Info(QStringLiteral("modMain.Main()"), QStringLiteral("Quorvel"));
    return 0;
}
