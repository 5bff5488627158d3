// qvimport VERSION OLDFILE DATAFILE
//
// Imports one older data file into a current data file without any window, for tests and
// scripted migrations: VERSION is 5.5, 5.2, 5.1, 5.0, 4.x or 3.5. The data file is opened with
// the data file password the program itself uses. Prints each step as it ends, with the rows it
// handled, to standard error; then one line, what was imported or why it failed, and exits with
// 0 on success, 1 when the import failed and 2 on wrong arguments.
#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/core/modcommon.h"
#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "app/db/login.h"
#include "app/db/modcommondb.h"
#include "maintenance/core/import/upgrade.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <exception>

namespace {

int fail(const QString& message) {
    QTextStream(stderr) << "qvimport: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: qvimport VERSION OLDFILE DATAFILE  (VERSION: 5.5, 5.2, 5.1, 5.0, 4.x, 3.5)\n";
        return 2;
    }
    const std::optional<upgrade::OldVersion> version = upgrade::parseVersion(args.at(0));
    if (!version) {
        QTextStream(stderr) << "qvimport: unknown version " << args.at(0) << " (5.5, 5.2, 5.1, 5.0, 4.x, 3.5)\n";
        return 2;
    }
    const QString oldPath = args.at(1);
    const QString dataFile = args.at(2);
    if (!QFileInfo(oldPath).isFile()) return fail(QStringLiteral("找不到旧版数据文件：") + oldPath);
    if (!QFileInfo::exists(dataFile)) return fail(QStringLiteral("找不到数据文件：") + dataFile);
    // A pipe there would hold the open for good, a folder or a device is no data file: refused
    // before anything opens it.
    if (!modCommonDB::isRegularFile(dataFile))
        return fail(QStringLiteral("数据文件无法打开：") + dataFile + QStringLiteral("。") +
                    modCommon::failureAdvice(modCommon::FailureKind::NotARegularFile));

    db::Connection conn;
    const QString password = db::currentFormatPassword();
    try {
        // As the login opens it: a password of blanks only is no password.
        conn.open(dataFile, modCommon::hasText(password) ? password : QString(), modCommonDB::kSharedBusyWaitMs);
        // Checked as the login checks it before anything reads around a damaged page or writes; the
        // refusal is the one line the program ends with.
        if (const QStringList problems = conn.quickCheck(); !problems.isEmpty()) {
            conn.close();
            return fail(modCommonDB::damagedDataFileRefusalText(QStringLiteral("没有导入，数据文件没有改动"), dataFile,
                                                                problems.join(QLatin1Char('\n')),
                                                                QStringLiteral("请用备份数据文件替换它后再导入。"))
                            .replace(QStringLiteral("：\r\n"), QStringLiteral("："))
                            .replace(QStringLiteral("\r\n"), QStringLiteral("；")));
        }
        if (!Login::catalogMatches(conn)) return fail(QStringLiteral("所选数据文件不是本程序的数据文件：") + dataFile);
        modCommonDB::bringSchemaUpToDate(conn);
    } catch (const std::exception& e) {
        // The program's words only: the engine's text says nothing a user can act on; it goes to
        // the log, without the password.
        QString why = QString::fromUtf8(e.what());
        if (!password.isEmpty()) why.replace(password, QStringLiteral("******"));
        modCommon::logError(QStringLiteral("qvimport.main()"), AppError(0, why));
        if (why.contains(QLatin1String("file is not a database")))
            return fail(QStringLiteral("数据文件无法打开：") + dataFile +
                        QStringLiteral("。它可能已损坏，或不是本程序的数据文件。"));
        return fail(QStringLiteral("数据文件无法打开：") + dataFile + QStringLiteral("。") + modCommon::failureSaid(e));
    }

    QTextStream err(stderr);
    const auto said = [](QString text) {
        // One line: the import's texts are written for a window.
        return text.replace(QStringLiteral("\r\n\r\n"), QString()).replace(QStringLiteral("\r\n"), QString());
    };
    const upgrade::ImportOutcome outcome =
        upgrade::runImport(*version, conn, oldPath, [&err](const upgrade::ImportStep& step) {
            if (step.finished)
                err << "qvimport: " << (step.index + 1) << '/' << step.count << ' ' << step.name << ": " << step.rows
                    << " rows" << Qt::endl;
            return true;
        });
    conn.close();
    if (!outcome.ok) return fail(said(outcome.message));
    QTextStream(stdout) << "qvimport: " << said(outcome.message) << '\n';
    return 0;
}
