// The order window's line band: the input band where one line is typed (the stamp, taken from the
// type-ahead list or the stamp picker, then prices and counts) and added, and the grid of the
// order's lines, whose prices and counts are corrected in place.
//
// Enter moves on through the input band's boxes and adds the line in the last one.
#pragma once

#include "orders/orderband.h"

namespace db {
class Connection;
}

class ListGrid;
class LongTextBox;
class QLineEdit;
class QPushButton;
class StampTypeAhead;

class OrderLineBand : public OrderBand {
    Q_OBJECT
public:
    OrderLineBand(OrderItemData* order, QWidget* window) : OrderBand(order, window) {}

    // The band's two parts, which the window lays out one under the other and built in that order.
    QWidget* buildInput(QWidget* parent); // "ceInput": one line typed
    ListGrid* buildGrid(QWidget* parent); // "tdgList": the lines
    // The list the stamp box offers its stamps through.
    void setTypeAhead(StampTypeAhead* typeAhead);

    void setReadOnly(bool readOnly);
    void showLines();

    // Checks the input band and adds its line; false when refused (a warning was shown).
    bool WareAdd();
    void WareDelete();
    void pickStamp();
    // take: the type-ahead list's current stamp into the input band; else the band emptied.
    void selectStamp(bool take);
    // Filters the type-ahead list by the stamp box's text and shows or hides it.
    void filterStampList();
    // Empties the input band and closes the type-ahead list.
    void clearBand();
    // A stamp is chosen or typed in the input band and not yet added.
    bool hasUnfinishedLine() const;
    // Stamps were written (all: any of them): a chosen stamp that is gone leaves the input band at
    // once, which says so; the type-ahead list is read again when a stamp it may list is gone.
    void followStampWrites(db::Connection& conn, bool all, const QList<qint64>& touched);
    // Hands a value still in an open cell editor of the grid over; false when it was refused (the
    // message was shown).
    bool commitOpenEditor();
    QWidget* fieldBox(OrderField field) const override;

    // The stamp box holds a chosen stamp's name whole, whatever its length, and lays out only what shows.
    LongTextBox* txtWareName = nullptr;
    QLineEdit *txtItemRemark = nullptr, *txtWareCode = nullptr, *txtUnit = nullptr;
    QLineEdit *txtPriceNew = nullptr, *txtCountNew = nullptr, *txtPriceCancel = nullptr, *txtCountCancel = nullptr;
    QPushButton *cmdStamp = nullptr, *cmdWareAdd = nullptr;
    QWidget* ceInput = nullptr;
    ListGrid* tdgList = nullptr;

signals:
    // The lines changed (added, removed or corrected): the totals and the tools follow.
    void linesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitCodes();
    void lineEdited(int row, int column, const QVariant& value);
    // Opens the cell's editor with text typed into it, as the user would: a value refused is put
    // back to be mended, a paste by the middle button or a drop is taken.
    void typeIntoCell(int row, int column, const QString& text);
    bool cellBeingEdited() const;
    // The grid's viewport: the middle button's paste and a drop on a cell not being edited.
    bool gridViewportEvent(QEvent* event);
    void applyCountDefault(QLineEdit* price, QLineEdit* count);
    void enterMovesOn();

    StampTypeAhead* m_typeAhead = nullptr;
    bool m_busy = false;        // the band itself writes the stamp box
    qint64 m_chosenStampId = 0; // the stamp taken from the list or the picker; 0 when typed
    bool m_lineRefused = false; // the last value typed into the lines grid was refused
};
