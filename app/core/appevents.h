// The notices one window gives every other open window after it wrote to the data file: the
// main window owns the one object of the run and hands it to the windows it makes, which hand it
// on to the windows they open (tests make their own). A window sends after its write was
// committed, and follows what it is told by reading the touched rows (or its list) again; no
// window reaches into another.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class AppEvents : public QObject {
    Q_OBJECT
public:
    explicit AppEvents(QObject* parent = nullptr) : QObject(parent) {}

    // The stamps' holdings or prices (or both) changed: the stamps touched, or all of them.
    void stampsTouched(const QList<qint64>& stampIds) {
        if (!stampIds.isEmpty()) emit stampsChanged(stampIds, false);
    }
    void allStampsTouched() { emit stampsChanged({}, true); }
    // Stamps were made or deleted: every list of stamps reads its rows again.
    void stampsAddedOrDeleted() { emit stampsChanged({}, true); }
    // A contact was saved, made or deleted.
    void contactsWritten() { emit contactsChanged(); }
    // An order was saved or deleted: the stamps whose holdings it moved, if any.
    void orderWritten(const QList<qint64>& stampIds) {
        stampsTouched(stampIds);
        emit ordersChanged();
    }
    // The data file was replaced or rewritten as a whole (restore, reset, import, all orders
    // cleared): every list reads again.
    void everythingChanged() {
        emit stampsChanged({}, true);
        emit ordersChanged();
        emit classTreeChanged(QString());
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
    // all true: every stamp (stampIds empty).
    void stampsChanged(const QList<qint64>& stampIds, bool all);
    void ordersChanged();
    void contactsChanged();
    // A class of the table (tStampClass, tContactClass) was added, renamed, moved or deleted;
    // "" for every class table.
    void classTreeChanged(const QString& classTable);
};
