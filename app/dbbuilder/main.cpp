// qvdbbuild <out-file> [--admin-password P]
//
// Makes a new data file from the schema scripts built into this program, keyed with the data
// file password. The administrator's password comes from --admin-password or the environment
// variable QUORVEL_ADMIN_PASSWORD; without either a random one is made and printed once. An
// existing file is never overwritten.
#include "app/db/databuilder.h"
#include "app/db/passwordhash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <exception>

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
    err << "usage: qvdbbuild <out-file> [--admin-password P]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString outPath;
    QString adminPassword = qEnvironmentVariable("QUORVEL_ADMIN_PASSWORD");
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--admin-password")) {
            if (i + 1 >= args.size()) return usage(err);
            adminPassword = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--admin-password="))) {
            adminPassword = arg.mid(int(sizeof("--admin-password=")) - 1);
        } else if (arg.startsWith(QLatin1Char('-')) || !outPath.isEmpty()) {
            return usage(err);
        } else {
            outPath = arg;
        }
    }
    if (outPath.isEmpty()) return usage(err);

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
        if (generated)
            out << "qvdbbuild: administrator QORBEX password (shown only now): " << adminPassword << '\n';
    } catch (const std::exception& e) {
        err << "qvdbbuild: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}
