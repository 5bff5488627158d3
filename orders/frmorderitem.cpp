#include "orders/frmorderitem.h"

#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/tooltable.h"
#include "app/ui/widgethelpers.h"
#include "contacts/core/contactpick.h"
#include "stamps/frmstampselect.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

// The type-ahead list's rows: the indexes of the matching stamps, so a filter over 100,000 stamps
// builds no row objects.
class StampChoiceModel : public QAbstractTableModel {
public:
    explicit StampChoiceModel(QObject* parent) : QAbstractTableModel(parent) {}
    void setRows(const StampChoices* stamps, std::vector<int> rows) {
        beginResetModel();
        m_stamps = stamps;
        m_rows = std::move(rows);
        endResetModel();
    }
    int stampRow(int row) const { return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : -1; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !m_stamps || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
        const StampRef& s = m_stamps->at(m_rows[size_t(index.row())]);
        switch (index.column()) {
        case 0: return QString::number(s.stampId);
        case 1: return s.stampCode;
        case 2: return s.stampName;
        default: return s.unitName;
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char* captions[] = {"邮品编码", "志号", "邮品", "单位"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(captions[section]);
        return {};
    }

private:
    const StampChoices* m_stamps = nullptr;
    std::vector<int> m_rows;
};

namespace {

const ToolEntry kBarTools[] = {
    {"miItemSave", "保存", "保存凭证并关闭"},
    {"miItemSaveNew", "保存并新建", "保存并新建凭证"},
    {"miItemCancel", "取消", "取消凭证的录入"},
    {"-", nullptr, nullptr},
    {"miWareDelete", "删除明细", "删除明细中的当前邮品"},
    {"miFileExit", "关闭", ""},
    {"-", nullptr, nullptr},
    {"miHelp", "帮助", ""},
};

const QString kCloseQuestion = QStringLiteral("您还未保存此单据,确认保存吗？");

// Grid columns of the lines, in the order the lines grid shows them.
enum LineColumn { cStampId, cStampCode, cStampName, cUnit, cPriceNew, cCountNew, cPriceCancel, cCountCancel,
                  cTotal, cOrderNo, cRemark, kLineColumns };

frmOrderItem::HelpOpener& helpOpener() {
    static frmOrderItem::HelpOpener opener;
    return opener;
}

QString money(double value) {
    return QString::number(value, 'f', 2);
}

double moneyOf(const QLineEdit* box) {
    double v = 0;
    return modCommon::readTypedNumber(box->text(), &v) ? v : 0;
}

// A typed count: empty reads as 0; anything but a whole number gives false.
bool countOf(const QString& text, qint64* count) {
    if (text.trimmed().isEmpty()) {
        *count = 0;
        return true;
    }
    double v = 0;
    if (!modCommon::readTypedNumber(text, &v) || v != std::floor(v) || std::fabs(v) > double(holdings::kCountMax))
        return false;
    *count = qint64(v);
    return true;
}

QLineEdit* makeBox(QWidget* parent, const char* name, const QString& tip = QString()) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty()) box->setToolTip(tip);
    return box;
}

} // namespace

void frmOrderItem::setHelpOpener(HelpOpener opener) {
    helpOpener() = std::move(opener);
}

frmOrderItem::frmOrderItem(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOrderItem"));
    setWindowTitle(QStringLiteral("单据维护"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    buildLayout();
    resize(900, 560);
}

frmOrderItem::~frmOrderItem() = default;

void frmOrderItem::setAppEvents(AppEvents* events) {
    m_events = events;
}

void frmOrderItem::buildLayout() {
    auto* ceMain = new QWidget(this);
    ceMain->setObjectName(QStringLiteral("ceMain"));
    auto* main = new QVBoxLayout(ceMain);
    main->setContentsMargins(6, 6, 6, 6);

    // Header.
    auto* ceTitle = new QWidget(ceMain);
    ceTitle->setObjectName(QStringLiteral("ceTitle"));
    auto* title = new QGridLayout(ceTitle);
    title->setContentsMargins(0, 0, 0, 0);
    txtOrderDate = makeBox(ceTitle, "txtOrderDate");
    txtOrderDate->setInputMask(QStringLiteral("9999-99-99"));
    txtOrderNo = makeBox(ceTitle, "txtOrderNo");
    txtContactId = makeBox(ceTitle, "txtContactId", QStringLiteral("输入联系人编号或名称的全部或部分内容"));
    txtContactName = makeBox(ceTitle, "txtContactName", QStringLiteral("点击右侧按钮选择联系人"));
    cmdContact = new QPushButton(QStringLiteral("..."), ceTitle);
    cmdContact->setObjectName(QStringLiteral("cmdContact"));
    cmdContact->setAutoDefault(false);
    cmdContact->setMaximumWidth(32);
    title->addWidget(new QLabel(QStringLiteral("日期"), ceTitle), 0, 0);
    title->addWidget(txtOrderDate, 0, 1);
    title->addWidget(new QLabel(QStringLiteral("单号"), ceTitle), 0, 2);
    title->addWidget(txtOrderNo, 0, 3);
    title->addWidget(new QLabel(QStringLiteral("联系人"), ceTitle), 0, 4);
    title->addWidget(txtContactId, 0, 5);
    auto* contact = new QHBoxLayout;
    contact->setSpacing(0);
    contact->addWidget(txtContactName, 1);
    contact->addWidget(cmdContact);
    title->addLayout(contact, 0, 6);
    title->setColumnStretch(3, 2);
    title->setColumnStretch(6, 2);

    // Input band of one line.
    ceInput = new QWidget(ceMain);
    ceInput->setObjectName(QStringLiteral("ceInput"));
    auto* input = new QGridLayout(ceInput);
    input->setContentsMargins(0, 4, 0, 4);
    txtWareName = makeBox(ceInput, "txtWareName", QStringLiteral("输入志号或名称的部分内容,将自动弹出下拉框"));
    cmdStamp = new QPushButton(QStringLiteral("..."), ceInput);
    cmdStamp->setObjectName(QStringLiteral("cmdStamp"));
    cmdStamp->setAutoDefault(false);
    cmdStamp->setMaximumWidth(32);
    txtItemRemark = makeBox(ceInput, "txtItemRemark");
    txtWareCode = makeBox(ceInput, "txtWareCode");
    txtUnit = makeBox(ceInput, "txtUnit");
    txtPriceNew = makeBox(ceInput, "txtPriceNew");
    txtCountNew = makeBox(ceInput, "txtCountNew");
    txtPriceCancel = makeBox(ceInput, "txtPriceCancel");
    txtCountCancel = makeBox(ceInput, "txtCountCancel", QStringLiteral("在盖销数量框中按回车键或单击“加入”将此行加入单据明细"));
    cmdWareAdd = new QPushButton(QStringLiteral("加入"), ceInput);
    cmdWareAdd->setObjectName(QStringLiteral("cmdWareAdd"));
    cmdWareAdd->setAutoDefault(false);
    for (QLineEdit* box : {txtPriceNew, txtCountNew, txtPriceCancel, txtCountCancel})
        box->setAlignment(Qt::AlignRight);
    auto* ware = new QHBoxLayout;
    ware->setSpacing(0);
    ware->addWidget(txtWareName, 1);
    ware->addWidget(cmdStamp);
    input->addWidget(new QLabel(QStringLiteral("邮品"), ceInput), 0, 0);
    input->addLayout(ware, 0, 1, 1, 5);
    input->addWidget(new QLabel(QStringLiteral("备注"), ceInput), 0, 6);
    input->addWidget(txtItemRemark, 0, 7, 1, 7);
    const std::pair<const char*, QLineEdit*> row2[] = {{"志号", txtWareCode},       {"单位", txtUnit},
                                                       {"新票单价", txtPriceNew},   {"新票数量", txtCountNew},
                                                       {"盖销单价", txtPriceCancel}, {"盖销数量", txtCountCancel}};
    int col = 0;
    for (const auto& [caption, box] : row2) {
        input->addWidget(new QLabel(QString::fromUtf8(caption), ceInput), 1, col++);
        input->addWidget(box, 1, col++);
    }
    input->addWidget(cmdWareAdd, 1, col);

    // Lines and totals.
    tdgList = new ListGrid(ceMain);
    tdgList->setObjectName(QStringLiteral("tdgList"));
    static const struct {
        const char* field;
        const char* caption;
        int align;
        int width;
        bool locked;
    } columns[kLineColumns] = {
        {"stamp_id", "邮品编码", 0, 900, true},      {"stamp_code", "志号", 0, 900, true},
        {"stamp_name", "邮品", 0, 2000, true},       {"unit_name", "单位", 0, 600, true},
        {"price_new", "新票单价", 1, 1000, false},   {"count_new", "新票数量", 1, 900, false},
        {"price_cancel", "盖销单价", 1, 1000, false}, {"count_cancel", "盖销数量", 1, 900, false},
        {"price_total", "金额小计", 1, 1100, true},  {"order_no", "凭证号", 0, 2300, true},
        {"remark", "备注", 0, 1500, true},
    };
    std::vector<GridColumn> gridColumns;
    for (const auto& c : columns) {
        GridColumn g;
        g.dataField = QString::fromLatin1(c.field);
        g.caption = QString::fromUtf8(c.caption);
        g.alignment = c.align;
        g.widthTwips = c.width;
        g.locked = c.locked;
        gridColumns.push_back(g);
    }
    tdgList->setGridColumns(std::move(gridColumns));
    tdgList->setArray(std::make_shared<XArray>(0, kLineColumns));

    auto* ceList = new QWidget(ceMain);
    ceList->setObjectName(QStringLiteral("ceList"));
    auto* totals = new QHBoxLayout(ceList);
    totals->setContentsMargins(0, 0, 0, 0);
    txtPriceTotal = makeBox(ceList, "txtPriceTotal");
    txtPriceAct = makeBox(ceList, "txtPriceAct");
    txtRemark = makeBox(ceList, "txtRemark");
    txtPriceTotal->setAlignment(Qt::AlignRight);
    txtPriceAct->setAlignment(Qt::AlignRight);
    totals->addWidget(new QLabel(QStringLiteral("合计金额"), ceList));
    totals->addWidget(txtPriceTotal);
    totals->addWidget(new QLabel(QStringLiteral("实付金额"), ceList));
    totals->addWidget(txtPriceAct);
    totals->addWidget(new QLabel(QStringLiteral("备注"), ceList));
    totals->addWidget(txtRemark, 1);

    chkHoldData = new QCheckBox(QStringLiteral("新建时沿用当前数据"), ceMain);
    chkHoldData->setObjectName(QStringLiteral("chkHoldData"));

    main->addWidget(ceTitle);
    main->addWidget(ceInput);
    main->addWidget(tdgList, 1);
    main->addWidget(ceList);
    main->addWidget(chkHoldData);

    // The type-ahead list floats over the window under the stamp box.
    tdgStamp = new QTableView(this);
    tdgStamp->setObjectName(QStringLiteral("tdgStamp"));
    m_stampModel = new StampChoiceModel(tdgStamp);
    tdgStamp->setModel(m_stampModel);
    modCommon::setGridStyle(tdgStamp);
    tdgStamp->setSelectionBehavior(QAbstractItemView::SelectRows);
    tdgStamp->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows of one fixed height, so a list of 100,000 matches costs the view nothing per row.
    tdgStamp->verticalHeader()->hide();
    tdgStamp->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tdgStamp->verticalHeader()->setDefaultSectionSize(tdgStamp->fontMetrics().height() + 6);
    tdgStamp->horizontalHeader()->setStretchLastSection(true);
    tdgStamp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tdgStamp->setColumnWidth(0, 70);
    tdgStamp->setColumnWidth(1, 70);
    tdgStamp->setColumnWidth(2, 130);
    tdgStamp->resize(twips::toPixels(5000), twips::toPixels(2500));
    tdgStamp->hide();
    tdgStamp->installEventFilter(this);
    connect(tdgStamp, &QTableView::doubleClicked, this, [this] { selectStamp(true); });

    m_abMain = new ActionBar(this);
    m_abMain->addToolBar(QStringLiteral("barMain"));
    addToolTable(m_abMain, QStringLiteral("barMain"), kBarTools);
    m_abMain->installInto(this, ceMain);
    connect(m_abMain, &ActionBar::toolClick, this, &frmOrderItem::abMain_ToolClick);

    // Typing.
    connect(txtWareName, &QLineEdit::textEdited, this, [this] {
        // The stamp is the one chosen; typing over its name forgets it.
        m_chosenStampId = 0;
        txtWareCode->clear();
        txtUnit->clear();
        filterStampList();
    });
    txtWareName->installEventFilter(this);
    txtContactId->installEventFilter(this);
    txtCountCancel->installEventFilter(this);
    for (QLineEdit* box : {txtItemRemark, txtPriceNew, txtCountNew, txtPriceCancel})
        box->installEventFilter(this);
    connect(cmdContact, &QPushButton::clicked, this, &frmOrderItem::pickContact);
    connect(cmdStamp, &QPushButton::clicked, this, &frmOrderItem::pickStamp);
    connect(cmdWareAdd, &QPushButton::clicked, this, &frmOrderItem::WareAdd);
    // A masked box announces no end of editing while its mask is unfilled, so leaving it is
    // watched instead.
    txtOrderDate->installEventFilter(this);
    connect(txtPriceNew, &QLineEdit::editingFinished, this, [this] { applyCountDefault(txtPriceNew, txtCountNew); });
    connect(txtPriceCancel, &QLineEdit::editingFinished, this,
            [this] { applyCountDefault(txtPriceCancel, txtCountCancel); });
    connect(txtPriceAct, &QLineEdit::textEdited, this, [this](const QString& text) {
        double v = 0;
        if (modCommon::readTypedNumber(text, &v)) m_order.setPriceAct(v);
    });
    connect(tdgList, &ListGrid::cellEdited, this, &frmOrderItem::lineEdited);
}

// --- Opening --------------------------------------------------------------------------------------

std::optional<QString> frmOrderItem::showOrder(QWidget* parent, qint32 orderClass, ActionMode mode,
                                               const QString& orderNo, AppEvents* events) {
    try {
        frmOrderItem w(parent);
        w.setAppEvents(events);
        if (!w.Init(orderClass, mode, orderNo)) return std::nullopt;
        w.exec();
        return w.lastSaved();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmOrderItem.Init()"), e);
        return std::nullopt;
    }
}

bool frmOrderItem::Init(qint32 orderClass, ActionMode mode, const QString& orderNo) {
    const QString className = modOrder::getOrderClassName(orderClass);
    if (className.isEmpty()) {
        modCommon::msgWarning(QStringLiteral("未知的单据类别(%1)!").arg(orderClass));
        return false;
    }
    m_order = OrderItemData(orderClass);
    db::Connection& conn = modCommonDB::gConn();
    switch (mode) {
    case ActionMode::New:
    case ActionMode::NewCopy: {
        setWindowTitle(className + QStringLiteral(" - 新单据"));
        chkHoldData->setChecked(mode == ActionMode::NewCopy);
        chkHoldData->setEnabled(true);
        setReadOnly(false);
        loadStampChoices();
        const OrderCheck started = mode == ActionMode::NewCopy
                                       ? m_order.startCopy(conn, orderNo)
                                       : m_order.startNew(conn, modCommon::formatDate(QDate::currentDate(), QStringLiteral("-")));
        m_mode = ActionMode::New;
        // Without its source a copy has nothing to start from: the window does not open.
        if (!started.ok && mode == ActionMode::NewCopy && !started.dbFailure &&
            started.message == QStringLiteral("找不到单据!")) {
            modCommon::msgWarning(started.message);
            return false;
        }
        // Without a number the window still opens, so the user can pick another date.
        if (!started.ok) {
            if (started.dbFailure) modCommon::showSysError(started.message);
            else modCommon::msgWarning(started.message);
        }
        break;
    }
    case ActionMode::Modify:
    case ActionMode::View:
        if (!m_order.load(conn, orderNo)) {
            modCommon::msgWarning(QStringLiteral("找不到单据!"));
            return false;
        }
        m_mode = mode;
        chkHoldData->setEnabled(false);
        if (mode == ActionMode::Modify) {
            setWindowTitle(className + QStringLiteral(" - 修改单据"));
            m_abMain->setToolEnabled(QStringLiteral("miItemSaveNew"), false);
            setReadOnly(false);
            loadStampChoices();
        } else {
            setWindowTitle(className + QStringLiteral(" - 单据浏览"));
            for (const char* key : {"miItemSave", "miItemSaveNew", "miWareDelete", "miItemCancel"})
                m_abMain->setToolEnabled(QString::fromLatin1(key), false);
            setReadOnly(true);
        }
        break;
    default:
        return false;
    }
    showHeader();
    showLines();
    clearBand();
    return true;
}

namespace {
// Stamps read per step while the window is open: a step of a large catalogue takes a few
// milliseconds, so typing and painting go on between steps.
constexpr int kStampStep = 10000;
} // namespace

void frmOrderItem::loadStampChoices() {
    m_stampModel->setRows(&m_stamps, {});
    m_stamps.restart();
    m_stampReadFailed = false;
    // The first step reads the units and the stamps without a code; a data file that cannot be
    // read fails here, as the window opens.
    m_stamps.readMore(modCommonDB::gConn(), kStampStep);
    if (!m_stampStepQueued) {
        m_stampStepQueued = true;
        QTimer::singleShot(0, this, &frmOrderItem::readStampChoicesStep);
    }
}

void frmOrderItem::readStampChoicesStep() {
    m_stampStepQueued = false;
    if (readStampChoices(kStampStep)) {
        m_stampStepQueued = true;
        QTimer::singleShot(0, this, &frmOrderItem::readStampChoicesStep);
    }
}

bool frmOrderItem::readStampChoices(int rows) {
    if (m_stamps.isComplete() || m_stampReadFailed) return false;
    try {
        return m_stamps.readMore(modCommonDB::gConn(), rows);
    } catch (const std::exception& e) {
        m_stampReadFailed = true;
        modCommon::reportError(QStringLiteral("frmOrderItem.loadStampChoices()"), e);
        return false;
    }
}

void frmOrderItem::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    const QColor face = palette().color(QPalette::Button);
    const QColor need = modCommon::toQColor(gAppStyle().NeedBackColor);
    const QColor optional = modCommon::toQColor(gAppStyle().OptionalBackColor);
    for (QLineEdit* box : {txtOrderNo, txtContactName, txtWareCode, txtUnit, txtPriceTotal})
        modCommon::setReadOnly(box, true, face);
    const bool dateLocked = readOnly || m_mode == ActionMode::Modify;
    modCommon::setReadOnly(txtOrderDate, dateLocked, dateLocked ? face : optional);
    for (QLineEdit* box : {txtContactId, txtRemark, txtItemRemark})
        modCommon::setReadOnly(box, readOnly, readOnly ? face : optional);
    for (QLineEdit* box : {txtWareName, txtPriceNew, txtCountNew, txtPriceCancel, txtCountCancel, txtPriceAct})
        modCommon::setReadOnly(box, readOnly, readOnly ? face : need);
    cmdContact->setEnabled(!readOnly);
    ceInput->setVisible(!readOnly);
    chkHoldData->setEnabled(!readOnly && m_mode != ActionMode::Modify);
    if (readOnly) {
        modCommon::setGridStyle(tdgList);
        tdgList->setEditable(false);
    } else {
        modCommon::setEditGridStyle(tdgList);
        tdgList->setEditable(true);
    }
}

// --- Showing --------------------------------------------------------------------------------------

void frmOrderItem::showHeader() {
    modCommon::setTagText(txtOrderDate, m_order.orderDate());
    modCommon::setTagText(txtOrderNo, m_order.orderNo());
    modCommon::setTagText(txtContactId, m_order.contactId() > 0 ? QString::number(m_order.contactId()) : QString());
    txtContactName->setText(m_order.contactName());
    modCommon::setTagText(txtRemark, m_order.remark());
    showTotals();
}

void frmOrderItem::showTotals() {
    txtPriceTotal->setText(money(m_order.priceTotal()));
    if (!txtPriceAct->hasFocus() || !m_order.isActTyped()) txtPriceAct->setText(money(m_order.priceAct()));
}

void frmOrderItem::showLines() {
    const QList<OrderLine>& lines = m_order.lines();
    auto rows = std::make_shared<XArray>(int(lines.size()), int(kLineColumns));
    for (int r = 0; r < lines.size(); ++r) {
        const OrderLine& l = lines[r];
        rows->setValue(r, cStampId, QString::number(l.stampId));
        rows->setValue(r, cStampCode, l.stampCode);
        rows->setValue(r, cStampName, l.stampName);
        rows->setValue(r, cUnit, l.unitName);
        rows->setValue(r, cPriceNew, money(l.priceNew));
        rows->setValue(r, cCountNew, QString::number(l.countNew));
        rows->setValue(r, cPriceCancel, money(l.priceCancel));
        rows->setValue(r, cCountCancel, QString::number(l.countCancel));
        rows->setValue(r, cTotal, money(l.total()));
        rows->setValue(r, cOrderNo, l.id > 0 ? m_order.orderNo() : QString());
        rows->setValue(r, cRemark, l.remark);
    }
    const int current = tdgList->currentRow();
    const XArrayPtr shown = tdgList->array();
    if (shown && shown->rowCount() == rows->rowCount() && shown->columnCount() == rows->columnCount()) {
        // The same lines changed values (a cell typed into): the grid's rows are updated in place,
        // so the editor being committed still belongs to the grid.
        for (int r = 0; r < rows->rowCount(); ++r)
            for (int c = 0; c < int(kLineColumns); ++c)
                shown->setValue(r, c, rows->value(r, c));
        tdgList->viewport()->update();
    } else {
        tdgList->setArray(rows);
        if (!lines.isEmpty()) tdgList->setCurrentRow(qBound(0, current, int(lines.size()) - 1));
    }
    m_abMain->setToolEnabled(QStringLiteral("miWareDelete"), !m_readOnly && !lines.isEmpty());
    showTotals();
}

void frmOrderItem::lineEdited(int row, int column, const QVariant& value) {
    if (row < 0 || row >= m_order.lines().size()) return;
    const OrderLine& l = m_order.lines()[row];
    qint64 countNew = l.countNew, countCancel = l.countCancel;
    double priceNew = l.priceNew, priceCancel = l.priceCancel;
    const QString text = value.toString();
    bool ok = true;
    switch (column) {
    case cPriceNew: ok = modCommon::readTypedNumber(text, &priceNew); break;
    case cPriceCancel: ok = modCommon::readTypedNumber(text, &priceCancel); break;
    case cCountNew: ok = countOf(text, &countNew); break;
    case cCountCancel: ok = countOf(text, &countCancel); break;
    default: return;
    }
    if (!ok || !m_order.setLineValues(row, countNew, priceNew, countCancel, priceCancel)) {
        m_lineRefused = true;
        modCommon::msgWarning(column == cCountNew || column == cCountCancel ? QStringLiteral("请输入不小于零的整数!")
                                                                            : QStringLiteral("请输入不小于零的数字!"));
    }
    showLines();
}

// --- Header ---------------------------------------------------------------------------------------

bool frmOrderItem::dateEdited() {
    if (m_readOnly || txtOrderDate->isReadOnly() || m_checkingDate) return true;
    const QScopedValueRollback<bool> checking(m_checkingDate, true);
    QString code;
    try {
        code = modCommon::normalizeDateCode(modCommon::dateToCode(txtOrderDate->text()));
    } catch (const std::exception&) {
        code.clear();
    }
    const QString date = code.size() == 8 ? modCommon::codeToDate(code) : QString();
    if (date == m_order.orderDate() && !m_order.orderNo().isEmpty()) {
        txtOrderDate->setText(date);
        return true;
    }
    if (date.isEmpty()) {
        modCommon::msgWarning(QStringLiteral("请输入完整日期!"));
        txtOrderDate->setFocus();
        return false;
    }
    const OrderCheck moved = m_order.changeDate(modCommonDB::gConn(), date);
    if (!moved.ok) {
        if (moved.dbFailure) modCommon::showSysError(moved.message);
        else modCommon::msgWarning(moved.message);
        txtOrderDate->setText(m_order.orderDate());
        txtOrderDate->setFocus();
        return false;
    }
    modCommon::setTagText(txtOrderDate, m_order.orderDate());
    modCommon::setTagText(txtOrderNo, m_order.orderNo());
    return true;
}

void frmOrderItem::resolveContact() {
    const QString text = txtContactId->text();
    if (text.isEmpty() || text == modCommon::tagOf(txtContactId)) return;
    std::optional<ContactPick> found = modContact::setContactIdAndName(modCommonDB::gConn(), text);
    if (!found) found = ::pickContact(this, text, m_events);
    if (!found) return;
    m_order.setContact(found->contactId, found->contactName);
    modCommon::setTagText(txtContactId, QString::number(found->contactId));
    txtContactName->setText(found->contactName);
    txtWareName->setFocus();
}

void frmOrderItem::pickContact() {
    if (m_readOnly) return;
    const std::optional<ContactPick> found = ::pickContact(this, QString(), m_events);
    if (!found) return;
    m_order.setContact(found->contactId, found->contactName);
    modCommon::setTagText(txtContactId, QString::number(found->contactId));
    txtContactName->setText(found->contactName);
}

bool frmOrderItem::takePendingEdits() {
    // A tool takes no focus: an editor still open in the lines grid has not handed its value over.
    m_lineRefused = false;
    tdgList->commitOpenEditor();
    if (m_lineRefused) return false;
    // A date typed and not yet left; the box holds the order's date once it is taken.
    if (!txtOrderDate->isReadOnly() && txtOrderDate->text() != m_order.orderDate() && !dateEdited()) return false;
    // The actual amount is taken as it is typed; what cannot be read as a number would be lost.
    if (!txtPriceAct->isReadOnly() && !txtPriceAct->text().trimmed().isEmpty()) {
        double act = 0;
        if (!modCommon::readTypedNumber(txtPriceAct->text(), &act)) {
            modCommon::msgWarning(QStringLiteral("请输入数字!"));
            txtPriceAct->setFocus();
            return false;
        }
        if (std::fabs(act - m_order.priceAct()) >= 0.005) m_order.setPriceAct(act);
    }
    return true;
}

bool frmOrderItem::takeHeader(bool quiet) {
    m_order.setRemark(txtRemark->text());
    const QString text = txtContactId->text();
    if (text != modCommon::tagOf(txtContactId)) {
        // The id box was typed over after its contact was found: find it again, or have none.
        std::optional<ContactPick> found;
        if (!text.isEmpty()) found = modContact::setContactIdAndName(modCommonDB::gConn(), text);
        if (found) {
            m_order.setContact(found->contactId, found->contactName);
            modCommon::setTagText(txtContactId, QString::number(found->contactId));
            txtContactName->setText(found->contactName);
        } else {
            m_order.clearContact();
            txtContactName->clear();
            if (!quiet && !text.isEmpty()) {
                modCommon::msgWarning(QStringLiteral("找不到联系人“%1”，请重新输入或选择联系人!").arg(text));
                txtContactId->setFocus();
                return false;
            }
        }
    }
    return true;
}

// --- Lines ----------------------------------------------------------------------------------------

bool frmOrderItem::isStampListVisible() const {
    return tdgStamp->isVisible();
}

int frmOrderItem::stampListRows() const {
    return m_stampModel->rowCount();
}

void frmOrderItem::filterStampList() {
    if (m_busy) return;
    // A key typed before the last step reads the rest first, so the list is never partial; a
    // list that could not be read offers what was read.
    while (readStampChoices(std::numeric_limits<int>::max())) {
    }
    const QString text = txtWareName->text();
    std::vector<int> rows = m_stamps.filter(text);
    const bool any = !rows.empty();
    m_stampModel->setRows(&m_stamps, std::move(rows));
    if (any) tdgStamp->selectRow(0);
    showStampList(any);
}

void frmOrderItem::showStampList(bool show) {
    if (!show) {
        tdgStamp->hide();
        return;
    }
    if (tdgStamp->isVisible()) return;
    const QPoint at = txtWareName->mapTo(this, QPoint(0, txtWareName->height()));
    tdgStamp->move(at);
    tdgStamp->raise();
    tdgStamp->show();
}

void frmOrderItem::selectStamp(bool take) {
    m_busy = true;
    if (take) {
        const int row = m_stampModel->stampRow(tdgStamp->currentIndex().row());
        if (row >= 0) {
            const StampRef& s = m_stamps.at(row);
            m_chosenStampId = s.stampId;
            txtWareCode->setText(s.stampCode);
            txtWareName->setText(s.stampName);
            txtUnit->setText(s.unitName);
            tdgStamp->hide();
            txtItemRemark->setFocus();
        }
    } else {
        m_chosenStampId = 0;
        for (QLineEdit* box : {txtWareCode, txtWareName, txtUnit, txtItemRemark})
            box->clear();
        txtPriceNew->setText(QStringLiteral("0.00"));
        txtPriceCancel->setText(QStringLiteral("0.00"));
        txtCountNew->setText(QStringLiteral("0"));
        txtCountCancel->setText(QStringLiteral("0"));
    }
    m_busy = false;
}

void frmOrderItem::clearBand() {
    selectStamp(false);
    tdgStamp->hide();
}

void frmOrderItem::pickStamp() {
    if (m_readOnly) return;
    m_busy = true;
    const std::optional<StampPick> pick = frmStampSelect::pickStamp(this, m_events);
    m_busy = false;
    // Stamps may have been made or deleted inside the picker.
    try {
        loadStampChoices();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmOrderItem.pickStamp()"), e);
    }
    if (!pick) return;
    m_busy = true;
    m_chosenStampId = pick->stampId.toLongLong();
    txtWareName->setText(pick->stampName);
    txtWareCode->setText(pick->stampCode);
    txtUnit->setText(pick->unitName);
    m_busy = false;
    tdgStamp->hide();
    txtItemRemark->setFocus();
}

void frmOrderItem::applyCountDefault(QLineEdit* price, QLineEdit* count) {
    qint64 n = 0;
    if (moneyOf(price) > 0 && countOf(count->text(), &n) && n == 0) count->setText(QStringLiteral("1"));
}

bool frmOrderItem::hasUnfinishedLine() const {
    return m_chosenStampId > 0 || !txtWareName->text().trimmed().isEmpty();
}

bool frmOrderItem::WareAdd() {
    try {
        db::Connection& conn = modCommonDB::gConn();
        OrderLine line;
        const std::optional<StampRef> stamp = OrderItemData::resolveStamp(conn, m_chosenStampId, txtWareName->text());
        if (stamp) {
            line.stampId = stamp->stampId;
            line.stampCode = stamp->stampCode;
            line.stampName = stamp->stampName;
            line.unitName = stamp->unitName;
        }
        double priceNew = 0, priceCancel = 0;
        const bool pricesOk = (txtPriceNew->text().trimmed().isEmpty() || modCommon::readTypedNumber(txtPriceNew->text(), &priceNew))
                              && (txtPriceCancel->text().trimmed().isEmpty()
                                  || modCommon::readTypedNumber(txtPriceCancel->text(), &priceCancel));
        qint64 countNew = 0, countCancel = 0;
        const bool countsOk = countOf(txtCountNew->text(), &countNew) && countOf(txtCountCancel->text(), &countCancel);
        line.priceNew = priceNew;
        line.priceCancel = priceCancel;
        line.countNew = countNew;
        line.countCancel = countCancel;
        line.remark = txtItemRemark->text();
        OrderCheck check = OrderItemData::checkLine(conn, line);
        if (check.ok && !pricesOk) check = OrderCheck::failed(QStringLiteral("请输入数字!"), OrderField::PriceNew);
        if (check.ok && !countsOk) check = OrderCheck::failed(QStringLiteral("请输入整数!"), OrderField::CountNew);
        if (!check.ok) {
            if (check.dbFailure) modCommon::showSysError(check.message);
            else modCommon::msgWarning(check.message);
            focusField(check.field);
            return false;
        }
        m_order.addLine(line);
        showLines();
        tdgList->setCurrentRow(int(m_order.lines().size()) - 1);
        clearBand();
        txtWareName->setFocus();
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmOrderItem.WareAdd()"), e);
        return false;
    }
}

void frmOrderItem::WareDelete() {
    if (m_readOnly) return;
    const int row = tdgList->currentRow();
    if (row < 0 || row >= m_order.lines().size()) {
        modCommon::msgWarning(QStringLiteral("请选择一个明细!"));
        return;
    }
    const QString question = QStringLiteral("确认删除明细中的\"") + m_order.lines()[row].stampName + QStringLiteral("\"吗?");
    if (Msg::question(question, Msg::Buttons::OkCancel) != Msg::Answer::Ok) return;
    m_order.removeLine(row);
    showLines();
    if (!m_order.lines().isEmpty()) tdgList->setCurrentRow(0);
}

void frmOrderItem::focusField(OrderField field) {
    QWidget* target = nullptr;
    switch (field) {
    case OrderField::Date: target = txtOrderDate; break;
    case OrderField::OrderNo: target = txtOrderNo; break;
    case OrderField::Contact: target = txtContactId; break;
    case OrderField::StampName: target = txtWareName; break;
    case OrderField::PriceNew: target = txtPriceNew; break;
    case OrderField::CountNew: target = txtCountNew; break;
    case OrderField::PriceCancel: target = txtPriceCancel; break;
    case OrderField::CountCancel: target = txtCountCancel; break;
    default: break;
    }
    if (target && target->isVisible()) target->setFocus();
}

// --- Keys -----------------------------------------------------------------------------------------

bool frmOrderItem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == txtWareName && tdgStamp->isVisible()) {
            const int rows = m_stampModel->rowCount();
            const int row = tdgStamp->currentIndex().row();
            switch (key->key()) {
            case Qt::Key_Up:
                if (row > 0) tdgStamp->selectRow(row - 1);
                return true;
            case Qt::Key_Down:
                if (row + 1 < rows) tdgStamp->selectRow(row + 1);
                return true;
            case Qt::Key_PageDown:
                tdgStamp->selectRow(qMin(rows - 1, row + 10));
                return true;
            case Qt::Key_PageUp:
                tdgStamp->selectRow(qMax(0, row - 10));
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                selectStamp(true);
                return true;
            case Qt::Key_Escape:
                showStampList(false);
                return true;
            default:
                break;
            }
        }
        if (watched == tdgStamp) {
            if (enter) {
                selectStamp(true);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                showStampList(false);
                txtWareName->setFocus();
                return true;
            }
        }
        if (enter && watched == txtOrderDate) {
            dateEdited();
            return true;
        }
        if (enter && watched == txtContactId) {
            resolveContact();
            return true;
        }
        if (enter && watched == txtCountCancel) {
            WareAdd();
            return true;
        }
        // Enter moves on through the band, as the band's boxes are filled left to right, over
        // the boxes that only show the chosen stamp's code and unit.
        if (enter && (watched == txtWareName || watched == txtItemRemark || watched == txtPriceNew
                      || watched == txtCountNew || watched == txtPriceCancel)) {
            for (int step = 0; step < 8; ++step) {
                focusNextChild();
                const auto* box = qobject_cast<QLineEdit*>(focusWidget());
                if (!box || !box->isReadOnly()) break;
            }
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == txtOrderDate) {
        // Focus going to the warning box or another window is not leaving the box.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) dateEdited();
    } else if (event->type() == QEvent::FocusOut && watched == txtWareName) {
        if (!tdgStamp->hasFocus()) showStampList(false);
    } else if (event->type() == QEvent::FocusOut && watched == tdgStamp) {
        if (!txtWareName->hasFocus()) showStampList(false);
    }
    return QDialog::eventFilter(watched, event);
}

// --- Tools and saving -----------------------------------------------------------------------------

void frmOrderItem::abMain_ToolClick(const QString& key) {
    try {
        if (key == QLatin1String("miItemSave")) {
            ItemSave();
        } else if (key == QLatin1String("miItemSaveNew")) {
            ItemSaveNew();
        } else if (key == QLatin1String("miItemCancel")) {
            if (m_mode != ActionMode::Modify && m_mode != ActionMode::View) m_order.dropPlaceholder(modCommonDB::gConn());
            closeWindow();
        } else if (key == QLatin1String("miWareDelete")) {
            WareDelete();
        } else if (key == QLatin1String("miFileExit")) {
            close();
        } else if (key == QLatin1String("miHelp")) {
            if (helpOpener()) helpOpener()(this, helpTopic());
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmOrderItem.abMain_ToolClick()"), e);
    }
}

bool frmOrderItem::ItemSave() {
    if (m_readOnly) return false;
    if (hasUnfinishedLine()) {
        switch (Msg::question(QStringLiteral("输入区中还有未加入单据的明细，是否加入？"), Msg::Buttons::YesNoCancel)) {
        case Msg::Answer::Yes:
            if (!WareAdd()) return false;
            break;
        case Msg::Answer::No:
            clearBand();
            break;
        default:
            return false;
        }
    }
    if (!takePendingEdits() || !takeHeader(false)) return false;
    const QList<qint64> moving = m_order.stampsMoved();
    const OrderCheck saved = m_order.save(modCommonDB::gConn(), gAppInfo().UserId);
    if (!saved.ok) {
        if (saved.dbFailure) modCommon::showSysError(saved.message);
        else modCommon::msgWarning(saved.message);
        focusField(saved.field);
        return false;
    }
    m_lastSaved = m_order.orderNo();
    showHeader();
    showLines();
    if (m_events) m_events->orderWritten(moving);
    modCommon::msgInfo(modOrder::getOrderClassName(m_order.orderClass()) + QStringLiteral("单据[") + m_order.orderNo()
                       + QStringLiteral("]保存成功!"));
    if (m_mode != ActionMode::SaveNew) closeWindow();
    return true;
}

bool frmOrderItem::startNew(bool hold) {
    db::Connection& conn = modCommonDB::gConn();
    const QString source = m_order.orderNo();
    OrderItemData next(m_order.orderClass());
    // The remark typed goes on with the copy.
    if (hold) next.setRemark(m_order.remark());
    const OrderCheck started = hold ? next.startCopy(conn, source)
                                    : next.startNew(conn, modCommon::formatDate(QDate::currentDate(), QStringLiteral("-")));
    if (!started.ok && started.message == QStringLiteral("找不到单据!")) return false;
    m_order = next;
    if (!started.ok) {
        if (started.dbFailure) modCommon::showSysError(started.message);
        else modCommon::msgWarning(started.message);
    }
    showHeader();
    showLines();
    clearBand();
    return started.ok;
}

void frmOrderItem::ItemSaveNew() {
    if (m_readOnly || m_mode == ActionMode::Modify) return;
    const ActionMode was = m_mode;
    m_mode = ActionMode::SaveNew;
    const bool saved = ItemSave();
    // A refused save leaves the window as it was: 保存 then saves and closes again.
    m_mode = was;
    if (saved) {
        QCoreApplication::processEvents();
        startNew(chkHoldData->isChecked());
        m_mode = ActionMode::New;
        txtOrderDate->setFocus();
    }
}

void frmOrderItem::closeWindow() {
    m_closing = true;
    tdgStamp->hide();
    QDialog::reject();
}

bool frmOrderItem::confirmClose() {
    if (m_closing || m_mode == ActionMode::View) return true;
    try {
        // A value still in a cell editor counts as typed; a refused one has said so already.
        tdgList->commitOpenEditor();
        takeHeader(true);
        const bool dateTyped = !txtOrderDate->isReadOnly() && txtOrderDate->text() != m_order.orderDate();
        if (!m_order.isChanged() && !hasUnfinishedLine() && !dateTyped) {
            // Nothing unsaved: no question; an order never saved gives its number back.
            if (m_mode != ActionMode::Modify) m_order.dropPlaceholder(modCommonDB::gConn());
            m_closing = true;
            return true;
        }
        switch (Msg::question(kCloseQuestion, Msg::Buttons::YesNoCancel)) {
        case Msg::Answer::Yes:
            // A successful save closes the window; a failed one keeps it open with everything
            // entered.
            if (!ItemSave()) return false;
            if (!m_closing) closeWindow();
            return false;
        case Msg::Answer::No:
            if (m_mode != ActionMode::Modify) m_order.dropPlaceholder(modCommonDB::gConn());
            m_closing = true;
            return true;
        default:
            return false;
        }
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmOrderItem.Form_QueryUnload()"), e);
        return false;
    }
}

void frmOrderItem::reject() {
    if (tdgStamp->isVisible()) {
        showStampList(false);
        return;
    }
    if (confirmClose()) QDialog::reject();
}

void frmOrderItem::closeEvent(QCloseEvent* e) {
    if (m_closing || confirmClose())
        e->accept();
    else
        e->ignore();
}
