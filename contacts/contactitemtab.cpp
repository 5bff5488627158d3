/*
 * Builds and fills the contact item pane: five tabs of line boxes, a sex list, two postal-address
 * check boxes, a class box filled only through the class dialog, a picture pair and an orders
 * grid. The constructor builds the tabs, applies the read-only look and binds the form; Init then
 * fills the sex list and the order grid's columns. loadItem copies one contact record into the
 * boxes with setTagText, so each box keeps its loaded value as a tag for the change test, and then
 * re-queries the contact's orders. The read-only switch recolours and locks every box through
 * applyReadOnlyLook, and one order viewer is shared by all panes.
 */
#include "contacts/contactitemtab.h"

#include "app/core/apperror.h"
#include "app/core/clsappstyle.h"
#include "app/core/columnsettings.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/ui/datebox.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/paneboxes.h"
#include "app/ui/picturepair.h"
#include "app/ui/telvonpicturebox.h"
#include "app/ui/widgethelpers.h"
#include "classes/core/modclass.h"
#include "contacts/core/contactitemdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both check boxes share this caption; only their tab tells them apart.
const QString kPostAddress = QStringLiteral("通讯地址");

// A function-local static, so every pane shares one viewer; the order button reads it on each
// click, so a viewer set later still takes effect.
ItemPaneBase::OrderViewer& orderViewer() {
    static ItemPaneBase::OrderViewer viewer;
    return viewer;
}

using paneBoxes::addPair;
using paneBoxes::label;
using paneBoxes::textBox;

// A grid of label-and-box pairs, two pairs a row.
QGridLayout* pairGrid(QWidget* page) {
    // Columns 1 and 3 take the spare width; the general tab also places its picture and class box
    // in columns 4 and 5.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

// A line box of a tab, placed in the pair grid by row and pair (0 left, 1 right).
struct PairBox {
    // A pointer to member lets one table assign the pane's own box field.
    QLineEdit* ContactItemTab::*box;
    const char* name;
    const char* caption;
    int row;
    int pair;
};

// Makes each box of the table on page, in the table's order (which is also the order Tab walks
// them in), and places it with its caption.
void addPairBoxes(ContactItemTab* pane, QWidget* page, QGridLayout* grid, std::initializer_list<PairBox> boxes) {
    for (const PairBox& b : boxes) {
        // The field is assigned before addPair places it, so the pane holds the same box the grid
        // shows.
        pane->*b.box = textBox(page, b.name);
        addPair(grid, b.row, b.pair, QString::fromUtf8(b.caption), pane->*b.box);
    }
}

} // namespace

// --- Creation ----------------------------------------------------------------------------------

ContactItemTab::ContactItemTab(QWidget* parent) : ItemPaneBase(parent, "ContactItemTab") {
    // The tab panel must exist first because every builder adds its page to tabMain.
    addTabPanel();

    buildGeneralTab();
    buildBusinessTab();
    buildHomeTab();
    buildPhotoTab();
    buildOrdersTab();
    tabMain->setCurrentIndex(0);
    // Runs after every box exists; applyReadOnlyLook returns early while txtHobby is still null.
    applyReadOnlyLook();
    // bindForm walks textBoxes, so it must come after all tabs are built.
    bindForm();
}

ContactItemTab::~ContactItemTab() = default;

void ContactItemTab::buildGeneralTab() {
    auto* page = new QWidget(tabMain);
    auto* grid = pairGrid(page);
    using T = ContactItemTab;
    addPairBoxes(
        this, page, grid,
        {{&T::txtContactName, "txtContactName", "姓名:", 0, 0}, {&T::txtCompanyName, "txtCompanyName", "单位:", 0, 1}});
    // Not editable, so the current index is the only value; items are filled in Init.
    cboSex = new QComboBox(page);
    cboSex->setObjectName(QStringLiteral("cboSex"));
    cboSex->setEditable(false);
    addPair(grid, 1, 0, QStringLiteral("性别:"), cboSex);
    addPairBoxes(this, page, grid,
                 {{&T::txtEmail, "txtEmail", "E-mail:", 1, 1},
                  {&T::txtBirthday, "txtBirthday", "生日:", 2, 0},
                  {&T::txtWebsite, "txtWebsite", "网址:", 2, 1},
                  {&T::txtNickName, "txtNickName", "昵称:", 3, 0},
                  {&T::txtMessenger, "txtMessenger", "IM(QQ...):", 3, 1},
                  {&T::txtMobile, "txtMobile", "移动电话:", 4, 0},
                  {&T::txtTel, "txtTel", "主要电话:", 4, 1}});
    // A year alone or a year and month is a birthday too.
    watchDateBox(txtBirthday, QStringLiteral("生日"));
    txtClass = textBox(page, "txtClass");
    txtDescription = new MemoBox(page);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    addSmallPicture(page, 150, 120, 3);

    // The side button is the only way to change the class, since the class box is always
    // read-only.
    m_classButton = addSideButton(txtClass, QStringLiteral("cmdClass"));
    connect(m_classButton, &QToolButton::clicked, this, &ContactItemTab::openClassPick);

    auto* remarkLabel = label(page, QStringLiteral("备注:"));
    remarkLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(remarkLabel, 5, 0);
    // The remark spans columns 1 to 5 and row 5 stretches, so it takes the remaining height.
    grid->addWidget(txtDescription, 5, 1, 1, 5);
    grid->setRowStretch(5, 1);
    // The picture spans rows 0 to 3 of columns 4 and 5, with the class box directly under it in
    // row 4.
    grid->addWidget(imgSmall, 0, 4, 4, 2, Qt::AlignCenter);
    grid->addWidget(txtClass, 4, 4, 1, 2);
    grid->setColumnMinimumWidth(5, 150);
    // The class button follows the class box in Tab order so the picker is reached by keyboard.
    paneBoxes::tabChain({txtContactName, txtCompanyName, cboSex, txtEmail, txtBirthday, txtWebsite, txtNickName,
                         txtMessenger, txtMobile, txtTel, txtClass, m_classButton, txtDescription});
    tabMain->addTab(page, QStringLiteral("常规"));
}

void ContactItemTab::buildBusinessTab() {
    auto* page = new QWidget(tabMain);
    auto* grid = pairGrid(page);
    using T = ContactItemTab;
    addPairBoxes(this, page, grid,
                 {{&T::txtCompanyZip, "txtCompanyZip", "商务邮编:", 0, 0},
                  {&T::txtCompanyAddress, "txtCompanyAddress", "商务地址:", 0, 1},
                  {&T::txtCompanyTel, "txtCompanyTel", "商务电话:", 1, 0},
                  {&T::txtCompanyWebsite, "txtCompanyWebsite", "商务网址:", 1, 1},
                  {&T::txtCompanyFax, "txtCompanyFax", "商务传真:", 2, 0},
                  {&T::txtDepartment, "txtDepartment", "部门:", 3, 0},
                  {&T::txtDuty, "txtDuty", "职务:", 3, 1},
                  {&T::txtOffice, "txtOffice", "办公室:", 4, 0},
                  {&T::txtWork, "txtWork", "职业:", 4, 1}});
    // Index 1 is the business address and index 0 (home tab) the home address, matching the
    // "0"/"1" of PostAddressIndex.
    chkPostAddressIndex[1] = new QCheckBox(kPostAddress, page);
    chkPostAddressIndex[1]->setObjectName(QStringLiteral("chkPostAddressIndex1"));
    grid->addWidget(chkPostAddressIndex[1], 0, 4);
    grid->setRowStretch(5, 1);
    tabMain->addTab(page, QStringLiteral("商务"));
}

void ContactItemTab::buildHomeTab() {
    auto* page = new QWidget(tabMain);
    auto* grid = pairGrid(page);
    using T = ContactItemTab;
    addPairBoxes(this, page, grid,
                 {{&T::txtHomeZip, "txtHomeZip", "住宅邮编:", 0, 0},
                  {&T::txtHomeAddress, "txtHomeAddress", "住宅地址:", 0, 1},
                  {&T::txtHomeTel, "txtHomeTel", "住宅电话:", 1, 0},
                  {&T::txtConsort, "txtConsort", "配偶:", 1, 1},
                  {&T::txtHomeFax, "txtHomeFax", "住宅传真:", 2, 0},
                  {&T::txtHobby, "txtHobby", "业余爱好:", 2, 1}});
    chkPostAddressIndex[0] = new QCheckBox(kPostAddress, page);
    chkPostAddressIndex[0]->setObjectName(QStringLiteral("chkPostAddressIndex0"));
    grid->addWidget(chkPostAddressIndex[0], 0, 4);
    grid->setRowStretch(3, 1);
    tabMain->addTab(page, QStringLiteral("家庭"));

    // Exactly one of the two is the postal address once either was set, whoever sets it.
    for (int i = 0; i < 2; ++i)
        connect(chkPostAddressIndex[i], &QCheckBox::toggled, this,
                [this, i](bool ticked) { postAddressChanged(i, ticked); });
}

void ContactItemTab::buildPhotoTab() {
    // Clicking the big picture returns to the general tab; mouse-up events are forwarded to
    // MouseUp.
    imgBig = picturePair::addBigTab(
        tabMain, QStringLiteral("照片"), [this] { setCurrTab(0); },
        [this](int button, int shift, float x, float y) { MouseUp(button, shift, x, y); });
}

void ContactItemTab::buildOrdersTab() {
    auto* page = new QWidget(tabMain);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    tdgOrder = new ListGrid(page);
    tdgOrder->setObjectName(QStringLiteral("tdgOrder"));
    tdgOrder->verticalHeader()->hide();
    column->addWidget(tdgOrder, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOrderView = new QPushButton(QStringLiteral("调阅单据"), page);
    cmdOrderView->setObjectName(QStringLiteral("cmdOrderView"));
    buttons->addWidget(cmdOrderView);
    column->addLayout(buttons);
    // Opens the order selected in the grid through the shared viewer.
    connect(cmdOrderView, &QPushButton::clicked, this, [this] { openOrderOf(tdgOrder, orderViewer()); });
    // The tab index is kept so getContactOrder and emptyPane can rewrite the caption with the
    // order count.
    m_ordersTab = tabMain->addTab(page, contactItem::ordersCaption(kNoRecord, 0));
}

void ContactItemTab::setOrderViewer(OrderViewer viewer) {
    // Replaces the viewer for every pane, not only this one.
    orderViewer() = std::move(viewer);
}

void ContactItemTab::openClassPick() {
    try {
        // A read-only pane shows the dialog and takes no pick (the dialog asks readOnly()).
        frmClass dialog(window());
        dialog.setActionType(QStringLiteral("tContactClass"), gxContactClass, frmClass::ModePick, nullptr, nullptr,
                             this);
        // Modal; a pick reaches this pane through the pane pointer passed above.
        dialog.exec();
    } catch (const std::exception& e) {
        // A failure to open the dialog is reported under the pane's context, not thrown.
        modCommon::reportError(context("txtClass_ButtonClick()"), e);
    }
}

// --- Set-up ------------------------------------------------------------------------------------

void ContactItemTab::Init(bool isReadOnly) {
    // Also recolours the boxes and updates the picture captions.
    setItemReadOnly(isReadOnly);
    // Stays disabled until getContactOrder finds at least one order.
    cmdOrderView->setEnabled(false);
    {
        // The blocker keeps clear and setCurrentIndex from emitting change signals while the list
        // is refilled.
        const QSignalBlocker block(cboSex);
        cboSex->clear();
        // Index 0 is female and 1 male, so Sex() returns "0" or "1" and "-1" when nothing is
        // chosen.
        cboSex->addItems({contactItem::kSexFemale, contactItem::kSexMale});
        cboSex->setCurrentIndex(1);
        // The tag matches the index set above, so a fresh pane reports no sex change.
        cboSex->setProperty("tag", QStringLiteral("1"));
    }
    modTrueDBGrid::setColumns(tdgOrder, *gxListColsContactOrder);
}

void ContactItemTab::SetStyle() {
    try {
        const clsAppStyle& s = gAppStyle();
        modCommon::setTabStyle(tabMain);
        // Each row's look is chosen by whether its order_class_code is a purchase.
        modCommon::setTradesLook(tdgOrder, [this](int row) {
            return contactItem::isPurchase(tdgOrder->cellValue(row, QStringLiteral("order_class_code")));
        });
        // Repaints so existing rows pick up the new looks at once.
        tdgOrder->viewport()->update();
        setBackColorNeed(s.NeedBackColor);
        setBackColorOptional(s.OptionalBackColor);
    } catch (const std::exception& e) {
        modCommon::reportError(context("SetStyle()"), e);
    }
}

// --- Read-only switch and colours ---------------------------------------------------------------

void ContactItemTab::setItemReadOnly(bool isReadOnly) {
    m_readOnly = isReadOnly;
    applyReadOnlyLook();
    updatePictureCaptions();
}

// Excludes the class box and the remark box; bindForm, applyReadOnlyLook and clearItem all walk
// this list.
QList<QLineEdit*> ContactItemTab::textBoxes() const {
    return {txtContactName,    txtCompanyName, txtEmail,      txtBirthday,   txtWebsite,        txtNickName,
            txtMessenger,      txtMobile,      txtTel,        txtCompanyZip, txtCompanyAddress, txtCompanyTel,
            txtCompanyWebsite, txtCompanyFax,  txtDepartment, txtDuty,       txtOffice,         txtWork,
            txtHomeZip,        txtHomeAddress, txtHomeTel,    txtConsort,    txtHomeFax,        txtHobby};
}

void ContactItemTab::applyReadOnlyLook() {
    // Guards the call made during construction, before the home tab's boxes exist.
    if (!txtHobby) return;
    const QColor need = modCommon::toQColor(m_backColorNeed);
    const QColor optional = modCommon::toQColor(m_backColorOptional);
    const QColor locked = modCommon::toQColor(m_backColorReadOnly);
    for (QLineEdit* box : textBoxes())
        modCommon::setReadOnly(box, m_readOnly, m_readOnly ? locked : (box == txtContactName ? need : optional));
    modCommon::setReadOnly(txtDescription, m_readOnly, m_readOnly ? locked : optional);
    // The class changes only through the class dialog.
    modCommon::setReadOnly(txtClass, true, m_readOnly ? locked : need);
    // Both postal check boxes are disabled, not merely recoloured.
    for (QCheckBox* box : chkPostAddressIndex)
        box->setEnabled(!m_readOnly);
    // A list has no read-only switch: a locked one shows its choice but takes none.
    QPalette pal = cboSex->palette();
    const QColor sexColour = m_readOnly ? locked : need;
    // An invalid colour leaves the list's palette unchanged.
    if (sexColour.isValid()) {
        pal.setColor(QPalette::Base, sexColour);
        pal.setColor(QPalette::Button, sexColour);
        cboSex->setPalette(pal);
    }
    cboSex->setEnabled(!m_readOnly);
}

// --- Record properties -------------------------------------------------------------------------

QString ContactItemTab::classCode() const {
    // The class code is the class box's tag; the box text is only the class name.
    return modCommon::tagOf(txtClass);
}

// With isSetOriValue the baseline moves too, so ItemChanged sees no class change; an empty code
// clears the text without a name lookup.
void ContactItemTab::setClassCode(const QString& code, bool isSetOriValue) {
    txtClass->setProperty("tag", code);
    if (isSetOriValue) m_classCodeOri = code;
    txtClass->setText(code.isEmpty() ? QString() : modClass::getClassName(*gxContactClass, code));
}

QString ContactItemTab::ClassName() const {
    return txtClass->text();
}

QString ContactItemTab::ContactName() const {
    return txtContactName->text();
}

QString ContactItemTab::Birthday() const {
    return dateBox::read(txtBirthday);
}

void ContactItemTab::setBirthday(const QString& date) {
    modCommon::setTagText(txtBirthday, date);
}

QString ContactItemTab::Sex() const {
    return QString::number(cboSex->currentIndex());
}

QString ContactItemTab::PostAddressIndex() const {
    // "1" whenever the home box is unticked, including when neither box is ticked.
    return chkPostAddressIndex[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
}

void ContactItemTab::setPostAddressIndex(const QString& index) {
    // Any value other than "0", empty included, selects the business address.
    if (index == QLatin1String("0")) {
        chkPostAddressIndex[0]->setChecked(true);
        chkPostAddressIndex[1]->setChecked(false);
    } else {
        chkPostAddressIndex[1]->setChecked(true);
        chkPostAddressIndex[0]->setChecked(false);
    }
}

void ContactItemTab::postAddressChanged(int index, bool ticked) {
    // Sets the partner to the opposite state: ticking one unticks the other and unticking one
    // ticks the other.
    chkPostAddressIndex[1 - index]->setChecked(!ticked);
}

QString ContactItemTab::Description() const {
    return txtDescription->text();
}

QString ContactItemTab::boxText(const QString& column) const {
    // Maps tContact column names to the boxes; remark and birthday are answered before the table
    // is searched.
    const std::pair<const char*, QLineEdit*> boxes[] = {{"contact_name", txtContactName},
                                                        {"nick_name", txtNickName},
                                                        {"birthday", txtBirthday},
                                                        {"tel", txtTel},
                                                        {"mobile", txtMobile},
                                                        {"email", txtEmail},
                                                        {"home_website", txtWebsite},
                                                        {"messenger", txtMessenger},
                                                        {"company_name", txtCompanyName},
                                                        {"company_address", txtCompanyAddress},
                                                        {"company_zip", txtCompanyZip},
                                                        {"company_fax", txtCompanyFax},
                                                        {"company_tel", txtCompanyTel},
                                                        {"company_website", txtCompanyWebsite},
                                                        {"department", txtDepartment},
                                                        {"office", txtOffice},
                                                        {"duty", txtDuty},
                                                        {"work", txtWork},
                                                        {"hobby", txtHobby},
                                                        {"consort", txtConsort},
                                                        {"home_address", txtHomeAddress},
                                                        {"home_zip", txtHomeZip},
                                                        {"home_fax", txtHomeFax},
                                                        {"home_tel", txtHomeTel},
                                                        {"contact_class_name", txtClass}};
    if (column == QLatin1String("remark")) return Description();
    // The birthday goes through dateBox::read rather than the raw box text that the table entry
    // would give.
    if (column == QLatin1String("birthday")) return Birthday();
    for (const auto& [name, box] : boxes)
        if (column == QLatin1String(name)) return box->text();
    // A column with no box answers an empty string.
    return QString();
}

// --- Loading -----------------------------------------------------------------------------------

QWidget* ContactItemTab::firstField() const {
    return txtContactName;
}

void ContactItemTab::loadItem(RecordId contactId) {
    // With no record the pane is cleared and the orders re-queried for kNoRecord, which resets the
    // grid and its caption.
    if (contactId == kNoRecord) {
        clearItem();
        getContactOrder(kNoRecord);
        return;
    }
    const std::optional<contactItem::ContactRecord> found = contactItem::loadContact(modCommonDB::gConn(), contactId);
    if (!found) {
        // Nothing of the contact shown before may stay under an id that has no row.
        clearItem();
        // The id is reset as well, so a later save cannot address a contact that has no row.
        IDCurr = kNoRecord;
        getContactOrder(kNoRecord);
        return;
    }
    const contactItem::ContactRecord& c = *found;
    // true makes the loaded class the baseline for the change test.
    setClassCode(c.classCode, true);
    IDCurr = c.contactId;
    modCommon::setTagText(txtContactName, c.contactName);
    modCommon::setTagText(txtNickName, c.nickName);
    setBirthday(c.birthday);
    // A stored sex that names no position loads as "not chosen"; the rest still loads.
    cboSex->setCurrentIndex(c.sexIndex);
    // The tag keeps the stored value, not the index, and ItemChanged compares Sex() against it.
    cboSex->setProperty("tag", c.sex);
    modCommon::setTagText(txtTel, c.tel);
    modCommon::setTagText(txtMobile, c.mobile);
    modCommon::setTagText(txtEmail, c.email);
    modCommon::setTagText(txtWebsite, c.website);
    modCommon::setTagText(txtMessenger, c.messenger);
    modCommon::setTagText(txtCompanyName, c.companyName);
    modCommon::setTagText(txtCompanyAddress, c.companyAddress);
    modCommon::setTagText(txtCompanyZip, c.companyZip);
    modCommon::setTagText(txtCompanyFax, c.companyFax);
    modCommon::setTagText(txtCompanyTel, c.companyTel);
    modCommon::setTagText(txtCompanyWebsite, c.companyWebsite);
    modCommon::setTagText(txtDepartment, c.department);
    modCommon::setTagText(txtOffice, c.office);
    modCommon::setTagText(txtDuty, c.duty);
    modCommon::setTagText(txtWork, c.work);
    modCommon::setTagText(txtHobby, c.hobby);
    modCommon::setTagText(txtConsort, c.consort);
    modCommon::setTagText(txtHomeAddress, c.homeAddress);
    modCommon::setTagText(txtHomeZip, c.homeZip);
    modCommon::setTagText(txtHomeFax, c.homeFax);
    modCommon::setTagText(txtHomeTel, c.homeTel);
    setPostAddressIndex(c.postAddressIndex);
    // Only box 0 carries the loaded value as a tag; ItemChanged("ALL") compares it with
    // PostAddressIndex.
    chkPostAddressIndex[0]->setProperty("tag", c.postAddressIndex);
    modCommon::setTagText(txtDescription, c.remark);
    if (c.hasPicture()) {
        // Bytes and extension are kept on the pane so a save can write the picture back unchanged.
        m_picData = c.pic;
        m_picExt = c.picExt;
        // A name of the program's own making: the stored extension is only a format hint.
        setImage(QStringLiteral("init"), QStringLiteral("pic.") + c.picExt);
    } else {
        setImage(QStringLiteral("no"));
    }
    // Tells listeners whether the loaded contact has a picture.
    emit PictureChange(HasPicture() ? QStringLiteral("edit_has") : QStringLiteral("edit_no"));
    // Orders are queried for IDCurr, which the record has just set.
    getContactOrder(IDCurr);
}

void ContactItemTab::emptyPane() {
    clearItem();
    // Unbinds the grid and drops the recordset instead of querying, so an empty pane runs no order
    // query.
    tdgOrder->unbind();
    m_orders.reset();
    tabMain->setTabText(m_ordersTab, contactItem::ordersCaption(kNoRecord, 0));
    cmdOrderView->setEnabled(false);
}

void ContactItemTab::clearItem() {
    for (QLineEdit* box : textBoxes())
        modCommon::setTagText(box, QString());
    modCommon::setTagText(txtDescription, QString());
    // A pane that only shows contacts shows nothing of the last one; an editable pane keeps the
    // class chosen for the new contact.
    if (m_readOnly) setClassCode(QString(), true);
    // Unticking goes through the partner handler: if box 0 was ticked, unticking it ticks box 1;
    // if box 1 was ticked, box 0 is ticked then unticked again, ticking box 1. Either way box 1
    // ends ticked, or both stay unticked when neither was.
    chkPostAddressIndex[1]->setChecked(false);
    chkPostAddressIndex[0]->setChecked(false);
    // Every case above gives "1", so the tag matches PostAddressIndex and the cleared pane shows
    // no change.
    chkPostAddressIndex[0]->setProperty("tag", PostAddressIndex());
    // The default of a new pane, not the sex of the contact shown before.
    cboSex->setCurrentIndex(1);
    cboSex->setProperty("tag", QStringLiteral("1"));
    setImage(QStringLiteral("no"));
}

void ContactItemTab::getContactOrder(RecordId itemId) {
    // Queries afresh on each call. n becomes part of the tab caption, and the button is enabled
    // only for a real contact with at least one order and a viewer set.
    m_orders = contactItem::queryOrders(modCommonDB::gConn(), *gxListColsContactOrder, itemId);
    tdgOrder->setRecordset(m_orders);
    const int n = m_orders->rowCount();
    tabMain->setTabText(m_ordersTab, contactItem::ordersCaption(itemId, n));
    cmdOrderView->setEnabled(itemId != kNoRecord && n > 0 && bool(orderViewer()));
}

// --- Pictures ----------------------------------------------------------------------------------

QString ContactItemTab::pictureCaption() const {
    // Unlike the stamp pane, a read-only contact pane shows no name in its caption.
    return m_readOnly ? kNoPictureCaption : kEditPictureCaption;
}
