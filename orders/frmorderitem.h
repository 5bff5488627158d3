// The order window "单据维护": one purchase or sale order entered new, entered as a copy of another,
// changed, or viewed, modal over its caller. The header (date, reserved number, contact, totals,
// remark) and the lines live in an OrderItemData; the window shows and edits them, offers the
// stamps through a type-ahead list and the stamp picker and the contacts through the lookup and
// the contact picker.
#pragma once

#include "app/browse/browsehost.h"
#include "app/core/appevents.h"
#include "orders/core/orderitemdata.h"
#include "orders/core/stampchoices.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class ActionBar;
class ListGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class StampChoiceModel;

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

    // What the window's 帮助 opens (the shell's help window); without one it does nothing.
    using HelpOpener = std::function<void(QWidget* owner, const QString& topic)>;
    static void setHelpOpener(HelpOpener opener);
    // The help topic of the window, beside the help contents page.
    static QString helpTopic() { return QStringLiteral("guide/common/orderItem.htm"); }
    // The notices of the run: after each committed save the window tells the stamps whose
    // holdings it moved and that orders changed.
    void setAppEvents(AppEvents* events);

    // Prepares the window for the class and mode; false when it cannot open (a message was shown).
    bool Init(qint32 orderClass, ActionMode mode, const QString& orderNo);

    // The number of the last order this window saved.
    std::optional<QString> lastSaved() const { return m_lastSaved; }
    ActionMode actionMode() const { return m_mode; }
    bool readOnly() const { return m_readOnly; }
    const OrderItemData& order() const { return m_order; }

    // --- Commands (the tools, the band's buttons and keys call these) -----------------------------
    void abMain_ToolClick(const QString& key);
    bool ItemSave();
    void ItemSaveNew();
    // Checks the input band and adds its line; false when refused (a warning was shown).
    bool WareAdd();
    void WareDelete();
    // The contact typed into the id box: the lookup, else the picker searched with the text.
    void resolveContact();
    void pickContact();
    void pickStamp();
    // Takes the type-ahead list's current stamp into the input band.
    void selectStamp(bool take);
    // Filters the type-ahead list by the stamp box's text and shows or hides it.
    void filterStampList();
    bool isStampListVisible() const;
    int stampListRows() const;
    // The stamps the list chooses from; read in steps after the window opens.
    const StampChoices& stampChoices() const { return m_stamps; }

    // Boxes by their names (tests and the layout reach them).
    QLineEdit *txtOrderDate = nullptr, *txtOrderNo = nullptr, *txtContactId = nullptr, *txtContactName = nullptr;
    QLineEdit *txtWareName = nullptr, *txtItemRemark = nullptr, *txtWareCode = nullptr, *txtUnit = nullptr;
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void setReadOnly(bool readOnly);
    void showHeader();
    void showLines();
    void showTotals();
    void showStampList(bool show);
    void clearBand();
    // Reads the stamps of the type-ahead list anew: the first step at once, the rest in steps
    // while the window is open.
    void loadStampChoices();
    bool dateEdited();
    void readStampChoicesStep();
    // Reads up to rows more stamps of the list; false when none remain, and after a failure
    // (shown; no more are read until the list is read anew).
    bool readStampChoices(int rows);
    void applyCountDefault(QLineEdit* price, QLineEdit* count);
    void lineEdited(int row, int column, const QVariant& value);
    // Takes the header boxes into the model before a save or the close question; false when the
    // contact typed since its lookup resolves to none (a warning was shown).
    bool takeHeader(bool quiet);
    // Takes what is still typed and not yet taken (an open cell editor of the lines, the date box,
    // the actual amount) before a save or the close question; false, with the message shown, when
    // one of them is refused.
    bool takePendingEdits();
    bool hasUnfinishedLine() const;
    bool startNew(bool hold);
    void focusField(OrderField field);
    bool confirmClose();
    void closeWindow();

    ActionBar* m_abMain = nullptr;
    OrderItemData m_order;
    StampChoices m_stamps;
    StampChoiceModel* m_stampModel = nullptr;
    ActionMode m_mode = ActionMode::New;
    bool m_readOnly = false;
    bool m_closing = false;
    bool m_busy = false;          // the window itself writes the stamp box
    bool m_stampStepQueued = false;
    bool m_stampReadFailed = false; // no more steps until the stamps are read anew
    bool m_checkingDate = false;
    qint64 m_chosenStampId = 0;   // the stamp taken from the list or the picker; 0 when typed
    std::optional<QString> m_lastSaved;
    QPointer<AppEvents> m_events;
    bool m_lineRefused = false;   // the last value typed into the lines grid was refused
};
