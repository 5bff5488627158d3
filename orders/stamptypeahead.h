// The order window's type-ahead list: the stamps whose code or name holds what is typed into the
// stamp box, dropped down under the box at each keystroke. The stamps are read when the window
// opens, the first step at once and the rest in steps while the window is already on the screen.
//
// The list answers the keys typed into the box while it is open (the band that owns the box hands
// them over first) and its own keys; a stamp chosen with Enter or a double click is announced, and
// the band takes it.
#pragma once

#include "orders/core/orderitemdata.h"
#include "orders/core/stampchoices.h"

#include <QObject>
#include <QString>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QTableView;
class StampChoiceModel;

class StampTypeAhead : public QObject {
    Q_OBJECT
public:
    // The list floats over window under box.
    StampTypeAhead(QWidget* window, QLineEdit* box);

    // The drop-down itself ("tdgStamp").
    QTableView* view() const { return m_view; }
    // The stamps the list chooses from; read in steps after load.
    const StampChoices& choices() const { return m_stamps; }

    // Reads the stamps anew: the first step at once (what the data file throws is thrown), the rest
    // in steps while the window is open.
    void load();
    // Filters the stamps read so far by text and shows the list under the box, or hides it when
    // nothing matches; the hits of the stamps read later are added as they are read, the row
    // chosen staying chosen, until the list is closed or filtered again.
    void filter(const QString& text);
    void hide();
    bool isVisible() const;
    int rowCount() const;
    // The stamp of the list's current row.
    std::optional<StampRef> current() const;

    // A key typed into the box: true when the open list took it (moving, choosing or closing).
    bool boxKey(const QKeyEvent* key);
    // The box lost the focus: the list closes unless the focus went into it.
    void boxLeft();

signals:
    // A row was chosen with Enter or a double click.
    void stampChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    // The 志号 column as wide as the longest code the list has shown since it was filtered, so
    // the codes of stamps that share a name are read whole, the one thing that tells them apart.
    void fitCodes(int first, int last);
    // Sizes the open list to its columns.
    void place();
    void readStep();
    // Adds the hits among the stamps read since the filter, while the list follows a text.
    void follow();
    // Reads up to rows more stamps; false when none remain, and after a failure (shown; no more
    // are read until the list is read anew).
    bool readMore(int rows);

    QWidget* m_window = nullptr;
    QLineEdit* m_box = nullptr;
    QTableView* m_view = nullptr;
    StampChoiceModel* m_model = nullptr;
    StampChoices m_stamps;
    bool m_stepQueued = false;
    bool m_readFailed = false; // no more steps until the stamps are read anew
    QString m_following;       // the text the list was filtered by, while it is open or waits for hits
    int m_filtered = 0;        // the stamps that text was looked for in
};
