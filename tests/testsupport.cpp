#include "testsupport.h"

#include "toolslib.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

ScriptedMessages::ScriptedMessages() { Msg::setService(this); }
ScriptedMessages::~ScriptedMessages() { Msg::setService(nullptr); }

Msg::Answer ScriptedMessages::box(Msg::Icon icon, const QString& title, const QString& text,
                                  Msg::Buttons buttons) {
    shown.append({icon, title, text, buttons, false});
    if (!answers.isEmpty()) return answers.takeFirst();
    return (buttons == Msg::Buttons::Ok || buttons == Msg::Buttons::OkCancel) ? Msg::Answer::Ok
                                                                               : Msg::Answer::Yes;
}

void ScriptedMessages::sysError(const QString& title, const QString& errorText) {
    shown.append({Msg::Icon::Critical, title, errorText, Msg::Buttons::Ok, true});
}

void loadToolsForTests() {
    QString error;
    if (!ToolsLib::load(QStringLiteral(QV_STAGE_DIR), &error))
        throw std::runtime_error(("cannot load the tools library: " + error).toStdString());
}

QList<db::SchemaScript> schemaScripts() {
    const QDir dir(QStringLiteral(QV_SOURCE_DIR "/app/db/schema"));
    QList<db::SchemaScript> scripts;
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + name.toStdString());
        scripts.append({name, QString::fromUtf8(file.readAll())});
    }
    if (scripts.isEmpty()) throw std::runtime_error("no schema scripts in " QV_SOURCE_DIR "/app/db/schema");
    return scripts;
}

void buildTestDataFile(const QString& path) {
    db::buildDataFile(path, schemaScripts(), QStringLiteral("admin-test-pw"));
}

LogCapture::LogCapture() {
    loadToolsForTests();
    m_enabled = gLog()->Enabled();
    m_path = gLog()->Path();
    gLog()->setEnabled(true);
    gLog()->setPath(m_dir.path());
}

LogCapture::~LogCapture() {
    gLog()->setEnabled(m_enabled);
    gLog()->setPath(m_path);
}

QString LogCapture::text() const {
    QString all;
    const QDir dir(m_dir.path());
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
    }
    return all;
}
