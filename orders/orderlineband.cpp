#include "orders/orderlineband.h"

#include "app/core/boxtext.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/core/twips.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/longtextbox.h"
#include "app/ui/widgethelpers.h"
#include "orders/stamptypeahead.h"
#include "stamps/frmstampselect.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// Grid columns of the lines, in the order the lines grid shows them.
enum LineColumn {
    cStampId,
    cStampCode,
    cStampName,
    cUnit,
    cPriceNew,
    cCountNew,
    cPriceCancel,
    cCountCancel,
    cTotal,
    cOrderNo,
    cRemark,
    kLineColumns
};

// The 志号 column grows up to this width to show the lines' codes whole; a cell's room around
// its text.
constexpr int kCodeWidthMaxTwips = 4500;
constexpr int kCellMargins = 12;

// The input band's own widget: Enter moves the focus on as Tab does, through the window's chain.
class InputRow : public QWidget {
public:
    using QWidget::focusNextChild;
    using QWidget::QWidget;
};

QString money(double value) {
    return modCommon::amountText(value);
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

// A whole count beyond what a holding keeps is no wrong text: it is named as too large.
bool countTooLarge(const QString& text) {
    double v = 0;
    return modCommon::readTypedNumber(text, &v) && v == std::floor(v) && v > double(holdings::kCountMax);
}

QString countTooLargeText(const QString& what) {
    return QStringLiteral("%1不能大于 %2!").arg(what).arg(holdings::kCountMax);
}

} // namespace

QWidget* OrderLineBand::buildInput(QWidget* parent) {
    ceInput = new InputRow(parent);
    ceInput->setObjectName(QStringLiteral("ceInput"));
    auto* input = new QGridLayout(ceInput);
    input->setContentsMargins(0, 4, 0, 4);
    txtWareName = new LongTextBox(ceInput);
    txtWareName->setObjectName(QStringLiteral("txtWareName"));
    txtWareName->setToolTip(QStringLiteral("输入志号或名称的部分内容,将自动弹出下拉框"));
    cmdStamp = makePickButton(ceInput, "cmdStamp");
    txtItemRemark = makeBox(ceInput, "txtItemRemark");
    txtWareCode = makeBox(ceInput, "txtWareCode");
    txtUnit = makeBox(ceInput, "txtUnit");
    txtPriceNew = makeBox(ceInput, "txtPriceNew");
    txtCountNew = makeBox(ceInput, "txtCountNew");
    txtPriceCancel = makeBox(ceInput, "txtPriceCancel");
    txtCountCancel =
        makeBox(ceInput, "txtCountCancel", QStringLiteral("在盖销数量框中按回车键或单击“加入”将此行加入单据明细"));
    cmdWareAdd = new QPushButton(QStringLiteral("加入"), ceInput);
    cmdWareAdd->setObjectName(QStringLiteral("cmdWareAdd"));
    cmdWareAdd->setAutoDefault(false);
    for (QLineEdit* box : {txtPriceNew, txtCountNew, txtPriceCancel, txtCountCancel})
        box->setAlignment(Qt::AlignRight);
    input->addWidget(new QLabel(QStringLiteral("邮品"), ceInput), 0, 0);
    input->addLayout(boxWithButton(txtWareName, cmdStamp), 0, 1, 1, 5);
    input->addWidget(new QLabel(QStringLiteral("备注"), ceInput), 0, 6);
    input->addWidget(txtItemRemark, 0, 7, 1, 7);
    const std::pair<const char*, QLineEdit*> row2[] = {{"志号", txtWareCode},        {"单位", txtUnit},
                                                       {"新票单价", txtPriceNew},    {"新票数量", txtCountNew},
                                                       {"盖销单价", txtPriceCancel}, {"盖销数量", txtCountCancel}};
    int col = 0;
    for (const auto& [caption, box] : row2) {
        input->addWidget(new QLabel(QString::fromUtf8(caption), ceInput), 1, col++);
        input->addWidget(box, 1, col++);
    }
    input->addWidget(cmdWareAdd, 1, col);

    connect(txtWareName, &QLineEdit::textEdited, this, [this] {
        // The stamp is the one chosen; typing over its name forgets it.
        m_chosenStampId = 0;
        txtWareCode->clear();
        txtUnit->clear();
        // A long name is edited through a window of it, and the box puts the edit into the whole
        // name only after it has told of it: the list is filtered once it has.
        if (txtWareName->editsThroughWindow())
            QMetaObject::invokeMethod(this, &OrderLineBand::filterStampList, Qt::QueuedConnection);
        else
            filterStampList();
    });
    for (QLineEdit* box : {static_cast<QLineEdit*>(txtWareName), txtItemRemark, txtPriceNew, txtCountNew,
                           txtPriceCancel, txtCountCancel})
        box->installEventFilter(this);
    connect(cmdStamp, &QPushButton::clicked, this, &OrderLineBand::pickStamp);
    connect(cmdWareAdd, &QPushButton::clicked, this, &OrderLineBand::WareAdd);
    connect(txtPriceNew, &QLineEdit::editingFinished, this, [this] { applyCountDefault(txtPriceNew, txtCountNew); });
    connect(txtPriceCancel, &QLineEdit::editingFinished, this,
            [this] { applyCountDefault(txtPriceCancel, txtCountCancel); });
    return ceInput;
}

ListGrid* OrderLineBand::buildGrid(QWidget* parent) {
    tdgList = new ListGrid(parent);
    tdgList->setObjectName(QStringLiteral("tdgList"));
    static const struct {
        const char* field;
        const char* caption;
        int align;
        int width;
        bool locked;
    } columns[kLineColumns] = {
        {"stamp_id", "邮品编码", 0, 900, true},
        {"stamp_code", "志号", 0, 900, true},
        {"stamp_name", "邮品", 0, 2000, true},
        {"unit_name", "单位", 0, 600, true},
        {"price_new", "新票单价", 1, 1000, false},
        {"count_new", "新票数量", 1, 900, false},
        {"price_cancel", "盖销单价", 1, 1000, false},
        {"count_cancel", "盖销数量", 1, 900, false},
        {"price_total", "金额小计", 1, 1100, true},
        {"order_no", "凭证号", 0, 2300, true},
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
    connect(tdgList, &ListGrid::cellEdited, this, &OrderLineBand::lineEdited);
    return tdgList;
}

void OrderLineBand::setTypeAhead(StampTypeAhead* typeAhead) {
    m_typeAhead = typeAhead;
    connect(m_typeAhead, &StampTypeAhead::stampChosen, this, [this] { selectStamp(true); });
}

void OrderLineBand::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    const BoxFaces faces = boxFaces();
    for (QLineEdit* box : {txtWareCode, txtUnit})
        modCommon::setReadOnly(box, true, faces.face);
    modCommon::setReadOnly(txtItemRemark, readOnly, readOnly ? faces.face : faces.optional);
    for (QLineEdit* box :
         {static_cast<QLineEdit*>(txtWareName), txtPriceNew, txtCountNew, txtPriceCancel, txtCountCancel})
        modCommon::setReadOnly(box, readOnly, readOnly ? faces.face : faces.need);
    ceInput->setVisible(!readOnly);
    if (readOnly) {
        modCommon::setGridStyle(tdgList);
        tdgList->setEditable(false);
    } else {
        modCommon::setEditGridStyle(tdgList);
        tdgList->setEditable(true);
    }
}

// --- The lines ------------------------------------------------------------------------------------

void OrderLineBand::fitCodes() {
    // The whole 志号 of every line, up to a width the grid can spare: stamps that share a name
    // differ in it alone. The column only grows, so a width the user gave it stays.
    const QFontMetrics metrics(tdgList->font());
    const int most = twips::toPixels(kCodeWidthMaxTwips);
    int width = tdgList->columnWidth(cStampCode);
    for (const OrderLine& line : m_order->lines()) {
        if (width >= most) break;
        width = std::max(width, metrics.horizontalAdvance(line.stampCode.left(256)) + kCellMargins);
    }
    width = std::min(width, most);
    if (width > tdgList->columnWidth(cStampCode)) tdgList->setColumnWidth(cStampCode, width);
}

void OrderLineBand::showLines() {
    const QList<OrderLine>& lines = m_order->lines();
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
        rows->setValue(r, cOrderNo, l.id > 0 ? m_order->orderNo() : QString());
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
    fitCodes();
    emit linesChanged();
}

void OrderLineBand::lineEdited(int row, int column, const QVariant& value) {
    if (row < 0 || row >= m_order->lines().size()) return;
    const OrderLine& l = m_order->lines()[row];
    qint64 countNew = l.countNew, countCancel = l.countCancel;
    double priceNew = l.priceNew, priceCancel = l.priceCancel;
    const QString text = value.toString();
    // A price cell left as it was shown keeps the amount the line holds: the cell shows two
    // decimals (an older file's 1.2345 as "1.23") and "∞" for what no one can type, and an editor
    // opened and left commits what it showed.
    // A price typed is kept as the cell then shows it, two decimals, and said when that is not what
    // was typed.
    QString rounded;
    const auto readPrice = [&text, &rounded](double* price) {
        if (text == money(*price)) return true;
        if (!modCommon::readTypedNumber(text, price)) return false;
        rounded = boxText::roundedText(QStringLiteral("单价"), text, 2);
        *price = shownAmount(*price);
        return true;
    };
    bool ok = true;
    switch (column) {
    case cPriceNew:
        ok = readPrice(&priceNew);
        break;
    case cPriceCancel:
        ok = readPrice(&priceCancel);
        break;
    case cCountNew:
        ok = countOf(text, &countNew);
        break;
    case cCountCancel:
        ok = countOf(text, &countCancel);
        break;
    default:
        return;
    }
    if (!ok || !m_order->setLineValues(row, countNew, priceNew, countCancel, priceCancel)) {
        m_lineRefused = true;
        // The cell opens again on what was typed, to be mended rather than typed anew; once the
        // editor that handed it over has closed.
        QTimer::singleShot(0, tdgList, [this, row, column, text] {
            tdgList->typeIntoCell(tdgList->model()->index(row, column), text);
        });
        const bool count = column == cCountNew || column == cCountCancel;
        const double price = column == cPriceNew ? priceNew : priceCancel;
        modCommon::msgWarning(count ? (countTooLarge(text) ? countTooLargeText(QStringLiteral("数量"))
                                                           : QStringLiteral("请输入不小于零的整数!"))
                              : ok && modCommon::isMoneyTooLarge(price)
                                  ? modCommon::moneyTooLargeText(QStringLiteral("单价"))
                                  : QStringLiteral("请输入不小于零的数字!"));
    } else if (!rounded.isEmpty()) {
        modCommon::msgInfo(rounded);
    }
    showLines();
}

bool OrderLineBand::commitOpenEditor() {
    // A tool takes no focus: an editor still open in the lines grid has not handed its value over.
    m_lineRefused = false;
    tdgList->commitOpenEditor();
    return !m_lineRefused;
}

void OrderLineBand::WareDelete() {
    if (m_readOnly) return;
    const int row = tdgList->currentRow();
    if (row < 0 || row >= m_order->lines().size()) {
        modCommon::msgWarning(QStringLiteral("请选择一个明细!"));
        return;
    }
    const QString question =
        QStringLiteral("确认删除明细中的\"") + m_order->lines()[row].stampName + QStringLiteral("\"吗?");
    if (Msg::question(question, Msg::Buttons::OkCancelDefaultCancel) != Msg::Answer::Ok) return;
    m_order->removeLine(row);
    showLines();
    if (!m_order->lines().isEmpty()) tdgList->setCurrentRow(0);
}

// --- The input band -------------------------------------------------------------------------------

void OrderLineBand::filterStampList() {
    if (m_busy) return;
    m_typeAhead->filter(txtWareName->text());
}

void OrderLineBand::selectStamp(bool take) {
    m_busy = true;
    if (take) {
        const std::optional<StampRef> s = m_typeAhead->current();
        if (s) {
            m_chosenStampId = s->stampId;
            txtWareCode->setText(s->stampCode);
            txtWareName->setText(s->stampName);
            txtUnit->setText(s->unitName);
            m_typeAhead->hide();
            txtItemRemark->setFocus();
        }
    } else {
        m_chosenStampId = 0;
        // The whole name, not only the window of it the box may be editing through.
        txtWareName->setText(QString());
        for (QLineEdit* box : {txtWareCode, txtUnit, txtItemRemark})
            box->clear();
        txtPriceNew->setText(QStringLiteral("0.00"));
        txtPriceCancel->setText(QStringLiteral("0.00"));
        txtCountNew->setText(QStringLiteral("0"));
        txtCountCancel->setText(QStringLiteral("0"));
    }
    m_busy = false;
}

void OrderLineBand::clearBand() {
    selectStamp(false);
    m_typeAhead->hide();
}

void OrderLineBand::pickStamp() {
    if (m_readOnly) return;
    m_busy = true;
    const std::optional<StampPick> pick = frmStampSelect::pickStamp(m_window, m_events);
    m_busy = false;
    // Stamps may have been made or deleted inside the picker.
    try {
        m_typeAhead->load();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmOrderItem.pickStamp()"), e);
    }
    if (!pick) return;
    m_busy = true;
    m_chosenStampId = pick->stampId;
    txtWareName->setText(pick->stampName);
    txtWareCode->setText(pick->stampCode);
    txtUnit->setText(pick->unitName);
    m_busy = false;
    m_typeAhead->hide();
    txtItemRemark->setFocus();
}

void OrderLineBand::followStampWrites(db::Connection& conn, bool all, const QList<qint64>& touched) {
    const auto gone = [&conn](qint64 stamp) {
        return !conn.scalar(QStringLiteral("SELECT 1 FROM tStamp WHERE stamp_id=?"), {stamp}).isValid();
    };
    bool listed = false;
    for (qint64 stamp : touched)
        if (!listed && gone(stamp)) listed = true;
    // The list offers only stamps that are there; read again once the write's notice has reached
    // every window.
    if (listed && m_typeAhead)
        QTimer::singleShot(0, this, [this] {
            try {
                m_typeAhead->load();
            } catch (const std::exception& e) {
                modCommon::reportError(QStringLiteral("OrderLineBand.followStampWrites()"), e);
            }
        });
    if (m_chosenStampId <= 0 || (!all && !touched.contains(m_chosenStampId)) || !gone(m_chosenStampId)) return;
    // The band named that stamp by its number alone: it lets it go rather than add a line for a
    // stamp the user no longer sees.
    const QString name = txtWareName->text();
    m_busy = true;
    m_chosenStampId = 0;
    txtWareName->setText(QString());
    txtWareCode->clear();
    txtUnit->clear();
    m_busy = false;
    m_typeAhead->hide();
    // Told once the write's notice has reached every window, not in the middle of it.
    QTimer::singleShot(
        0, this, [name] { modCommon::msgWarning(QStringLiteral("邮品“%1”已被删除，请重新选择邮品!").arg(name)); });
}

void OrderLineBand::applyCountDefault(QLineEdit* price, QLineEdit* count) {
    qint64 n = 0;
    if (moneyOf(price) > 0 && countOf(count->text(), &n) && n == 0) count->setText(QStringLiteral("1"));
}

bool OrderLineBand::hasUnfinishedLine() const {
    return m_chosenStampId > 0 || !txtWareName->text().trimmed().isEmpty();
}

bool OrderLineBand::WareAdd() {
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
        qint64 countNew = 0, countCancel = 0;
        // A box whose text is no number is named before any rule on the line's values, which
        // would read it as nothing and blame another box.
        const auto price = [](const QLineEdit* box, double* v) {
            return box->text().trimmed().isEmpty() || modCommon::readTypedNumber(box->text(), v);
        };
        const struct {
            bool read;
            const char* caption;
            OrderField field;
            const QLineEdit* count;
        } boxes[] = {
            {price(txtPriceNew, &priceNew), "新票单价", OrderField::PriceNew, nullptr},
            {countOf(txtCountNew->text(), &countNew), "新票数量", OrderField::CountNew, txtCountNew},
            {price(txtPriceCancel, &priceCancel), "盖销单价", OrderField::PriceCancel, nullptr},
            {countOf(txtCountCancel->text(), &countCancel), "盖销数量", OrderField::CountCancel, txtCountCancel}};
        for (const auto& box : boxes) {
            if (box.read) continue;
            const QString caption = QString::fromUtf8(box.caption);
            if (box.count && countTooLarge(box.count->text()))
                modCommon::msgWarning(countTooLargeText(caption));
            else
                modCommon::msgWarning(
                    QStringLiteral("%1请输入%2!")
                        .arg(caption, box.count ? QStringLiteral("不小于零的整数") : QStringLiteral("数字")));
            focusField(box.field);
            return false;
        }
        // Kept as the boxes show them, two decimals, and said when that is not what was typed.
        for (const auto& [box, caption] : {std::pair{txtPriceNew, "新票单价"}, std::pair{txtPriceCancel, "盖销单价"}}) {
            const QString rounded = boxText::roundedText(QString::fromUtf8(caption), box->text(), 2);
            if (!rounded.isEmpty()) modCommon::msgInfo(rounded);
        }
        line.priceNew = shownAmount(priceNew);
        line.priceCancel = shownAmount(priceCancel);
        line.countNew = countNew;
        line.countCancel = countCancel;
        line.remark = txtItemRemark->text();
        OrderCheck check = OrderItemData::checkLine(conn, line);
        // No one stamp by the typed name: a name two stamps share is said as shared, and the list
        // opens on them to pick one by its 志号.
        if (!check.ok && !stamp && !check.dbFailure && OrderItemData::isSharedName(conn, txtWareName->text())) {
            modCommon::msgWarning(kSharedStampNameText);
            focusField(OrderField::StampName);
            if (m_typeAhead) m_typeAhead->filter(txtWareName->text());
            return false;
        }
        if (!check.ok) {
            if (check.dbFailure)
                modCommon::showSysError(check.message);
            else
                modCommon::msgWarning(check.message);
            focusField(check.field);
            return false;
        }
        m_order->addLine(line);
        showLines();
        tdgList->setCurrentRow(int(m_order->lines().size()) - 1);
        clearBand();
        txtWareName->setFocus();
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmOrderItem.WareAdd()"), e);
        return false;
    }
}

QWidget* OrderLineBand::fieldBox(OrderField field) const {
    switch (field) {
    case OrderField::StampName:
        return txtWareName;
    case OrderField::PriceNew:
        return txtPriceNew;
    case OrderField::CountNew:
        return txtCountNew;
    case OrderField::PriceCancel:
        return txtPriceCancel;
    case OrderField::CountCancel:
        return txtCountCancel;
    default:
        return nullptr;
    }
}

// --- Keys -----------------------------------------------------------------------------------------

void OrderLineBand::enterMovesOn() {
    // The band's boxes are filled left to right; the boxes that only show the chosen stamp's code
    // and unit are passed over.
    for (int step = 0; step < 8; ++step) {
        static_cast<InputRow*>(ceInput)->focusNextChild();
        const auto* box = qobject_cast<QLineEdit*>(m_window->focusWidget());
        if (!box || !box->isReadOnly()) break;
    }
}

bool OrderLineBand::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The open type-ahead list has the stamp box's keys first.
        if (watched == txtWareName && m_typeAhead->boxKey(key)) return true;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == txtCountCancel) {
            WareAdd();
            return true;
        }
        // From the other boxes the band watches, Enter moves on.
        if (enter) {
            enterMovesOn();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == txtWareName) {
        m_typeAhead->boxLeft();
    }
    return QObject::eventFilter(watched, event);
}
