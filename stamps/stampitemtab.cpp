#include "stamps/stampitemtab.h"

#include "app/core/apperror.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/domainfacts.h"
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
#include "classes/frmbaseinfo.h"
#include "stamps/core/modquotation.h"
#include "stamps/core/stampitemdata.h"
#include "stamps/pricechart.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNoPicture = QStringLiteral("暂无图片");
const QString kEditCaption = QStringLiteral("单击右键处理图片");
const QString kTradesCaption = QStringLiteral("我的收藏");
// The order class of a purchase: its lines are trades "in", every other line "out".
constexpr qint32 kPurchaseOrderClass = domain::kOrderPurchase;

StampItemTab::OrderViewer& orderViewer() {
    static StampItemTab::OrderViewer viewer;
    return viewer;
}

const char* const kLookupTables[4] = {"tStampClass", "tTypeClass", "tUnitClass", "tMoneyClass"};

// The code of a class array's first row (arrays are in list order); "" for an empty list.
QString firstCode(const XArray& classes) {
    return classes.rowCount() > 0 ? classes.value(0, modClass::kClassCode).toString() : QString();
}

QDoubleSpinBox* numberBox(QWidget* parent, const char* name, int decimals) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A point and "," between thousands, as the lists show money, whatever the desktop's language.
    QLocale numbers = QLocale::c();
    numbers.setNumberOptions(QLocale::DefaultNumberOptions);
    box->setLocale(numbers);
    box->setGroupSeparatorShown(true);
    box->setDecimals(decimals);
    box->setRange(-1e12, 1e12);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setKeyboardTracking(false);
    return box;
}

using paneBoxes::label;
using paneBoxes::textBox;

GridColumn themeColumn(const char* field, const QString& caption, int alignment, GridColumn::Format format,
                       bool visible, int width, bool locked) {
    GridColumn c;
    c.dataField = QString::fromLatin1(field);
    c.caption = caption;
    c.alignment = alignment;
    c.headerAlignment = alignment;
    c.format = format;
    c.visible = visible;
    c.widthTwips = width;
    c.locked = locked;
    return c;
}

} // namespace

// --- Creation ----------------------------------------------------------------------------------

StampItemTab::StampItemTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mixItem"));
    m_backColorReadOnly = modCommon::fromQColor(palette().color(QPalette::Button));

    tabMain = paneBoxes::tabPanel(this);

    buildDetailsTab();
    buildPictureTab();
    buildQuotationTab();
    buildTradesTab();
    bindForm();
    tabMain->setCurrentIndex(0);

    m_xTheme = std::make_shared<XArray>(0, 3);
    m_xThemeOri = std::make_shared<XArray>(0, 3);
    applyReadOnlyLook();
}

StampItemTab::~StampItemTab() = default;

void StampItemTab::buildDetailsTab() {
    // The fields keep a readable size and scroll when the pane is small, instead of shrinking to
    // slivers and drawing over one another.
    auto* scroll = new QScrollArea(tabMain);
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    page->setMinimumWidth(560);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    lblStampName = label(page, QString());
    lblStampCode = label(page, QString());
    txtStampName = textBox(page, "txtStampName");
    txtStampCode = textBox(page, "txtStampCode");
    txtPriceOri = numberBox(page, "txtPriceOri", 3);
    txtValueMoney = textBox(page, "txtValueMoney");
    txtPublishDate = textBox(page, "txtPublishDate");
    // Digits only, with blanks in the empty places; a year alone or a year and month is fine.
    txtPublishDate->setInputMask(QStringLiteral("0000-00-00; "));
    txtPublishDate->installEventFilter(this);
    txtPriceMarketNew = numberBox(page, "txtPriceMarketNew", 2);
    txtUnit = textBox(page, "txtUnit");
    txtPriceMarketCancel = numberBox(page, "txtPriceMarketCancel", 2);
    txtStampType = textBox(page, "txtStampType");
    txtPriceMarketSum = numberBox(page, "txtPriceMarketSum", 2);
    // Only shows the market value held; nothing is typed into it, in either kind of pane.
    modCommon::setReadOnly(txtPriceMarketSum, true, palette().color(QPalette::Button));
    txtDescription = new MemoBox(page);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtClass = textBox(page, "txtClass");
    imgSmall = new TelvonPictureBox(page);
    imgSmall->setObjectName(QStringLiteral("imgSmall"));
    imgSmall->setBorderStyle(0);
    imgSmall->setStretch(1);
    imgSmall->setFixedSize(170, 150);
    tdgTheme = new ListGrid(page);
    tdgTheme->setObjectName(QStringLiteral("tdgTheme"));
    tdgTheme->horizontalHeader()->setStretchLastSection(true);
    tdgTheme->verticalHeader()->hide();

    // The lookup boxes' side buttons open the class or reference-list dialog.
    QLineEdit* lookups[4] = {txtClass, txtStampType, txtUnit, txtValueMoney};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(lookups[i]);
        button->setText(QStringLiteral("…"));
        button->setCursor(Qt::ArrowCursor);
        button->setObjectName(QString::fromLatin1("cmdLookup_") + QLatin1String(kLookupTables[i]));
        const QString table = QString::fromLatin1(kLookupTables[i]);
        connect(button, &QToolButton::clicked, this, [this, table] { openLookup(table); });
        m_lookupButtons[i] = button;
        lookups[i]->setTextMargins(0, 0, 22, 0);
        lookups[i]->installEventFilter(this);
    }

    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(4);
    valueRow->addWidget(txtPriceOri, 3);
    valueRow->addWidget(txtValueMoney, 2);

    int row = 0;
    grid->addWidget(lblStampName, row, 0);
    grid->addWidget(txtStampName, row, 1, 1, 3);
    ++row;
    grid->addWidget(lblStampCode, row, 0);
    grid->addWidget(txtStampCode, row, 1);
    grid->addWidget(label(page, QStringLiteral("发行日期:")), row, 2);
    grid->addWidget(txtPublishDate, row, 3);
    ++row;
    grid->addWidget(label(page, QStringLiteral("面值:")), row, 0);
    grid->addLayout(valueRow, row, 1);
    grid->addWidget(label(page, QStringLiteral("单位:")), row, 2);
    grid->addWidget(txtUnit, row, 3);
    ++row;
    grid->addWidget(label(page, QStringLiteral("新票行情:")), row, 0);
    grid->addWidget(txtPriceMarketNew, row, 1);
    grid->addWidget(label(page, QStringLiteral("盖销行情:")), row, 2);
    grid->addWidget(txtPriceMarketCancel, row, 3);
    ++row;
    grid->addWidget(label(page, QStringLiteral("品种:")), row, 0);
    grid->addWidget(txtStampType, row, 1);
    grid->addWidget(label(page, QStringLiteral("收藏市值:")), row, 2);
    grid->addWidget(txtPriceMarketSum, row, 3);
    ++row;
    auto* descriptionLabel = label(page, QStringLiteral("介绍:"));
    descriptionLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(descriptionLabel, row, 0);
    grid->addWidget(txtDescription, row, 1, 1, 3);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(imgSmall, 0, Qt::AlignHCenter);
    right->addWidget(txtClass);
    right->addWidget(tdgTheme, 1);
    auto* rightBox = new QWidget(page);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(180);
    right->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(rightBox, 0, 4, row + 1, 1);

    // Row by row, then the column beside the rows; each lookup box's button right after its box.
    paneBoxes::tabChain({txtStampName, txtStampCode, txtPublishDate, txtPriceOri, txtValueMoney, m_lookupButtons[3],
                         txtUnit, m_lookupButtons[2], txtPriceMarketNew, txtPriceMarketCancel, txtStampType,
                         m_lookupButtons[1], txtPriceMarketSum, txtDescription, txtClass, m_lookupButtons[0], tdgTheme});

    // The picture, the class and at least a few theme rows always fit beside the fields.
    tdgTheme->setMinimumHeight(tdgTheme->verticalHeader()->defaultSectionSize() * 4);
    page->setMinimumHeight(imgSmall->height() + txtClass->sizeHint().height() + tdgTheme->minimumHeight() + 24);
    scroll->setWidget(page);

    connect(imgSmall, &TelvonPictureBox::DblClick, this, [this] { setCurrTab(1); });
    connect(imgSmall, &TelvonPictureBox::MouseUp, this, &StampItemTab::MouseUp);
    tabMain->addTab(scroll, QStringLiteral("详细信息"));
}

void StampItemTab::buildPictureTab() {
    imgBig = picturePair::addBigTab(
        tabMain, QStringLiteral("原图欣赏"), [this] { setCurrTab(0); },
        [this](int button, int shift, float x, float y) { MouseUp(button, shift, x, y); });
}

void StampItemTab::buildQuotationTab() {
    auto* page = new QWidget(tabMain);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 4, 4, 4);
    chart2DQuotation = new PriceChart(page);
    cboChartType = new QComboBox(page);
    cboChartType->setObjectName(QStringLiteral("cboChartType"));
    tdgQuotation = new ListGrid(page);
    tdgQuotation->setObjectName(QStringLiteral("tdgQuotation"));
    tdgQuotation->verticalHeader()->hide();
    auto* right = new QVBoxLayout;
    right->addWidget(cboChartType);
    right->addWidget(tdgQuotation, 1);
    row->addWidget(chart2DQuotation, 3);
    row->addLayout(right, 2);
    connect(cboChartType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { chart2DQuotation->setChartType(index); });
    tabMain->addTab(page, gLang().STAMP_QUOTATION_HISTORY);
}

void StampItemTab::buildTradesTab() {
    auto* page = new QWidget(tabMain);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("交易记录:"), page));
    head->addStretch(1);
    cmdOrderView = new QPushButton(QStringLiteral("调阅单据"), page);
    cmdOrderView->setObjectName(QStringLiteral("cmdOrderView"));
    head->addWidget(cmdOrderView);
    column->addLayout(head);

    tdgHistory = new ListGrid(page);
    tdgHistory->setObjectName(QStringLiteral("tdgHistory"));
    tdgHistory->verticalHeader()->hide();
    column->addWidget(tdgHistory, 3);

    auto* bottom = new QHBoxLayout;
    auto* statColumn = new QVBoxLayout;
    statColumn->addWidget(new QLabel(QStringLiteral("收藏小计:"), page));
    tdgStat = new ListGrid(page);
    tdgStat->setObjectName(QStringLiteral("tdgStat"));
    tdgStat->verticalHeader()->hide();
    tdgStat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tdgStat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statColumn->addWidget(tdgStat);
    chkHasScattered = new QCheckBox(QStringLiteral("有散票(新/盖销)"), page);
    chkHasScattered->setObjectName(QStringLiteral("chkHasScattered"));
    statColumn->addWidget(chkHasScattered);
    statColumn->addStretch(1);
    bottom->addLayout(statColumn, 1);

    auto* memoColumn = new QVBoxLayout;
    memoColumn->addWidget(new QLabel(QStringLiteral("我的备注:"), page));
    txtMemo = new MemoBox(page);
    txtMemo->setObjectName(QStringLiteral("txtMemo"));
    memoColumn->addWidget(txtMemo, 1);
    bottom->addLayout(memoColumn, 1);
    column->addLayout(bottom, 2);

    connect(cmdOrderView, &QPushButton::clicked, this, &StampItemTab::openOrder);
    tabMain->addTab(page, kTradesCaption);
}

void StampItemTab::setOrderViewer(OrderViewer viewer) {
    orderViewer() = std::move(viewer);
}

void StampItemTab::openLookup(const QString& table) {
    static const QString ctx = QStringLiteral("StampItemTab.openLookup()");
    try {
        if (table == QLatin1String("tStampClass")) {
            frmClass dialog(window());
            dialog.setActionType(table, gxStampClass, frmClass::ModePick, nullptr, nullptr, this);
            dialog.exec();
            return;
        }
        QLineEdit* box = table == QLatin1String("tTypeClass")   ? txtStampType
                         : table == QLatin1String("tUnitClass") ? txtUnit
                                                                : txtValueMoney;
        // A pick writes the box's text and tag and leaves the code kept at load, so the record
        // counts as changed.
        frmBaseInfo dialog(window());
        dialog.setTableName(table, !m_readOnly, box);
        dialog.exec();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

// --- Set-up ------------------------------------------------------------------------------------

void StampItemTab::Init(bool readOnly) {
    lblStampCode->setText(modCommon::addColon(gLang().STAMP_CODE));
    lblStampName->setText(modCommon::addColon(gLang().NAME));
    setItemReadOnly(readOnly);
    cmdOrderView->setEnabled(false);

    initThemeColumns();
    initThemeArray();
    modTrueDBGrid::setColumns(tdgHistory, *gxListColsStampHistory);
    modTrueDBGrid::setColumns(tdgQuotation, *gxListColsStampQuotation);

    {
        const QSignalBlocker block(cboChartType);
        cboChartType->clear();
        cboChartType->addItems({QStringLiteral("条状图"), QStringLiteral("线形图")});
        cboChartType->setCurrentIndex(0);
    }
    chart2DQuotation->setChartType(PriceChart::kBar);
    chart2DQuotation->clearPoints();

    modTrueDBGrid::setColumns(tdgStat, *gxListColsStampItemStat);
    tdgStat->setArray(stampItem::emptyStatArray());
    fitStatHeight();
}

// The statistics always have three rows: the grid is made just high enough for them.
void StampItemTab::fitStatHeight() {
    tdgStat->setFixedHeight(tdgStat->horizontalHeader()->sizeHint().height() +
                            3 * tdgStat->verticalHeader()->defaultSectionSize() + 2 * tdgStat->frameWidth() +
                            2);
}

void StampItemTab::initThemeColumns() {
    std::vector<GridColumn> columns;
    columns.push_back(themeColumn("tick", QString(), 2, GridColumn::Format::CheckBox, true, 350, false));
    columns.push_back(
        themeColumn("theme_id", QStringLiteral("id"), 0, GridColumn::Format::None, false, 600, false));
    columns.push_back(
        themeColumn("theme_name", QStringLiteral("题材/专题"), 0, GridColumn::Format::None, true, 600, true));
    tdgTheme->setGridColumns(std::move(columns));
}

// Themes are read once: themes added later appear when the host window opens again.
void StampItemTab::initThemeArray() {
    m_xTheme = stampItem::makeThemeArray(*gxTheme);
    m_xThemeOri = std::make_shared<XArray>();
    modXArrayDB::copyXArray(*m_xTheme, *m_xThemeOri);
    tdgTheme->setArray(m_xTheme);
}

void StampItemTab::SetStyle() {
    static const QString ctx = QStringLiteral("StampItemTab.SetStyle()");
    try {
        const clsAppStyle& s = gAppStyle();
        modCommon::setTabStyle(tabMain);

        modCommon::setGridStyle(tdgTheme, 5);
        tdgTheme->setAlternatingRowColors(false);
        const QColor hasYes = modCommon::toQColor(s.TdgStampHasYesBackColor);
        const QColor hasNo = modCommon::toQColor(s.TdgStampHasNoBackColor);
        if (hasNo.isValid()) {
            QPalette pal = tdgTheme->palette();
            pal.setColor(QPalette::Base, hasNo);
            tdgTheme->setPalette(pal);
        }
        tdgTheme->setRowStyler([this, hasYes, hasNo](int row, CellStyle& style) {
            if (!m_xTheme || row >= m_xTheme->rowCount()) return false;
            style.background = m_xTheme->valueOr(row, 0).toInt() != 0 ? hasYes : hasNo;
            return true;
        });

        modCommon::setTradesLook(tdgHistory, [this](int row) {
            return tdgHistory->cellValue(row, QStringLiteral("order_class_code")).toLongLong() ==
                   kPurchaseOrderClass;
        });

        modCommon::setGridStyle(tdgQuotation);
        modCommon::setGridStyle(tdgStat);
        modCommon::setSummaryGridLook(tdgStat);
        fitStatHeight();
        setBackColorNeed(s.NeedBackColor);
        setBackColorOptional(s.OptionalBackColor);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

// --- Read-only switch and colours ---------------------------------------------------------------

void StampItemTab::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    applyReadOnlyLook();
}

void StampItemTab::applyReadOnlyLook() {
    if (!txtStampName) return;
    const QColor need = modCommon::toQColor(m_backColorNeed);
    const QColor optional = modCommon::toQColor(m_backColorOptional);
    const QColor locked = modCommon::toQColor(m_backColorReadOnly);
    QWidget* required[] = {txtStampName, txtStampCode, txtPriceOri, txtPriceMarketNew, txtPriceMarketCancel};
    QWidget* lookups[] = {txtClass, txtUnit, txtStampType, txtValueMoney};
    QWidget* optionals[] = {txtPublishDate, txtDescription, txtMemo};
    for (QWidget* w : required)
        modCommon::setReadOnly(w, m_readOnly, m_readOnly ? locked : need);
    for (QWidget* w : lookups)
        modCommon::setReadOnly(w, true, m_readOnly ? locked : need);
    for (QWidget* w : optionals)
        modCommon::setReadOnly(w, m_readOnly, m_readOnly ? locked : optional);
    tdgTheme->setEditable(!m_readOnly);
    chkHasScattered->setEnabled(!m_readOnly);
}

int StampItemTab::CurrTab() const {
    return tabMain->currentIndex();
}

void StampItemTab::setCurrTab(int tab) {
    tabMain->setCurrentIndex(tab);
}

// --- Record properties -------------------------------------------------------------------------

QString StampItemTab::StampCode() const {
    return txtStampCode->text();
}

void StampItemTab::setStampCode(const QString& code) {
    modCommon::setTagText(txtStampCode, code);
}

QString StampItemTab::StampName() const {
    return txtStampName->text();
}

void StampItemTab::setStampName(const QString& name) {
    modCommon::setTagText(txtStampName, name);
}

QString StampItemTab::classCode() const {
    return modCommon::tagOf(txtClass);
}

void StampItemTab::setClassCode(const QString& code, bool isSetOriValue) {
    if (isSetOriValue)
        m_form.load(QStringLiteral("class"), code);
    else
        m_form.pick(QStringLiteral("class"), code);
}

QString StampItemTab::ClassName() const {
    return txtClass->text();
}

QString StampItemTab::TypeCode() const {
    return modCommon::tagOf(txtStampType);
}

void StampItemTab::setTypeCode(const QString& code) {
    m_form.load(QStringLiteral("type"), code);
}

QString StampItemTab::UnitCode() const {
    return modCommon::tagOf(txtUnit);
}

void StampItemTab::setUnitCode(const QString& code) {
    m_form.load(QStringLiteral("unit"), code);
}

QString StampItemTab::UnitName() const {
    return txtUnit->text();
}

QString StampItemTab::ValueMoneyCode() const {
    return modCommon::tagOf(txtValueMoney);
}

void StampItemTab::setValueMoneyCode(const QString& code) {
    m_form.load(QStringLiteral("money"), code);
}

QString StampItemTab::PublishDate() const {
    return dateBox::read(txtPublishDate);
}

void StampItemTab::setPublishDate(const QString& date) {
    modCommon::setTagText(txtPublishDate, date);
}

void StampItemTab::normalizePublishDate() {
    dateBox::normalize(txtPublishDate);
}

QString StampItemTab::Description() const {
    return txtDescription->toPlainText();
}

void StampItemTab::setDescription(const QString& text) {
    modCommon::setTagText(txtDescription, text);
}

QString StampItemTab::Memo() const {
    return txtMemo->toPlainText();
}

void StampItemTab::setMemo(const QString& text) {
    modCommon::setTagText(txtMemo, text);
}

qint16 StampItemTab::HasScattered() const {
    return chkHasScattered->isChecked() ? 1 : 0;
}

void StampItemTab::setHasScattered(int value) {
    const bool ticked = value != 0;
    chkHasScattered->setChecked(ticked);
    chkHasScattered->setProperty("tag", ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

QString StampItemTab::PictureFileName() const {
    return imgSmall->FileName();
}

double StampItemTab::PriceOri() const {
    return txtPriceOri->value();
}

void StampItemTab::setPriceOri(double value) {
    modCommon::setTagValue(txtPriceOri, value);
}

double StampItemTab::PriceMarketNew() const {
    return txtPriceMarketNew->value();
}

void StampItemTab::setPriceMarketNew(double value) {
    modCommon::setTagValue(txtPriceMarketNew, value);
}

double StampItemTab::PriceMarketCancel() const {
    return txtPriceMarketCancel->value();
}

void StampItemTab::setPriceMarketCancel(double value) {
    modCommon::setTagValue(txtPriceMarketCancel, value);
}

void StampItemTab::setPriceMarketSum(double value) {
    m_priceMarketSum = value;
    modCommon::setTagValue(txtPriceMarketSum, value);
}

// --- Loading -----------------------------------------------------------------------------------

void StampItemTab::focusFirstField() {
    tabMain->setCurrentIndex(0);
    txtStampName->setFocus();
}

void StampItemTab::setItem(const QString& id) {
    static const QString ctx = QStringLiteral("StampItemTab.setItem()");
    try {
        if (id.trimmed().isEmpty()) {
            clearItem();
            reloadTabs(QString());
            return;
        }
        const std::optional<stampItem::StampRecord> found = stampItem::loadStamp(id, gCurrQuotationId);
        if (!found) {
            // Nothing of the stamp shown before may stay beside tabs that belong to this id.
            clearItem();
            IDCurr.clear();
            reloadTabs(QString());
            return;
        }
        const stampItem::StampRecord& s = *found;
        setClassCode(s.classCode, true);
        IDCurr = s.stampId;
        setStampCode(s.stampCode);
        setStampName(s.stampName);
        setPublishDate(s.publishDate);
        setUnitCode(s.unitCode);
        setTypeCode(s.typeCode);
        setValueMoneyCode(s.valueMoneyCode);
        setDescription(s.remark);
        setHasScattered(s.hasScattered);
        setMemo(s.memo);
        setPriceOri(s.priceOri);
        CountNewInit = s.countNewInit;
        CountCancelInit = s.countCancelInit;
        CountNew = s.countNew;
        CountCancel = s.countCancel;
        setPriceMarketNew(s.priceMarketNew);
        setPriceMarketCancel(s.priceMarketCancel);
        setPriceMarketSum(s.priceMarketSum);
        if (s.hasPicture()) {
            m_picData = s.pic;
            // A name of the program's own making: the stored extension is only a format hint.
            setImage(QStringLiteral("init"), QStringLiteral("pic.") + s.picExt);
        } else {
            setImage(QStringLiteral("no"), QString());
        }
        emit PictureChange(HasPicture() ? QStringLiteral("edit_has") : QStringLiteral("edit_no"));
        reloadTabs(IDCurr);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void StampItemTab::clearItem() {
    QWidget* texts[] = {txtStampName, txtStampCode, txtPublishDate, txtDescription, txtMemo};
    for (QWidget* w : texts)
        modCommon::setTagText(w, QString());
    QDoubleSpinBox* numbers[] = {txtPriceOri, txtPriceMarketNew, txtPriceMarketCancel, txtPriceMarketSum};
    for (QDoubleSpinBox* w : numbers)
        modCommon::setTagValue(w, 0.0);
    if (m_readOnly) {
        // A pane that only shows stamps shows nothing of the last one once it holds none.
        setClassCode(QString(), true);
        setTypeCode(QString());
        setUnitCode(QString());
        setValueMoneyCode(QString());
        setHasScattered(0);
    } else if (TypeCode().isEmpty()) {
        // A new stamp starts with the first type, unit and currency of their lists; its class is
        // the one the dialog set before clearing.
        setTypeCode(firstCode(*gxTypeClass));
        setUnitCode(firstCode(*gxUnitClass));
        setValueMoneyCode(firstCode(*gxMoneyClass));
    }
    setImage(QStringLiteral("no"), QString());
}

void StampItemTab::reloadTabs(const QString& stampId) {
    getStampTheme(stampId);
    modXArrayDB::copyXArray(*m_xTheme, *m_xThemeOri);
    GetStampHistory(stampId);
    GetStampQuotation(stampId);
    GetStampStat(stampId);
}

void StampItemTab::getStampTheme(const QString& stampId) {
    stampItem::tickThemes(*m_xTheme, stampItem::stampThemeIds(stampId));
    tdgTheme->refresh();
}

void StampItemTab::GetStampHistory(const QString& stampId) {
    static const QString ctx = QStringLiteral("StampItemTab.GetStampHistory()");
    try {
        m_history = stampItem::queryHistory(*gxListColsStampHistory, stampId);
        tdgHistory->setRecordset(m_history);
        const int n = m_history->rowCount();
        const int tab = tabMain->indexOf(tdgHistory->parentWidget());
        if (stampId.trimmed().isEmpty()) {
            cmdOrderView->setEnabled(false);
            modCommon::setTabCaption(tabMain, tab, kTradesCaption);
        } else {
            cmdOrderView->setEnabled(n > 0);
            modCommon::setTabCaption(
                tabMain, tab, kTradesCaption + QLatin1Char('(') + QString::number(n) + QLatin1Char(')'));
        }
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void StampItemTab::GetStampQuotation(const QString& stampId) {
    static const QString ctx = QStringLiteral("StampItemTab.GetStampQuotation()");
    try {
        m_quotations = stampItem::queryQuotations(*gxListColsStampQuotation, stampId);
        const int n = m_quotations->rowCount();
        const int tab = tabMain->indexOf(tdgQuotation->parentWidget());
        const QString caption = gLang().STAMP_QUOTATION_HISTORY;
        modCommon::setTabCaption(tabMain, tab,
                                 stampId.trimmed().isEmpty()
                                     ? caption
                                     : caption + QLatin1Char('(') + QString::number(n) + QLatin1Char(')'));
        // The chart is built once per stamp: emptying it first would build it twice.
        const stampItem::ChartPoints points = stampItem::chartPoints(*m_quotations);
        tdgQuotation->setRecordset(m_quotations);
        chart2DQuotation->setPoints(points.labels, points.mint, points.used);
    } catch (const std::exception& e) {
        chart2DQuotation->clearPoints();
        modCommon::reportError(ctx, e);
    }
}

void StampItemTab::GetStampStat(const QString& stampId) {
    static const QString ctx = QStringLiteral("StampItemTab.GetStampStat()");
    try {
        if (stampId.trimmed().isEmpty()) {
            tdgStat->setArray(stampItem::emptyStatArray());
            return;
        }
        stampItem::Holdings h;
        h.countNewInit = CountNewInit;
        h.countCancelInit = CountCancelInit;
        h.countNew = CountNew;
        h.countCancel = CountCancel;
        h.priceMarketNew = PriceMarketNew();
        h.priceMarketCancel = PriceMarketCancel();
        h.priceMarketSum = PriceMarketSum();
        tdgStat->setArray(stampItem::makeStatArray(h));
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void StampItemTab::RefreshHistoryColumnHeader() {
    modTrueDBGrid::setColumns(tdgHistory, *gxListColsStampHistory);
}

void StampItemTab::RefreshQuotationColumnHeader() {
    modTrueDBGrid::setColumns(tdgQuotation, *gxListColsStampQuotation);
}

void StampItemTab::openOrder() {
    const QVariant orderClass = tdgHistory->currentValue(QStringLiteral("order_class_code"));
    const QString orderNo = tdgHistory->currentValue(QStringLiteral("order_no")).toString();
    if (!orderClass.isValid() || orderNo.isEmpty() || !orderViewer()) return;
    orderViewer()(window(), qint32(orderClass.toLongLong()), orderNo);
}

// --- Pictures ----------------------------------------------------------------------------------

void StampItemTab::setImage(const QString& actionType, const QString& fileName) {
    static const QString ctx = QStringLiteral("StampItemTab.setImage()");
    try {
        if (actionType == QLatin1String("init")) {
            imgSmall->setChanged(false);
            picturePair::showStored(imgSmall, imgBig, m_picData, fileName, ctx);
            m_picExt = imgSmall->hasPicture() ? picturePair::storedPictureExtension(fileName) : QString();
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
        modCommon::reportError(ctx, e);
    }
}

void StampItemTab::updatePictureCaptions() {
    QString caption;
    if (!m_readOnly)
        caption = kEditCaption;
    else if (HasPicture())
        caption = StampCode() + QLatin1Char(' ') + StampName();
    else
        caption = kNoPicture;
    for (TelvonPictureBox* box : {imgSmall, imgBig}) {
        box->setCaption(caption);
        box->setToolTipText(caption);
    }
}

// --- Events ------------------------------------------------------------------------------------

bool StampItemTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPublishDate && event->type() == QEvent::FocusOut && !m_readOnly) normalizePublishDate();
    if (event->type() == QEvent::Resize) {
        // Keep each lookup box's side button at its right end.
        for (int i = 0; i < 4; ++i) {
            QToolButton* button = m_lookupButtons[i];
            if (button && button->parentWidget() == watched) {
                auto* box = static_cast<QWidget*>(watched);
                button->setGeometry(box->width() - 22, 1, 21, box->height() - 2);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
