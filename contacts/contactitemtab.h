// The contact item pane: one contact on five tabs, 常规 (general, with the small picture and the
// class box), 商务 (business), 家庭 (home), 照片 (the picture at full size) and 交易记录 (the orders
// placed with the contact, purchases and sales styled apart). The contact window and the picker
// show it read-only; the contact dialog edits in it.
//
// Every box keeps the value it was loaded with in its tag; the class box keeps the class code in
// its tag and shows the class name. Loading lives in contactitemdata.h; this class only shows
// what it gives.
#pragma once

#include "app/browse/browsehost.h"
#include "app/db/recordset.h"
#include "app/ui/inputlooks.h"
#include "app/ui/recordform.h"
#include "classes/frmclass.h"
#include "contacts/core/contactedit.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class ListGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TelvonPictureBox;

class ContactItemTab : public QWidget, public ClassPickHost, public ItemPane, public InputLooks {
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
    // Loads the contact with that id and its orders; "" clears the pane. An id without a row
    // clears it too, orders included, and empties IDCurr. Failures are reported.
    void setItem(const QString& contactId);
    // The general tab in front and its first box, 姓名, focused: where a new contact is typed.
    void focusFirstField();
    // Fills the orders tab for the id, or empties it for "".
    void getContactOrder(const QString& itemId);

    // Plain stored values: the list pane sets them after each refresh.
    bool HasRecord = false;
    bool hasRecord() const override { return HasRecord; }
    QString IDCurr;
    bool HasValidate = false;
    // 0 new, 1 modify, 2 saved, 9 idle after a save.
    qint16 ActionMode = 0;

    bool readOnly() const override { return m_readOnly; }
    void setItemReadOnly(bool isReadOnly);

    // 0 general, 1 business, 2 home, 3 photo, 4 orders.
    int CurrTab() const;
    void setCurrTab(int tab);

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
    QString PictureFileName() const;
    bool HasPicture() const { return !PictureFileName().isEmpty(); }
    // The text of the box of a column of tContact ("contact_name", "tel", "home_website", ...);
    // "" for a column without a box.
    QString boxText(const QString& column) const;

    // Picture actions: "init" shows the bytes loaded with the contact (no file is written), "new"
    // takes the picture of a file, "delete" and "no" remove it (marked changed or not). Any other
    // action only renews the captions.
    void setImage(const QString& actionType, const QString& fileName = QString());
    QByteArray pictureData() const { return m_picData; }
    // The extension the picture is stored with ("jpg", "gif" ...); "" without one.
    QString pictureExt() const { return m_picExt; }

    // --- Editing (the contact dialog's pane) ---------------------------------------------------
    // A new contact: mode 0, the pane cleared (the class kept) unless isHoldData, then the
    // general tab and the focus on the name.
    void ItemNew(bool isHoldData);
    // A new contact as a copy of itemId, loaded with its picture; mode 0.
    void ItemNewCopy(const QString& itemId);
    // Changing contact itemId; mode 1.
    void ItemModify(const QString& itemId);
    // Checks and saves the contact with its picture in one transaction. True when saved, also
    // when nothing needed writing. A refusal or failure keeps every value and the mode; failures
    // are reported.
    bool ItemSave();
    // Deletes the shown contact after its refusals and the question; raises ItemChange(false, 3).
    void ItemDelete();
    // The shown contact differs from what was loaded: the class, any box, and with "cboSex" or
    // "ALL" the sex, with "ALL" the postal address too. The picture is not counted.
    bool ItemChanged(const QString& controlName = QStringLiteral("ALL")) const;
    // What a save would store, as the pane holds it now.
    contactEdit::ContactInput editInput() const;

    // The order window that 调阅单据 opens (orders subsystem); until one is set the button stays
    // disabled.
    using OrderViewer = std::function<void(QWidget* parent, qint32 orderClass, const QString& orderNo)>;
    static void setOrderViewer(OrderViewer viewer);
    // The class box's button: the class dialog in pick mode.
    void openClassPick();

    std::shared_ptr<db::Recordset> orders() const { return m_orders; }

    // --- Controls ------------------------------------------------------------------------------
    QTabWidget* tabMain = nullptr;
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
    QPlainTextEdit* txtDescription = nullptr;
    TelvonPictureBox* imgSmall = nullptr;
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
    TelvonPictureBox* imgBig = nullptr;
    ListGrid* tdgOrder = nullptr;
    QPushButton* cmdOrderView = nullptr;

signals:
    // "edit_has" when the pane now shows a picture, "edit_no" when not.
    void PictureChange(const QString& status);
    // A mouse button released over either picture, with the picture box's own arguments.
    void MouseUp(int button, int shift, float x, float y);
    // Something was saved (reGet: the list must be read again) or deleted.
    void ItemChange(bool reGet, int actionMode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGeneralTab();
    void buildBusinessTab();
    void buildHomeTab();
    void buildPhotoTab();
    void buildOrdersTab();
    void applyReadOnlyLook() override;
    void clearItem();
    void updatePictureCaptions();
    void openOrder();
    void normalizeBirthday();
    void postAddressChanged(int index, bool ticked);
    QList<QLineEdit*> textBoxes() const;
    void bindForm();
    void focusBox(contactEdit::Focus focus);
    // What was saved becomes the loaded state, so a second save finds nothing to write.
    void markSaved();

    QString m_classCodeOri;
    QByteArray m_picData;
    QString m_picExt;
    // The text and date boxes with the values they were loaded with.
    RecordForm m_form;
    std::shared_ptr<db::Recordset> m_orders;
    QToolButton* m_classButton = nullptr;
    int m_ordersTab = 4;
};
