// The order window "单据维护": one purchase or sale order entered new, entered as a copy of another,
// changed, or viewed, modal over its caller. The header (date, reserved number, contact, totals,
// remark) and the lines live in an OrderItemData; the window combines the bands that show and edit
// them (OrderHeaderBand, OrderLineBand with its StampTypeAhead) and holds the modes, the tools, the
// save and the close question.
#pragma once

#include "app/browse/browsehost.h"
#include "app/core/appevents.h"
#include "app/ui/longtextbox.h"
#include "orders/core/orderitemdata.h"
#include "orders/core/stampchoices.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ActionBar;
class ListGrid;
class OrderHeaderBand;
class OrderLineBand;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class StampTypeAhead;

class frmOrderItem : public QDialog {
    Q_OBJECT
public:
    explicit frmOrderItem(QWidget* parent = nullptr);
    ~frmOrderItem() override;

    // An order window over parent, shown modal: orderClass 1010 or 2010; mode New (0, orderNo
    // empty), NewCopy (8, a copy of orderNo), Modify (1) or View (4) of orderNo. Answers the number
    // of the last order saved in it, or nothing when none was saved (a list can then stand on it).
    // events, when given, is told of every save, and handed to the pickers opened from the window.
    static std::optional<QString> showOrder(QWidget* parent, qint32 orderClass, ActionMode mode,
                                            const QString& orderNo = {}, AppEvents* events = nullptr);

    // The help topic of the window, beside the help contents page.
    static QString helpTopic() { return QStringLiteral("guide/common/orderItem.htm"); }
    // The notices of the run: after each committed save the window tells the stamps whose
    // holdings it moved and that orders changed.
    void setAppEvents(AppEvents* events);
    // Follows what the run writes: lines of stamps deleted meanwhile leave, the contact's new name
    // shows.
    void followWrites(const TableChanges& changes);
    // The unsaved lines of stamps deleted since (in the window's own picker, say): named in a
    // message, then taken out.
    void dropLinesOfGoneStamps();

    // Prepares the window for the class and mode; false when it cannot open (a message was shown).
    bool Init(qint32 orderClass, ActionMode mode, const QString& orderNo);

    // The number of the last order this window saved.
    std::optional<QString> lastSaved() const { return m_lastSaved; }
    ActionMode actionMode() const { return m_mode; }
    bool readOnly() const { return m_readOnly; }
    const OrderItemData& order() const { return m_order; }

    // --- Commands (the tools and the bands' buttons and keys call these) --------------------------
    void abMain_ToolClick(const QString& key);
    bool ItemSave();
    void ItemSaveNew();
    // Checks the input band and adds its line; false when refused (a warning was shown).
    bool WareAdd();
    void WareDelete();
    // Filters the type-ahead list by the stamp box's text and shows or hides it.
    void filterStampList();
    bool isStampListVisible() const;
    int stampListRows() const;
    // The stamps the list chooses from; read in steps after the window opens.
    const StampChoices& stampChoices() const;

    // Boxes by their names (tests reach them); they belong to the bands.
    QLineEdit *txtOrderDate = nullptr, *txtOrderNo = nullptr, *txtContactId = nullptr, *txtContactName = nullptr;
    LongTextBox* txtWareName = nullptr;
    QLineEdit *txtItemRemark = nullptr, *txtWareCode = nullptr, *txtUnit = nullptr;
    QLineEdit *txtPriceNew = nullptr, *txtCountNew = nullptr, *txtPriceCancel = nullptr, *txtCountCancel = nullptr;
    QLineEdit *txtPriceTotal = nullptr, *txtPriceAct = nullptr, *txtRemark = nullptr;
    QPushButton *cmdContact = nullptr, *cmdStamp = nullptr, *cmdWareAdd = nullptr;
    QWidget* ceInput = nullptr;
    ListGrid* tdgList = nullptr;
    QTableView* tdgStamp = nullptr;
    QCheckBox* chkHoldData = nullptr;
    ActionBar* abMain() const { return m_abMain; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildLayout();
    // The bands' boxes under the window's names.
    void nameBoxes();
    void setReadOnly(bool readOnly);
    // Takes what is still typed and not yet taken (an open cell editor of the lines, the date box,
    // the actual amount) before a save or the close question; false, with the message shown, when
    // one of them is refused.
    bool takePendingEdits();
    bool startNew(bool hold);
    // The order as the data file holds it now in place of what the window holds (after a save
    // refused for another copy's change, when the user asks for it).
    void reloadStored();
    void focusField(OrderField field);
    bool confirmClose();
    void closeWindow();

    ActionBar* m_abMain = nullptr;
    OrderItemData m_order;
    // The parts are the window's own, not its Qt children: they go, and stop watching the boxes,
    // before the dialog's teardown hides and deletes the boxes.
    std::unique_ptr<OrderHeaderBand> m_header;
    std::unique_ptr<OrderLineBand> m_lines;
    std::unique_ptr<StampTypeAhead> m_typeAhead;
    ActionMode m_mode = ActionMode::New;
    bool m_readOnly = false;
    bool m_closing = false;
    bool m_goneStampsPending = false; // dropLinesOfGoneStamps is on its way
    std::optional<QString> m_lastSaved;
    QPointer<AppEvents> m_events;
};
