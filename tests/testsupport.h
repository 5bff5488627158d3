// Shared test support: a message service that answers boxes without a window, and temporary
// program folders, without widgets.
#pragma once

#include "app/core/messageservice.h"
#include "app/db/connection.h"
#include "app/db/databuilder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>

struct ShownBox {
    Msg::Icon icon;
    QString title;
    QString text;
    Msg::Buttons buttons;
    bool sysError = false;
    // The shared connection held an open transaction while the box was up: the user was reading
    // it with the write lock held.
    bool inTransaction = false;
};

// Records every box and answers from a queue; with the queue empty it answers the first button
// (Ok or Yes). Installs itself for its lifetime.
class ScriptedMessages : public Msg::MessageService {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    Msg::Answer box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) override;
    void sysError(const QString& title, const QString& errorText) override;

    void answer(Msg::Answer a) { answers.append(a); }
    QList<ShownBox> shown;
    QList<Msg::Answer> answers;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

// The whole of a file; empty when it cannot be read.
QByteArray readAll(const QString& path);
// Writes bytes as the whole of a file (a fatal test failure when it cannot).
void writeAll(const QString& path, const QByteArray& bytes);
// Random bytes, the same for the same seed, none of them zero: a page of them is never all zeros.
QByteArray noise(int size, quint32 seed);

// Points the program's log at a fresh folder for the object's lifetime and puts it back after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Everything written to the folder's log files.
    QString text() const;

private:
    QTemporaryDir m_dir;
    bool m_enabled = false;
    QString m_path;
};

// Loads the tools library from the staged program folder (once per process).
void loadToolsForTests();

// The schema scripts of the source tree, in the order the builder runs them.
QList<db::SchemaScript> schemaScripts();
// A data file from the real schema at path (keyed with the current format's password); the
// administrator's password is "admin-test-pw". A copy of one built once per test program.
void buildTestDataFile(const QString& path);

// Whether another program could write the data file at path (keyed with the current format's
// password) while a connection of this one holds its write lock and act runs, after act ended,
// the lock still held. The other program is a child process made before this one opens the file
// (a child made later would take this process's view of the file's locks along). The system lets
// go of every lock of a process on a file when any descriptor of the file is closed: an act that
// opens and closes the file by its own descriptor lets the other program write.
bool anotherProgramWritesUnderOurLock(const QString& path, const std::function<void()>& act);

// Every broken invariant of one class table, as readable lines: codes above 0, parents that
// exist, class_level = parent's + 1 (1 at the top), has_children = number of direct children,
// and important = 1..n without gaps or repeats among the children of one parent.
QStringList classInvariantViolations(db::Connection& conn, const QString& table);

// A small PNG picture: a dark rectangle on a light border.
QByteArray pngBytes(int width, int height);

// The program's state as after a login of "Quorvel", in the program folder `folder`: the shipped
// settings file copied there and loaded into both settings objects, a data file built from the
// real schema, and the shared connection open on it. The caller closes the connection.
void setUpLoggedIn(const QString& folder);

// Damages one page of a keyed data file as a bad disk sector would: 64 bytes in the middle of the
// page halfway through the file are overwritten. The file must have no free pages, so that the
// page is one the data lives in. Answers the page's number (from 1).
int damageMiddlePage(const QString& path, const QString& password);
