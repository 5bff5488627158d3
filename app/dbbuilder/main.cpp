// qvdbbuild DATAFILE [--admin-password-stdin]
// qvdbbuild --set-admin-password DATAFILE [--admin-password-stdin]
//
// The first form makes a new data file from the schema scripts built into this program, keyed
// with the data file password; an existing file is never overwritten. The built-in
// administrator's password is read from standard input (--admin-password-stdin, one line), else
// taken from the environment variable QUORVEL_ADMIN_PASSWORD, else made at random and printed
// once, and only when a person is at the terminal: a build log or a pipe never receives it.
//
// The second form sets a new administrator password in an existing data file: asked twice on the
// terminal with echo off, or read from standard input with --admin-password-stdin.
//
// A password is never taken from the command line, where every user of the machine can read it
// in the process list.
#include "app/db/connection.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/login.h"
#include "app/db/passwordhash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

QList<db::SchemaScript> builtInScripts() {
    QList<db::SchemaScript> scripts;
    const QDir dir(QStringLiteral(":/schema"));
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        scripts.append({name, QString::fromUtf8(file.readAll())});
    }
    return scripts;
}

int usage(QTextStream& err) {
    err << "usage: qvdbbuild DATAFILE [--admin-password-stdin]\n"
           "       qvdbbuild --set-admin-password DATAFILE [--admin-password-stdin]\n";
    return 2;
}

// One line of standard input without its line end.
QString readLine() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}

// Asks on the terminal with echo off; the terminal is put back however the reading ends.
QString askHidden(const char* prompt) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    const bool terminal = tcgetattr(STDIN_FILENO, &old) == 0;
    if (terminal) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const QString answer = readLine();
    if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fputs("\n", stderr);
    return answer;
}

int setAdminPassword(const QString& dataFile, bool fromStdin, QTextStream& out, QTextStream& err) {
    if (!QFileInfo(dataFile).isFile()) {
        err << "qvdbbuild: no data file at " << QDir::toNativeSeparators(dataFile) << '\n';
        return 1;
    }
    QString password;
    if (fromStdin) {
        password = readLine();
    } else {
        if (!isatty(STDIN_FILENO)) {
            err << "qvdbbuild: no terminal to ask on; give the password on standard input with "
                   "--admin-password-stdin\n";
            return 2;
        }
        err.flush();
        password = askHidden("new password for QORBEX: ");
        if (askHidden("the same again: ") != password) {
            err << "qvdbbuild: the two passwords differ; nothing was changed\n";
            return 1;
        }
    }
    if (password.isEmpty()) {
        err << "qvdbbuild: the administrator needs a password; nothing was changed\n";
        return 1;
    }
    try {
        db::Connection conn;
        conn.open(dataFile, db::currentFormatPassword());
        if (!Login::catalogMatches(conn)) {
            err << "qvdbbuild: " << QDir::toNativeSeparators(dataFile) << " is not a data file of this program\n";
            return 1;
        }
        if (Login::changePassword(conn, db::kAdminUserId, password) != 1) {
            err << "qvdbbuild: the data file has no user " << db::kAdminUserId << '\n';
            return 1;
        }
    } catch (const std::exception& e) {
        err << "qvdbbuild: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    out << "qvdbbuild: new password of " << db::kAdminUserId << " set in " << QDir::toNativeSeparators(dataFile)
        << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString outPath;
    bool setPassword = false;
    bool fromStdin = false;
    const QStringList args = app.arguments().mid(1);
    for (const QString& arg : args) {
        if (arg == QLatin1String("--admin-password-stdin")) {
            fromStdin = true;
        } else if (arg == QLatin1String("--set-admin-password")) {
            setPassword = true;
        } else if (arg.startsWith(QLatin1String("--admin-password"))) {
            err << "qvdbbuild: a password on the command line can be read by every user of this machine; give it "
                   "on standard input with --admin-password-stdin or in QUORVEL_ADMIN_PASSWORD\n";
            return 2;
        } else if (arg.startsWith(QLatin1Char('-')) || !outPath.isEmpty()) {
            return usage(err);
        } else {
            outPath = arg;
        }
    }
    if (outPath.isEmpty()) return usage(err);
    if (setPassword) return setAdminPassword(outPath, fromStdin, out, err);

    QString adminPassword = fromStdin ? readLine() : qEnvironmentVariable("QUORVEL_ADMIN_PASSWORD");
    if (fromStdin && adminPassword.isEmpty()) {
        err << "qvdbbuild: standard input gave no password\n";
        return 2;
    }
    const bool generated = adminPassword.isEmpty();
    try {
        if (generated) adminPassword = db::randomPassword(12);
        const QList<db::SchemaScript> scripts = builtInScripts();
        if (scripts.isEmpty()) err << "qvdbbuild: warning: no schema scripts are built in\n";
        const QStringList warnings = db::buildDataFile(outPath, scripts, adminPassword);
        for (const QString& w : warnings)
            err << "qvdbbuild: warning: " << w << '\n';
        out << "qvdbbuild: made " << QDir::toNativeSeparators(outPath) << " from " << scripts.size()
            << " schema scripts\n";
        if (generated && isatty(STDOUT_FILENO))
            out << "qvdbbuild: administrator " << db::kAdminUserId << " password (shown only now): " << adminPassword
                << '\n';
        else if (generated)
            out << "qvdbbuild: the administrator " << db::kAdminUserId
                << " has a random password that is shown nowhere; set one with: qvdbbuild --set-admin-password "
                << QDir::toNativeSeparators(outPath) << '\n';
    } catch (const std::exception& e) {
        err << "qvdbbuild: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}
