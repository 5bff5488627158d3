// What the order window's bands share: the order they show and edit, the window they stand in,
// the notices they hand to the pickers, and the way their boxes are made and locked.
#pragma once

#include "app/core/appevents.h"
#include "orders/core/orderitemdata.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

class OrderBand : public QObject {
    Q_OBJECT
public:
    void setAppEvents(AppEvents* events) { m_events = events; }
    // The band's box of field, or none.
    virtual QWidget* fieldBox(OrderField field) const = 0;
    // Focuses the box of field when it is the band's and shown; false when it is not the band's.
    bool focusField(OrderField field);

protected:
    // The band of order (which the window keeps and may replace), in window: the parent of the
    // pickers and questions the band opens, and the face its read-only boxes take.
    OrderBand(OrderItemData* order, QWidget* window) : m_order(order), m_window(window) {}

    static QLineEdit* makeBox(QWidget* parent, const char* name, const QString& tip = QString());
    // The narrow "..." button that opens a picker beside a box.
    static QPushButton* makePickButton(QWidget* parent, const char* name);
    // The box and its picker button as one item of a row, with no gap between them.
    static QHBoxLayout* boxWithButton(QLineEdit* box, QPushButton* button);

    // The backgrounds of the boxes: face where a box only shows, need where a value is required,
    // optional where one may be typed.
    struct BoxFaces {
        QColor face, need, optional;
    };
    BoxFaces boxFaces() const;

    OrderItemData* m_order;
    QWidget* m_window;
    QPointer<AppEvents> m_events;
    bool m_readOnly = false;
};
