// The order view pane: the lower right of an order management window. It shows the order that
// is current in the list, read-only, on one tab 详细: the date, number and contact, the lines in
// the order they were entered, the two totals and the remark. It edits nothing; orders are
// entered and changed in the order window. Loading lives in orderviewdata.h.
#pragma once

#include "app/browse/browsehost.h"
#include "app/core/recordid.h"
#include "app/db/recordset.h"
#include "app/ui/inputlooks.h"

#include <QString>
#include <QWidget>
#include <memory>

class ListGrid;
class QLabel;
class QLineEdit;
class QTabWidget;

class OrderViewPane : public QWidget, public ItemPane, public InputLooks {
    Q_OBJECT
public:
    explicit OrderViewPane(QWidget* parent = nullptr);
    ~OrderViewPane() override;

    // Once: the read-only switch and the lines grid's columns. Loads no order.
    void Init(bool isReadOnly);
    // Tab and grid looks and the input colours of the appearance settings.
    void SetStyle();
    // The class whose orders the pane shows: the date's caption names a purchase or a sale.
    void setOrderClass(qint32 orderClass);
    // Loads the order with that number and its lines; "" clears the pane, and so does a number
    // whose order is gone. A read that fails leaves no order at all, neither header nor lines:
    // IDCurr names none and the failure is said; false then. ItemShownChange tells the window
    // when the pane came to hold an order or none.
    bool setItem(const QString& orderNo);

    // Plain stored values: the list pane sets them after each refresh. The tools that act on the
    // order go by hasRecord, which needs an order shown too.
    bool HasRecord = false;
    bool hasRecord() const override { return HasRecord && !IDCurr.isEmpty(); }
    QString IDCurr;

    bool readOnly() const { return m_readOnly; }
    void setItemReadOnly(bool isReadOnly);

    int CurrTab() const;
    void setCurrTab(int tab);

    // --- The order shown -------------------------------------------------------------------------
    QString orderNo() const;
    RecordId contactId() const;
    QString ContactName() const;
    QString orderClassCode() const { return m_orderClassCode; }
    // "yyyy-mm-dd" of the digits the date box holds, "" when none.
    QString OrderDate() const;
    double PriceAct() const { return m_priceAct; }
    QString REMARK() const;

    std::shared_ptr<db::Recordset> lines() const { return m_lines; }

signals:
    // The pane came to hold an order or to hold none: the window's tools follow hasRecord.
    void ItemShownChange();

public:
    // --- Controls ------------------------------------------------------------------------------
    QTabWidget* tabMain = nullptr;
    QLabel* lblOrderDate = nullptr;
    QLineEdit* txtOrderDate = nullptr;
    QLineEdit* txtOrderNo = nullptr;
    QLineEdit* txtContactId = nullptr;
    QLineEdit* txtContactName = nullptr;
    ListGrid* tdgList = nullptr;
    QLineEdit* txtPriceTotal = nullptr;
    QLineEdit* txtPriceAct = nullptr;
    QLineEdit* txtRemark = nullptr;

private:
    void clearHeader();
    void setAmounts(double total, double act);
    void applyReadOnlyLook() override;
    QList<QLineEdit*> boxes() const;

    QString m_orderClassCode;
    double m_priceAct = 0;
    std::shared_ptr<db::Recordset> m_lines;
};
