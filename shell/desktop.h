// Opening web pages, "mailto:" links and other programs through the desktop. Tests replace the
// opener so that nothing is started.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace Desktop {
// Opens the address with the desktop's default program; when none can be started a warning
// says so (no browser, no mail program) and the answer is false.
bool openUrl(const QUrl& url);
// Starts a program by name, detached; false when it could not be started.
bool startProgram(const QString& program, const QStringList& args = {});

// For tests: every openUrl/startProgram goes to these instead while they are set.
// The opener answers whether the address could be handed to a program.
void setUrlOpener(std::function<bool(const QUrl&)> opener);
void setProgramStarter(std::function<bool(const QString&, const QStringList&)> starter);
} // namespace Desktop
