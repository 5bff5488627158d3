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
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNoPicture = QStringLiteral("暂无图片");
const QString kEditCaption = QStringLiteral("单击右键处理图片");
const QString kPostAddress = QStringLiteral("通讯地址");

ContactItemTab::OrderViewer& orderViewer() {
    static ContactItemTab::OrderViewer viewer;
    return viewer;
}

using paneBoxes::label;
using paneBoxes::textBox;

// A grid of label-and-box pairs, two pairs a row.
QGridLayout* pairGrid(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

void addPair(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* box) {
    grid->addWidget(label(box->parentWidget(), caption), row, pair * 2);
    grid->addWidget(box, row, pair * 2 + 1);
}

QString ctx(const char* procedure) {
    return QStringLiteral("ContactItemTab.") + QLatin1String(procedure);
}

} // namespace

// --- Creation ----------------------------------------------------------------------------------

ContactItemTab::ContactItemTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mixItem"));
    m_backColorReadOnly = modCommon::fromQColor(palette().color(QPalette::Button));
    tabMain = paneBoxes::tabPanel(this);

    buildGeneralTab();
    buildBusinessTab();
    buildHomeTab();
    buildPhotoTab();
    buildOrdersTab();
    tabMain->setCurrentIndex(0);
    applyReadOnlyLook();
    bindForm();
}

ContactItemTab::~ContactItemTab() = default;

void ContactItemTab::buildGeneralTab() {
    auto* page = new QWidget(tabMain);
    auto* grid = pairGrid(page);
    txtContactName = textBox(page, "txtContactName");
    txtCompanyName = textBox(page, "txtCompanyName");
    cboSex = new QComboBox(page);
    cboSex->setObjectName(QStringLiteral("cboSex"));
    cboSex->setEditable(false);
    txtEmail = textBox(page, "txtEmail");
    txtBirthday = textBox(page, "txtBirthday");
    // Digits only, blanks in the empty places: a year alone or a year and month is a birthday too.
    txtBirthday->setInputMask(QStringLiteral("0000-00-00; "));
    txtBirthday->installEventFilter(this);
    txtWebsite = textBox(page, "txtWebsite");
    txtNickName = textBox(page, "txtNickName");
    txtMessenger = textBox(page, "txtMessenger");
    txtMobile = textBox(page, "txtMobile");
    txtTel = textBox(page, "txtTel");
    txtClass = textBox(page, "txtClass");
    txtDescription = new MemoBox(page);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    imgSmall = new TelvonPictureBox(page);
    imgSmall->setObjectName(QStringLiteral("imgSmall"));
    imgSmall->setBorderStyle(0);
    imgSmall->setStretch(1);
    imgSmall->setFixedSize(150, 120);

    m_classButton = new QToolButton(txtClass);
    m_classButton->setText(QStringLiteral("…"));
    m_classButton->setCursor(Qt::ArrowCursor);
    m_classButton->setObjectName(QStringLiteral("cmdClass"));
    txtClass->setTextMargins(0, 0, 22, 0);
    txtClass->installEventFilter(this);
    connect(m_classButton, &QToolButton::clicked, this, &ContactItemTab::openClassPick);

    addPair(grid, 0, 0, QStringLiteral("姓名:"), txtContactName);
    addPair(grid, 0, 1, QStringLiteral("单位:"), txtCompanyName);
    addPair(grid, 1, 0, QStringLiteral("性别:"), cboSex);
    addPair(grid, 1, 1, QStringLiteral("E-mail:"), txtEmail);
    addPair(grid, 2, 0, QStringLiteral("生日:"), txtBirthday);
    addPair(grid, 2, 1, QStringLiteral("网址:"), txtWebsite);
    addPair(grid, 3, 0, QStringLiteral("昵称:"), txtNickName);
    addPair(grid, 3, 1, QStringLiteral("IM(QQ...):"), txtMessenger);
    addPair(grid, 4, 0, QStringLiteral("移动电话:"), txtMobile);
    addPair(grid, 4, 1, QStringLiteral("主要电话:"), txtTel);
    auto* remarkLabel = label(page, QStringLiteral("备注:"));
    remarkLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(remarkLabel, 5, 0);
    grid->addWidget(txtDescription, 5, 1, 1, 5);
    grid->setRowStretch(5, 1);
    grid->addWidget(imgSmall, 0, 4, 4, 2, Qt::AlignCenter);
    grid->addWidget(txtClass, 4, 4, 1, 2);
    grid->setColumnMinimumWidth(5, 150);
    paneBoxes::tabChain({txtContactName, txtCompanyName, cboSex, txtEmail, txtBirthday, txtWebsite, txtNickName,
                         txtMessenger, txtMobile, txtTel, txtClass, m_classButton, txtDescription});

    connect(imgSmall, &TelvonPictureBox::DblClick, this, [this] { setCurrTab(3); });
    connect(imgSmall, &TelvonPictureBox::MouseUp, this, &ContactItemTab::MouseUp);
    tabMain->addTab(page, QStringLiteral("常规"));
}

void ContactItemTab::buildBusinessTab() {
    auto* page = new QWidget(tabMain);
    auto* grid = pairGrid(page);
    txtCompanyZip = textBox(page, "txtCompanyZip");
    txtCompanyAddress = textBox(page, "txtCompanyAddress");
    txtCompanyTel = textBox(page, "txtCompanyTel");
    txtCompanyWebsite = textBox(page, "txtCompanyWebsite");
    txtCompanyFax = textBox(page, "txtCompanyFax");
    txtDepartment = textBox(page, "txtDepartment");
    txtDuty = textBox(page, "txtDuty");
    txtOffice = textBox(page, "txtOffice");
    txtWork = textBox(page, "txtWork");
    chkPostAddressIndex[1] = new QCheckBox(kPostAddress, page);
    chkPostAddressIndex[1]->setObjectName(QStringLiteral("chkPostAddressIndex1"));
    addPair(grid, 0, 0, QStringLiteral("商务邮编:"), txtCompanyZip);
    addPair(grid, 0, 1, QStringLiteral("商务地址:"), txtCompanyAddress);
    grid->addWidget(chkPostAddressIndex[1], 0, 4);
    addPair(grid, 1, 0, QStringLiteral("商务电话:"), txtCompanyTel);
    addPair(grid, 1, 1, QStringLiteral("商务网址:"), txtCompanyWebsite);
    addPair(grid, 2, 0, QStringLiteral("商务传真:"), txtCompanyFax);
    addPair(grid, 3, 0, QStringLiteral("部门:"), txtDepartment);
    addPair(grid, 3, 1, QStringLiteral("职务:"), txtDuty);
    addPair(grid, 4, 0, QStringLiteral("办公室:"), txtOffice);
    addPair(grid, 4, 1, QStringLiteral("职业:"), txtWork);
    grid->setRowStretch(5, 1);
    tabMain->addTab(page, QStringLiteral("商务"));
}

void ContactItemTab::buildHomeTab() {
    auto* page = new QWidget(tabMain);
    auto* grid = pairGrid(page);
    txtHomeZip = textBox(page, "txtHomeZip");
    txtHomeAddress = textBox(page, "txtHomeAddress");
    txtHomeTel = textBox(page, "txtHomeTel");
    txtConsort = textBox(page, "txtConsort");
    txtHomeFax = textBox(page, "txtHomeFax");
    txtHobby = textBox(page, "txtHobby");
    chkPostAddressIndex[0] = new QCheckBox(kPostAddress, page);
    chkPostAddressIndex[0]->setObjectName(QStringLiteral("chkPostAddressIndex0"));
    addPair(grid, 0, 0, QStringLiteral("住宅邮编:"), txtHomeZip);
    addPair(grid, 0, 1, QStringLiteral("住宅地址:"), txtHomeAddress);
    grid->addWidget(chkPostAddressIndex[0], 0, 4);
    addPair(grid, 1, 0, QStringLiteral("住宅电话:"), txtHomeTel);
    addPair(grid, 1, 1, QStringLiteral("配偶:"), txtConsort);
    addPair(grid, 2, 0, QStringLiteral("住宅传真:"), txtHomeFax);
    addPair(grid, 2, 1, QStringLiteral("业余爱好:"), txtHobby);
    grid->setRowStretch(3, 1);
    tabMain->addTab(page, QStringLiteral("家庭"));

    // Exactly one of the two is the postal address once either was set, whoever sets it.
    for (int i = 0; i < 2; ++i)
        connect(chkPostAddressIndex[i], &QCheckBox::toggled, this,
                [this, i](bool ticked) { postAddressChanged(i, ticked); });
}

void ContactItemTab::buildPhotoTab() {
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
    connect(cmdOrderView, &QPushButton::clicked, this, &ContactItemTab::openOrder);
    m_ordersTab = tabMain->addTab(page, contactItem::ordersCaption(QString(), 0));
}

void ContactItemTab::setOrderViewer(OrderViewer viewer) {
    orderViewer() = std::move(viewer);
}

void ContactItemTab::openClassPick() {
    try {
        // A read-only pane shows the dialog and takes no pick (the dialog asks readOnly()).
        frmClass dialog(window());
        dialog.setActionType(QStringLiteral("tContactClass"), gxContactClass, frmClass::ModePick, nullptr, nullptr,
                             this);
        dialog.exec();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("txtClass_ButtonClick()"), e);
    }
}

// --- Set-up ------------------------------------------------------------------------------------

void ContactItemTab::Init(bool isReadOnly) {
    setItemReadOnly(isReadOnly);
    cmdOrderView->setEnabled(false);
    {
        const QSignalBlocker block(cboSex);
        cboSex->clear();
        cboSex->addItems({contactItem::kSexFemale, contactItem::kSexMale});
        cboSex->setCurrentIndex(1);
        cboSex->setProperty("tag", QStringLiteral("1"));
    }
    modTrueDBGrid::setColumns(tdgOrder, *gxListColsContactOrder);
}

void ContactItemTab::SetStyle() {
    try {
        const clsAppStyle& s = gAppStyle();
        modCommon::setTabStyle(tabMain);
        modCommon::setTradesLook(tdgOrder, [this](int row) {
            return contactItem::isPurchase(tdgOrder->cellValue(row, QStringLiteral("order_class_code")));
        });
        tdgOrder->viewport()->update();
        setBackColorNeed(s.NeedBackColor);
        setBackColorOptional(s.OptionalBackColor);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("SetStyle()"), e);
    }
}

// --- Read-only switch and colours ---------------------------------------------------------------

void ContactItemTab::setItemReadOnly(bool isReadOnly) {
    m_readOnly = isReadOnly;
    applyReadOnlyLook();
    updatePictureCaptions();
}

QList<QLineEdit*> ContactItemTab::textBoxes() const {
    return {txtContactName, txtCompanyName, txtEmail,        txtBirthday,       txtWebsite,    txtNickName,
            txtMessenger,   txtMobile,      txtTel,          txtCompanyZip,     txtCompanyAddress,
            txtCompanyTel,  txtCompanyWebsite, txtCompanyFax, txtDepartment,    txtDuty,       txtOffice,
            txtWork,        txtHomeZip,     txtHomeAddress,  txtHomeTel,        txtConsort,    txtHomeFax,
            txtHobby};
}

void ContactItemTab::applyReadOnlyLook() {
    if (!txtHobby) return;
    const QColor need = modCommon::toQColor(m_backColorNeed);
    const QColor optional = modCommon::toQColor(m_backColorOptional);
    const QColor locked = modCommon::toQColor(m_backColorReadOnly);
    for (QLineEdit* box : textBoxes())
        modCommon::setReadOnly(box, m_readOnly,
                               m_readOnly ? locked : (box == txtContactName ? need : optional));
    modCommon::setReadOnly(txtDescription, m_readOnly, m_readOnly ? locked : optional);
    // The class changes only through the class dialog.
    modCommon::setReadOnly(txtClass, true, m_readOnly ? locked : need);
    for (QCheckBox* box : chkPostAddressIndex)
        box->setEnabled(!m_readOnly);
    // A list has no read-only switch: a locked one shows its choice but takes none.
    QPalette pal = cboSex->palette();
    const QColor sexColour = m_readOnly ? locked : need;
    if (sexColour.isValid()) {
        pal.setColor(QPalette::Base, sexColour);
        pal.setColor(QPalette::Button, sexColour);
        cboSex->setPalette(pal);
    }
    cboSex->setEnabled(!m_readOnly);
}

int ContactItemTab::CurrTab() const {
    return tabMain->currentIndex();
}

void ContactItemTab::setCurrTab(int tab) {
    tabMain->setCurrentIndex(tab);
}

// --- Record properties -------------------------------------------------------------------------

QString ContactItemTab::classCode() const {
    return modCommon::tagOf(txtClass);
}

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

void ContactItemTab::normalizeBirthday() {
    dateBox::normalize(txtBirthday);
}

QString ContactItemTab::Sex() const {
    return QString::number(cboSex->currentIndex());
}

QString ContactItemTab::PostAddressIndex() const {
    return chkPostAddressIndex[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
}

void ContactItemTab::setPostAddressIndex(const QString& index) {
    if (index == QLatin1String("0")) {
        chkPostAddressIndex[0]->setChecked(true);
        chkPostAddressIndex[1]->setChecked(false);
    } else {
        chkPostAddressIndex[1]->setChecked(true);
        chkPostAddressIndex[0]->setChecked(false);
    }
}

void ContactItemTab::postAddressChanged(int index, bool ticked) {
    chkPostAddressIndex[1 - index]->setChecked(!ticked);
}

QString ContactItemTab::Description() const {
    return txtDescription->toPlainText();
}

QString ContactItemTab::PictureFileName() const {
    return imgSmall->FileName();
}

QString ContactItemTab::boxText(const QString& column) const {
    const std::pair<const char*, QLineEdit*> boxes[] = {
        {"contact_name", txtContactName},     {"nick_name", txtNickName},
        {"birthday", txtBirthday},            {"tel", txtTel},
        {"mobile", txtMobile},                {"email", txtEmail},
        {"home_website", txtWebsite},         {"messenger", txtMessenger},
        {"company_name", txtCompanyName},     {"company_address", txtCompanyAddress},
        {"company_zip", txtCompanyZip},       {"company_fax", txtCompanyFax},
        {"company_tel", txtCompanyTel},       {"company_website", txtCompanyWebsite},
        {"department", txtDepartment},        {"office", txtOffice},
        {"duty", txtDuty},                    {"work", txtWork},
        {"hobby", txtHobby},                  {"consort", txtConsort},
        {"home_address", txtHomeAddress},     {"home_zip", txtHomeZip},
        {"home_fax", txtHomeFax},             {"home_tel", txtHomeTel},
        {"contact_class_name", txtClass}};
    if (column == QLatin1String("remark")) return Description();
    if (column == QLatin1String("birthday")) return Birthday();
    for (const auto& [name, box] : boxes)
        if (column == QLatin1String(name)) return box->text();
    return QString();
}

// --- Loading -----------------------------------------------------------------------------------

void ContactItemTab::focusFirstField() {
    tabMain->setCurrentIndex(0);
    txtContactName->setFocus();
}

void ContactItemTab::setItem(const QString& contactId) {
    try {
        if (contactId.trimmed().isEmpty()) {
            clearItem();
            getContactOrder(QString());
            return;
        }
        const std::optional<contactItem::ContactRecord> found = contactItem::loadContact(contactId);
        if (!found) {
            // Nothing of the contact shown before may stay under an id that has no row.
            clearItem();
            IDCurr.clear();
            getContactOrder(QString());
            return;
        }
        const contactItem::ContactRecord& c = *found;
        setClassCode(c.classCode, true);
        IDCurr = c.contactId;
        modCommon::setTagText(txtContactName, c.contactName);
        modCommon::setTagText(txtNickName, c.nickName);
        setBirthday(c.birthday);
        // A stored sex that names no position loads as "not chosen"; the rest still loads.
        cboSex->setCurrentIndex(c.sexIndex);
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
        chkPostAddressIndex[0]->setProperty("tag", c.postAddressIndex);
        modCommon::setTagText(txtDescription, c.remark);
        if (c.hasPicture()) {
            m_picData = c.pic;
            m_picExt = c.picExt;
            // A name of the program's own making: the stored extension is only a format hint.
            setImage(QStringLiteral("init"), QStringLiteral("pic.") + c.picExt);
        } else {
            setImage(QStringLiteral("no"));
        }
        emit PictureChange(HasPicture() ? QStringLiteral("edit_has") : QStringLiteral("edit_no"));
        getContactOrder(IDCurr);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("setItem()"), e);
    }
}

void ContactItemTab::clearItem() {
    for (QLineEdit* box : textBoxes())
        modCommon::setTagText(box, QString());
    modCommon::setTagText(txtDescription, QString());
    // A pane that only shows contacts shows nothing of the last one; an editable pane keeps the
    // class chosen for the new contact.
    if (m_readOnly) setClassCode(QString(), true);
    chkPostAddressIndex[1]->setChecked(false);
    chkPostAddressIndex[0]->setChecked(false);
    chkPostAddressIndex[0]->setProperty("tag", PostAddressIndex());
    // The default of a new pane, not the sex of the contact shown before.
    cboSex->setCurrentIndex(1);
    cboSex->setProperty("tag", QStringLiteral("1"));
    setImage(QStringLiteral("no"));
}

void ContactItemTab::getContactOrder(const QString& itemId) {
    try {
        m_orders = contactItem::queryOrders(*gxListColsContactOrder, itemId);
        tdgOrder->setRecordset(m_orders);
        const int n = m_orders->rowCount();
        tabMain->setTabText(m_ordersTab, contactItem::ordersCaption(itemId, n));
        cmdOrderView->setEnabled(!itemId.trimmed().isEmpty() && n > 0 && bool(orderViewer()));
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("getContactOrder()"), e);
    }
}

void ContactItemTab::openOrder() {
    const QVariant orderClass = tdgOrder->currentValue(QStringLiteral("order_class_code"));
    const QString orderNo = tdgOrder->currentValue(QStringLiteral("order_no")).toString();
    if (!orderClass.isValid() || orderNo.isEmpty() || !orderViewer()) return;
    orderViewer()(window(), qint32(orderClass.toLongLong()), orderNo);
}

// --- Pictures ----------------------------------------------------------------------------------

void ContactItemTab::setImage(const QString& actionType, const QString& fileName) {
    try {
        if (actionType == QLatin1String("init")) {
            imgSmall->setChanged(false);
            picturePair::showStored(imgSmall, imgBig, m_picData, fileName, ctx("setImage()"));
            // An editable pane keeps the bytes for a copy or a save.
            if (m_readOnly) m_picData.clear();
        } else if (actionType == QLatin1String("new")) {
            if (!picturePair::takeFile(fileName, imgSmall, imgBig, m_picData, m_picExt)) return;
            emit PictureChange(QStringLiteral("edit_has"));
        } else if (actionType == QLatin1String("no") || actionType == QLatin1String("delete")) {
            picturePair::clear(imgSmall, imgBig, actionType == QLatin1String("delete"), m_picData, m_picExt);
            emit PictureChange(QStringLiteral("edit_no"));
        }
        updatePictureCaptions();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("setImage()"), e);
    }
}

void ContactItemTab::updatePictureCaptions() {
    if (!imgBig) return;
    // Unlike the stamp pane, a read-only contact pane shows no name in its caption.
    const QString caption = m_readOnly ? kNoPicture : kEditCaption;
    for (TelvonPictureBox* box : {imgSmall, imgBig}) {
        box->setCaption(caption);
        box->setToolTipText(caption);
    }
}

// --- Events ------------------------------------------------------------------------------------

bool ContactItemTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtBirthday && event->type() == QEvent::FocusOut && !m_readOnly) normalizeBirthday();
    if (watched == txtClass && event->type() == QEvent::Resize && m_classButton)
        m_classButton->setGeometry(txtClass->width() - 22, 1, 21, txtClass->height() - 2);
    return QWidget::eventFilter(watched, event);
}
