/*
 * Program entry: prepares time formats before the application object exists, then sets the Chinese
 * locale, Qt translations and the program-wide widget helpers, loads the tools library, and hands
 * start-up to modMain::Main before running the event loop.
 */
#include "app/core/messageservice.h"
#include "app/core/toolslib.h"
#include "app/print/reportpreview.h"
#include "app/ui/commonkeys.h"
#include "app/ui/screenfit.h"
#include "app/ui/themeicons.h"
#include "app/ui/widgetmessages.h"
#include "app/ui/windowfocus.h"
#include "shell/frmmain.h"
#include "shell/modmain.h"
#include "shell/singleinstance.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Placed before QApplication is made, as modMain requires for this call.
    modMain::useChineseTimeFormats();
    QApplication app(argc, argv);
    // The core library is static: its pictures are linked in only when asked for.
    Q_INIT_RESOURCE(resources);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));

    modMain::setChineseLocale();
    modMain::loadQtTranslations();
    installWidgetMessages();
    report::setToolIcons(themeIcons::icon);
    screenFit::fitFileDialogs();
    windowFocus::install();
    commonKeys::install();

    QString error;
    // Without the library the program ends with exit code 1 before any lock is taken.
    if (!ToolsLib::load(QString(), &error)) {
        Msg::critical(QStringLiteral("无法加载 TelvonTools 组件库，程序不能启动。\n\n") + error);
        return 1;
    }

    SingleInstance instance(SingleInstance::defaultKey());
    // Picks the main window, else the active window, else the last visible top-level window in the
    // list, such as the splash or login window during start-up.
    QObject::connect(&instance, &SingleInstance::raiseRequested, [] {
        QWidget* w = frmMain::instance();
        if (!w) w = QApplication::activeWindow();
        if (!w) {
            const auto tops = QApplication::topLevelWidgets();
            for (QWidget* t : tops)
                if (t->isVisible()) w = t;
        }
        if (!w) return;
        if (w->isMinimized()) w->showNormal();
        w->raise();
        w->activateWindow();
    });
    // False covers both a second instance and a failed start: the program ends with 0 without
    // entering the event loop.
    if (!modMain::Main(QCoreApplication::applicationDirPath(), instance)) return 0;
    return app.exec();
}
