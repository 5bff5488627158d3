#include "shell/modmain.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/globals.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/core/settingsfile.h"
#include "app/core/toolslib.h"
#include "app/print/exportleftovers.h"
#include "maintenance/core/datarestore.h"
#include "shell/compaction.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/frmsplash.h"
#include "shell/frmtip.h"
#include "shell/handover.h"
#include "shell/singleinstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace modMain {

void setChineseLocale() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

namespace {

// Texts of the file dialog that Qt's own Chinese catalogue leaves in English: the kind of an
// entry in its detail view.
class FileKindTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        static const std::pair<const char*, const char*> kTexts[] = {
            {"Folder", "文件夹"},
            {"File", "文件"},
            {"Drive", "驱动器"},
            {"%1 File", "%1 文件"},
        };
        for (const auto& [english, chinese] : kTexts)
            if (qstrcmp(source, english) == 0) return QString::fromUtf8(chinese);
        return QString();
    }
};

} // namespace

void useChineseTimeFormats() {
    if (qEnvironmentVariableIsSet("LC_ALL")) return;
    const QByteArray time = qEnvironmentVariableIsSet("LC_TIME") ? qgetenv("LC_TIME") : qgetenv("LANG");
    if (!time.startsWith("zh")) qputenv("LC_TIME", "zh_CN.UTF-8");
}

bool loadQtTranslations() {
    static QTranslator* installed = nullptr;
    if (installed) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" names the catalogues of every Qt module the program uses; "qtbase" alone is the
    // widgets' and is all some installations have.
    for (const char* catalogue : {"qt", "qtbase"}) {
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            installed = translator;
            QCoreApplication::installTranslator(new FileKindTexts(QCoreApplication::instance()));
            return true;
        }
    }
    delete translator;
    return false;
}

bool Main(const QString& programFolder, SingleInstance& instance) {
    const QString ctx = QStringLiteral("modMain.Main()");
    try {
        // Before anything touches the log, the settings file or the data file.
        if (!instance.acquire()) {
            modCommon::msgWarning(gLang().ERR_APP_ALREADY_RUNNING);
            instance.notifyRunning();
            return false;
        }

        const QString logFolder = programFolder + QStringLiteral("/log");
        gLog()->setEnabled(true);
        gLog()->setPath(logFolder);
        if (!QDir(gLog()->Path()).exists() && !QDir().mkdir(gLog()->Path()))
            throw AppError(75, QStringLiteral("Path/File access error: ") + gLog()->Path());
        modCommon::logInfo(ctx, gLang().APP_VERSION);

        gAppInfo().setFilePaths(programFolder);
        // This is the only instance, so no compaction is running: a scratch copy is a killed
        // run's leftover, as large as the data file.
        if (const int n = removeCompactionLeftovers(gAppInfo().MainDataFile))
            modCommon::logInfo(ctx, QStringLiteral("Removed %1 file(s) left by an interrupted compaction.").arg(n));
        // Nor a restore or backup: their scratch copies go. A safety copy may hold the only copy
        // of the data before a restore that failed: it stays, and is named here once.
        if (const int n = maintenance::removeRestoreLeftovers(gAppInfo().MainDataFile))
            modCommon::logInfo(ctx,
                               QStringLiteral("Removed %1 file(s) left by an interrupted restore or backup.").arg(n));
        const QStringList safety = maintenance::leftoverSafetyCopies(gAppInfo().MainDataFile);
        if (!safety.isEmpty())
            modCommon::logInfo(ctx, QStringLiteral("Kept the data as it was before an unfinished restore: ") +
                                        safety.join(QStringLiteral(", ")));
        // The pages' check reads the whole data file: started now, it runs while the splash and
        // the tip show and the password is typed.
        frmLogin::startDataFileCheck(gAppInfo().MainDataFile);
        modCommon::logInfo(ctx, QStringLiteral("Before load AppInfo."));
        gAppInfo().LoadData();
        gAppInfoStart().setFilePaths(programFolder);
        gAppInfoStart().LoadData();

        modCommon::logInfo(ctx, QStringLiteral("Before load AppStyle."));
        gAppStyle().ConfigFileName = programFolder + QStringLiteral("/Quorvel.ini");
        gAppStyle().LoadData();

        Msg::setAppTitle(gLang().APP_NAME);
        QCoreApplication::setApplicationName(gLang().APP_NAME);
        // Read as missing, the log says so; the user would only find his settings gone.
        if (const QString said = SettingsFile::notAFileText(gAppInfo().ConfigFileName); !said.isEmpty())
            Msg::warning(said);
        // Nor an export: what a killed one left beside the user's file, or in the temporary
        // folder, goes.
        const QString exportNotes = logFolder + QStringLiteral("/exports");
        if (const int n = report::removeExportLeftovers(exportNotes))
            modCommon::logInfo(ctx, QStringLiteral("Removed %1 file(s) left by an interrupted PDF export.").arg(n));
        report::setExportNotesFolder(exportNotes);
        gMainWindowLoaded = false;
        installHandOvers();
        normalEnter();
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
        return false;
    }
}

void normalEnter() {
    try {
        gAppInfo().AppVersion = gLang().APP_VERSION;
        auto* splash = new frmSplash;
        splash->show();
        QCoreApplication::processEvents();
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("modMain.normalEnter()"), e);
        // No window is open, so the program ends instead of running on unseen (and holding the
        // single-instance lock against every later start).
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
}

void installHandOvers() {
    HandOver::set(HandOver::Step::AfterSplash, [] {
        QWidget* next = SettingsFile::tipsAutoStart(gAppInfo().ConfigFileName) ? static_cast<QWidget*>(new frmTip)
                                                                               : static_cast<QWidget*>(new frmLogin);
        next->show();
    });
    HandOver::set(HandOver::Step::AfterTip, [] { (new frmLogin)->show(); });
    HandOver::set(HandOver::Step::AfterLogin, [] { openMainWindow(); });
}

} // namespace modMain
