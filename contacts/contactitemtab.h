// The contact item pane: one contact on five tabs, 常规 (general, with the small picture and the
// class box), 商务 (business), 家庭 (home), 照片 (the picture at full size) and 交易记录 (the orders
// placed with the contact, purchases and sales styled apart). The contact window and the picker
// show it read-only; the contact dialog edits in it.
//
// Every box keeps the value it was loaded with in its tag; the class box keeps the class code in
// its tag and shows the class name. Loading lives in contactitemdata.h; this class only shows
// what it gives.
#pragma once

#include "app/browse/itempanebase.h"
#include "app/db/recordset.h"
#include "classes/frmclass.h"
#include "contacts/core/contactedit.h"

#include <QString>
#include <memory>

class ListGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class MemoBox;
class QPushButton;
class QToolButton;

class ContactItemTab : public ItemPaneBase, public ClassPickHost {
    Q_OBJECT
public:
    explicit ContactItemTab(QWidget* parent = nullptr);
    ~ContactItemTab() override;

    // Sets the pane up once: the read-only switch, the sex list ("女", "男", choosing "男"), the
    // orders grid's columns. Loads no contact.
    void Init(bool isReadOnly);
    // Takes the appearance settings: tab and grid looks, the colours of purchase and sale rows,
    // the input colours.
    void SetStyle();
    // Fills the orders tab for the id, or empties it for "". Throws what the reading throws.
    void getContactOrder(RecordId itemId);

    bool readOnly() const override { return m_readOnly; }
    void setItemReadOnly(bool isReadOnly);

    // Tabs: 0 general, 1 business, 2 home, 3 photo, 4 orders.
    // --- The record ----------------------------------------------------------------------------
    QString classCode() const override;
    void setClassCode(const QString& code, bool isSetOriValue = true) override;
    QString ClassName() const override;
    QString ContactName() const;
    // "", "yyyy", "yyyy-mm" or "yyyy-mm-dd" of the digits the birthday box holds.
    QString Birthday() const;
    void setBirthday(const QString& date);
    // The sex list's position as text: "0", "1", or "-1" when nothing is chosen.
    QString Sex() const;
    // "0" when the home address is ticked as the postal address, else "1". Setting "0" ticks the
    // home box, anything else the business box.
    QString PostAddressIndex() const;
    void setPostAddressIndex(const QString& index);
    QString Description() const;
    // The text of the box of a column of tContact ("contact_name", "tel", "home_website", ...);
    // "" for a column without a box.
    QString boxText(const QString& column) const;

    // --- Editing (the contact dialog's pane: new, copy, change, save and delete are the base's) -
    // The shown contact differs from what was loaded: the class, any box, and with "cboSex" or
    // "ALL" the sex, with "ALL" the postal address too. The picture is not counted.
    bool ItemChanged(const QString& controlName = QStringLiteral("ALL")) const;
    // What a save would store, as the pane holds it now.
    contactEdit::ContactInput editInput() const;

    // The order window that 调阅单据 opens (orders subsystem); until one is set the button stays
    // disabled.
    static void setOrderViewer(OrderViewer viewer);
    // The class box's button: the class dialog in pick mode.
    void openClassPick();

    std::shared_ptr<db::Recordset> orders() const { return m_orders; }

    // --- Controls ------------------------------------------------------------------------------
    QLineEdit* txtContactName = nullptr;
    QLineEdit* txtCompanyName = nullptr;
    QComboBox* cboSex = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtBirthday = nullptr;
    QLineEdit* txtWebsite = nullptr;
    QLineEdit* txtNickName = nullptr;
    QLineEdit* txtMessenger = nullptr;
    QLineEdit* txtMobile = nullptr;
    QLineEdit* txtTel = nullptr;
    QLineEdit* txtClass = nullptr;
    MemoBox* txtDescription = nullptr;
    QLineEdit* txtCompanyZip = nullptr;
    QLineEdit* txtCompanyAddress = nullptr;
    QLineEdit* txtCompanyTel = nullptr;
    QLineEdit* txtCompanyWebsite = nullptr;
    QLineEdit* txtCompanyFax = nullptr;
    QLineEdit* txtDepartment = nullptr;
    QLineEdit* txtDuty = nullptr;
    QLineEdit* txtOffice = nullptr;
    QLineEdit* txtWork = nullptr;
    QLineEdit* txtHomeZip = nullptr;
    QLineEdit* txtHomeAddress = nullptr;
    QLineEdit* txtHomeTel = nullptr;
    QLineEdit* txtConsort = nullptr;
    QLineEdit* txtHomeFax = nullptr;
    QLineEdit* txtHobby = nullptr;
    // 0 home, 1 business.
    QCheckBox* chkPostAddressIndex[2] = {nullptr, nullptr};
    ListGrid* tdgOrder = nullptr;
    QPushButton* cmdOrderView = nullptr;

protected:
    // The contact with that id and its orders; kNoRecord clears the pane. An id without a row
    // clears it too, orders included, and empties IDCurr.
    void loadItem(RecordId contactId) override;
    void emptyPane() override;
    QWidget* firstField() const override;
    SaveOutcome saveRecord() override;
    db::RowSnapshot readStored(RecordId id) const override;
    void markSaved() override;
    QString deleteRefusal(RecordId id) const override;
    void deleteRecord(RecordId id) override;

private:
    void buildGeneralTab();
    void buildBusinessTab();
    void buildHomeTab();
    void buildPhotoTab();
    void buildOrdersTab();
    void applyReadOnlyLook() override;
    void clearItem();
    QString pictureCaption() const override;
    void postAddressChanged(int index, bool ticked);
    QList<QLineEdit*> textBoxes() const;
    void bindForm();
    void focusBox(contactEdit::Focus focus);

    QString m_classCodeOri;
    std::shared_ptr<db::Recordset> m_orders;
    QToolButton* m_classButton = nullptr;
    int m_ordersTab = 4;
};
