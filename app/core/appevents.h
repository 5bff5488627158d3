// The notices the open windows follow: what each commit wrote to the data file, as the engine
// reported it (the shell has the connection hand every commit's tables and rows here, so a writer
// needs no code of its own to be followed), and the few things the engine cannot know (a data file
// replaced as a whole, another current quotation set). The main window owns the one object of the
// run and hands it to the windows it makes, which hand it on to the windows they open (tests make
// their own). Each window says which tables it shows and reads again what of them was touched; no
// window reaches into another.
#pragma once

#include "app/core/tablechanges.h"

#include <QList>
#include <QObject>
#include <QString>

class AppEvents : public QObject {
    Q_OBJECT
public:
    explicit AppEvents(QObject* parent = nullptr) : QObject(parent) {}

    // What a commit wrote, as the connection tells it.
    void tablesWritten(const TableChanges& changes) {
        if (!changes.isEmpty()) emit tablesChanged(changes);
    }
    // The data file was replaced or rewritten as a whole (restore, reset, import): every window
    // reads again.
    void everythingChanged() { emit tablesChanged(TableChanges::everythingChanged()); }
    // Another quotation set became the current one: nothing was written, yet every price shown is
    // another.
    void currentSetChanged() {
        TableChanges changes;
        changes.addAllRows(QStringLiteral("tStampQuotation"));
        emit tablesChanged(changes);
    }

    // A window that closed hears no more notices, although its deletion may still be pending
    // while a file operation (a restore, a reset, an import) rewrites the data under it: what
    // follows the notices in it and in everything inside it is cut off.
    void forget(QObject* window) {
        if (!window) return;
        disconnect(this, nullptr, window, nullptr);
        for (QObject* inside : window->findChildren<QObject*>())
            disconnect(this, nullptr, inside, nullptr);
    }

signals:
    void tablesChanged(const TableChanges& changes);
};
