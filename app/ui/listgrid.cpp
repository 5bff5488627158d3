#include "app/ui/listgrid.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/ui/focusframe.h"
#include "app/ui/keptscrollbar.h"
#include "app/ui/showntext.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <utility>

namespace {

// Rows read before the grid shows a new list: more than any screen holds, while they come within
// kFirstReadMs. A grid told to (setFirstRowsMost) reads on for as long while the rows come quickly.
// The first kFirstScreenRows come whatever they cost, so the first screen is never empty.
constexpr int kFirstRows = 200;
constexpr int kFirstScreenRows = 48;
constexpr int kFirstReadMs = 25;
// Rows read between looks at the clock: a list read from the disk may wait for a page on every
// row, and a few hundred rows between looks outlasted a slice several times over.
constexpr int kRowsPerLook = 16;
// A grid that shows a list still being read reads the rest after its first screen has been
// painted; should no paint come (a window hidden by the system), it starts after this.
constexpr int kFirstPaintWaitMs = 100;
// One slice of reading on the event loop; short enough that input and paints stay smooth.
constexpr int kSliceMs = 40;
// Rows read in slices are shown this often: each showing repaints the list and its scroll bar,
// which done after every slice cost a long list a third more than its reading.
constexpr int kShowEveryMs = 250;

// The lists still reading share one reader that reads one slice of one list at each turn of the
// event loop, the lists in turn: each list's own reader read a slice of every list at every turn,
// and three windows reading at once kept the window's thread three slices long from its events.
// A list to be read anew (ListGrid::readAnewInTurn) takes its turn among them the same way.
class SliceReader : public QObject {
public:
    static SliceReader& instance() {
        static QPointer<SliceReader> reader;
        if (!reader) reader = new SliceReader(QCoreApplication::instance());
        return *reader;
    }
    // Reads at every turn of its own until taken out.
    void add(ListGrid* grid, std::function<void()> read) {
        for (const Entry& e : m_lists)
            if (e.owner == grid) return;
        m_lists.push_back({grid, std::move(read), false});
        m_timer.start();
    }
    // Runs once at a turn of its own; asked again before it ran, it runs once, as last asked.
    void once(QObject* owner, std::function<void()> run) {
        for (Entry& e : m_lists)
            if (e.owner == owner && e.once) {
                e.run = std::move(run);
                return;
            }
        m_lists.push_back({owner, std::move(run), true});
        m_timer.start();
    }
    void remove(const ListGrid* grid) {
        m_lists.erase(std::remove_if(m_lists.begin(), m_lists.end(),
                                     [grid](const Entry& e) { return !e.once && e.owner == grid; }),
                      m_lists.end());
        if (m_lists.empty()) m_timer.stop();
    }
    bool hasOnce() const {
        return std::any_of(m_lists.begin(), m_lists.end(), [](const Entry& e) { return e.once && e.owner; });
    }

private:
    explicit SliceReader(QObject* parent) : QObject(parent) {
        // Not 0: a timer due at once is due again at once, and Qt fires it again in the same turn
        // while other timers of that turn are still to come; a millisecond later waits for the next.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { runNext(); });
    }
    void runNext() {
        m_lists.erase(std::remove_if(m_lists.begin(), m_lists.end(), [](const Entry& e) { return !e.owner; }),
                      m_lists.end());
        if (m_lists.empty()) {
            m_timer.stop();
            return;
        }
        // The list read goes last; a list that ends its reading takes itself out.
        const Entry next = m_lists.front();
        m_lists.pop_front();
        if (!next.once) m_lists.push_back(next);
        if (m_lists.empty()) m_timer.stop();
        next.run();
    }

    struct Entry {
        QPointer<QObject> owner;
        std::function<void()> run;
        bool once = false;
    };
    std::deque<Entry> m_lists;
    QTimer m_timer;
};

// Reads until the recordset holds rows rows or is complete, or budgetMs have passed on clock. A
// read beside gives the rows found so far and never waits for more: a list whose rows need a scan
// of the whole table would hold the window for the scan.
void readRowsFor(db::Recordset& rs, int rows, const QElapsedTimer& clock, int budgetMs) {
    if (rs.readsBeside()) {
        while (!rs.isComplete() && rs.rowCount() < rows && clock.elapsed() < budgetMs)
            if (rs.takeArrived(std::min(kRowsPerLook * 16, rows - rs.rowCount())) == 0) break;
        return;
    }
    while (!rs.isComplete() && rs.rowCount() < rows && clock.elapsed() < budgetMs)
        rs.fetchMore(std::min(kRowsPerLook, rows - rs.rowCount()));
}

QString sexText(const QString& text) {
    if (text == QLatin1String("0")) return QStringLiteral("女");
    if (text == QLatin1String("1")) return QStringLiteral("男");
    return text;
}

// The named format Standard: grouped digits and two decimals; what is not a number shows as is.
QString standardText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    if (modCommon::isNumberValue(v)) return modCommon::formatMoney(v.toDouble());
    const QString text = v.toString();
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? modCommon::formatMoney(d) : text;
}

bool isChecked(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (modCommon::isNumberValue(v)) return v.toDouble() != 0;
    const QString text = v.toString().trimmed();
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok) return d != 0;
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString plainText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

Qt::Alignment GridColumn::toQtAlignment(int alignment) {
    switch (alignment) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// --- The model -------------------------------------------------------------------------------

class ListGridModel : public QAbstractTableModel {
public:
    explicit ListGridModel(ListGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : m_grid->rowCount();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : m_grid->gridColumnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        QModelRoleData roleData(role);
        multiData(index, roleData);
        return roleData.data();
    }

    // The delegate asks for all roles of a cell at once; the row and cell stylers run once per
    // cell however many roles want their answer.
    void multiData(const QModelIndex& index, QModelRoleDataSpan span) const override {
        const int row = index.row(), column = index.column();
        if (!index.isValid() || column >= m_grid->gridColumnCount()) {
            for (QModelRoleData& d : span)
                d.clearData();
            return;
        }
        const GridColumn& col = m_grid->m_columns[size_t(column)];
        bool styled = false;
        CellStyle style;
        auto ensureStyle = [&] {
            if (styled) return;
            styled = true;
            if (m_grid->m_rowStyler) m_grid->m_rowStyler(row, style);
            if (col.fetchStyle && m_grid->m_cellStyler) m_grid->m_cellStyler(row, column, style);
        };
        for (QModelRoleData& d : span) {
            switch (d.role()) {
            case Qt::DisplayRole:
                if (col.format == GridColumn::Format::CheckBox)
                    d.clearData();
                else
                    d.setData(m_grid->cellText(row, column));
                break;
            case Qt::EditRole:
                d.setData(m_grid->bareValue(row, column));
                break;
            case Qt::CheckStateRole:
                if (col.format == GridColumn::Format::CheckBox)
                    d.setData(isChecked(m_grid->bareValue(row, column)) ? Qt::Checked : Qt::Unchecked);
                else
                    d.clearData();
                break;
            case Qt::TextAlignmentRole:
                d.setData(QVariant::fromValue(GridColumn::toQtAlignment(col.alignment)));
                break;
            case Qt::BackgroundRole:
                ensureStyle();
                if (style.background.isValid())
                    d.setData(style.background);
                else
                    d.clearData();
                break;
            case Qt::ForegroundRole:
                ensureStyle();
                if (style.foreground.isValid())
                    d.setData(style.foreground);
                else
                    d.clearData();
                break;
            default:
                d.clearData();
                break;
            }
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_grid->gridColumnCount()) return QVariant();
        const GridColumn& col = m_grid->m_columns[size_t(section)];
        switch (role) {
        case Qt::DisplayRole:
            return col.caption;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(GridColumn::toQtAlignment(col.headerAlignment));
        default:
            return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        if (takesInput(index.column()))
            f |= m_grid->m_columns[size_t(index.column())].format == GridColumn::Format::CheckBox
                     ? Qt::ItemIsUserCheckable
                     : Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || !takesInput(index.column())) return false;
        const int row = index.row(), column = index.column();
        const bool checkBox = m_grid->m_columns[size_t(column)].format == GridColumn::Format::CheckBox;
        QVariant stored;
        if (checkBox && role == Qt::CheckStateRole)
            stored = value.toInt() == Qt::Checked ? 1 : 0;
        else if (!checkBox && role == Qt::EditRole)
            stored = value;
        else
            return false;
        if (m_grid->m_array) {
            if (row >= m_grid->m_array->rowCount()) return false;
            m_grid->m_array->setValue(row, m_grid->sourceColumn(column), stored);
            emit dataChanged(index, index);
        }
        emit m_grid->cellEdited(row, column, stored);
        return true;
    }

    void startReset() { beginResetModel(); }
    void finishReset() { endResetModel(); }
    void startInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void finishInsert() { endInsertRows(); }
    void startRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
    void finishRemove() { endRemoveRows(); }
    void rowChanged(int row) {
        if (columnCount() > 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

private:
    bool takesInput(int column) const {
        return m_grid->m_editable && column < m_grid->gridColumnCount() && !m_grid->m_columns[size_t(column)].locked &&
               m_grid->sourceColumn(column) >= 0;
    }

    ListGrid* m_grid;
};

// --- The cell painter ------------------------------------------------------------------------

namespace {

// The common styles lay a cell's text out several times over (for the cell's layout, for eliding,
// for drawing), which costs a list of short cells more than its reading. A plain cell (text only,
// one line, nothing being edited, not the one with the keyboard focus) is painted here as those
// styles paint it, the same background, margins, alignment, eliding and colours, with one layout
// that is kept for the next cell showing the same text in a column of the same width: a list's
// units, dates, counts and prices repeat from row to row, and a repaint shows the same cells
// again. Anything else, and every other style, goes the style's own way.
class ListGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        if (paintsLikeCommonStyle(style) && paintPlain(painter, option, index, style)) return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The style lays the whole text out, however little of it the cell shows.
        opt.text = shownText::cut(opt.text, opt.font, opt.rect.width(), opt.textElideMode);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

private:
    // A cell of plain text, not edited and without the keyboard focus, painted as the common style
    // paints it from one question to the model: the full style option would copy the palette for
    // every cell that has a colour of its own. False leaves every other cell to the style.
    bool paintPlain(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const QStyle* style) const {
        constexpr auto extras = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                                QStyleOptionViewItem::WrapText;
        if ((option.features & extras) || !option.showDecorationSelected) return false;
        if (option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) return false;
        std::array<QModelRoleData, 6> roles{{QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::TextAlignmentRole),
                                             QModelRoleData(Qt::ForegroundRole), QModelRoleData(Qt::BackgroundRole),
                                             QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::DecorationRole)}};
        index.multiData(roles);
        if (roles[4].data().isValid() || roles[5].data().isValid()) return false;
        const QVariant& display = roles[0].data();
        if (display.isValid() && display.typeId() != QMetaType::QString) return false;
        const QString text = display.toString();
        for (const QChar c : text)
            if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0x9c))
                return false;
        Qt::Alignment alignment = option.displayAlignment;
        if (roles[1].data().isValid()) alignment = roles[1].data().value<Qt::Alignment>();

        painter->save();
        painter->setClipRect(option.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
        const bool selected = option.state & QStyle::State_Selected;
        const QVariant& background = roles[3].data();
        if (selected) {
            // A chosen row shows the highlight over its own colours, its text in the highlight's.
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        } else if (background.isValid()) {
            const QBrush brush = qvariant_cast<QBrush>(background);
            if (brush.style() != Qt::NoBrush) {
                const QPointF origin = painter->brushOrigin();
                painter->setBrushOrigin(option.rect.topLeft());
                painter->fillRect(option.rect, brush);
                painter->setBrushOrigin(origin);
            }
        }
        if (!text.isEmpty()) {
            QColor pen;
            if (selected)
                pen = option.palette.color(group, QPalette::HighlightedText);
            else if (roles[2].data().isValid())
                pen = qvariant_cast<QBrush>(roles[2].data()).color();
            else
                pen = option.palette.color(group, QPalette::Text);
            drawText(painter, option, text, alignment, pen, style);
        }
        painter->restore();
        return true;
    }

    // Only the styles whose item painting is the common one, not a style sheet's or a proxy's.
    static bool paintsLikeCommonStyle(const QStyle* style) {
        const char* name = style->metaObject()->className();
        return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0;
    }

    static QTextLine layOutLine(QTextLayout& layout, const QTextOption& textOption, int width) {
        layout.setTextOption(textOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        return line;
    }

    struct LayoutKey {
        QString text;
        int width, height, alignment, direction, elide;
        bool operator==(const LayoutKey& o) const {
            return width == o.width && height == o.height && alignment == o.alignment && direction == o.direction &&
                   elide == o.elide && text == o.text;
        }
    };
    friend size_t qHash(const LayoutKey& k, size_t seed) {
        return qHashMulti(seed, k.text, k.width, k.height, k.alignment, k.direction, k.elide);
    }
    struct LaidOut {
        std::shared_ptr<QTextLayout> layout; // the elided text where the text does not fit
        QPointF offset;                      // from the text area's top left
    };
    static constexpr qsizetype kLayoutsKept = 1500;

    void drawText(QPainter* painter, const QStyleOptionViewItem& opt, const QString& whole, Qt::Alignment alignment,
                  const QColor& pen, const QStyle* style) const {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        // A long text (a name of thousands of characters) is laid out only as far as the cell can
        // show it: shaping the rest, to elide it away, cost tens of milliseconds a cell.
        const QString text = shownText::cut(whole, opt.font, textRect.width(), opt.textElideMode);
        if (opt.font != m_layoutFont || m_layouts.size() >= kLayoutsKept) {
            m_layouts.clear();
            m_layoutFont = opt.font;
        }
        const LayoutKey key{text,           textRect.width(),   textRect.height(),
                            int(alignment), int(opt.direction), int(opt.textElideMode)};
        auto kept = m_layouts.find(key);
        if (kept == m_layouts.end()) kept = m_layouts.insert(key, layOut(opt, text, alignment, textRect));
        painter->setPen(pen);
        kept->layout->draw(painter, textRect.topLeft() + kept->offset);
    }

    static LaidOut layOut(const QStyleOptionViewItem& opt, const QString& text, Qt::Alignment alignment,
                          const QRect& textRect) {
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, alignment));

        LaidOut out;
        out.layout = std::make_shared<QTextLayout>(text, opt.font);
        const QTextLine line = layOutLine(*out.layout, textOption, textRect.width());
        // The text's own line places it, elided or not.
        const QSize size = out.layout->boundingRect().size().toSize();
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment, size, textRect);
        out.offset = QPointF(0, placed.top() - textRect.top());
        if (line.naturalTextWidth() > textRect.width()) {
            out.layout = std::make_shared<QTextLayout>(
                QFontMetrics(opt.font).elidedText(text, opt.textElideMode, textRect.width()), opt.font);
            layOutLine(*out.layout, textOption, textRect.width());
        }
        return out;
    }

    mutable QHash<LayoutKey, LaidOut> m_layouts;
    mutable QFont m_layoutFont;
};

} // namespace

// --- The grid --------------------------------------------------------------------------------

ListGrid::ListGrid(QWidget* parent) : QTableView(parent) {
    m_model = new ListGridModel(this);
    setModel(m_model);
    setItemDelegate(new ListGridDelegate(this));
    setHorizontalScrollBar(new KeptScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new KeptScrollBar(Qt::Vertical, this));
    // The query orders the rows; sorting in the view would read every row.
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_firstRowsMost = kFirstRows;
    // Tab moves on to the next control, as everywhere else in a window; the arrow keys move
    // within the grid.
    setTabKeyNavigation(false);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                onCurrentChanged(current.isValid() ? current.row() : -1);
                // A grid that selects nothing frames its whole current row: the rows left and
                // reached are painted again, not only their current cells.
                if (selectionMode() == QAbstractItemView::NoSelection) viewport()->update();
            });
}

ListGrid::~ListGrid() = default;

void ListGrid::clearColumns() {
    rebind([this] { m_columns.clear(); }, true);
}

void ListGrid::setGridColumns(std::vector<GridColumn> columns) {
    rebind([&] { m_columns = std::move(columns); }, true);
}

const GridColumn& ListGrid::gridColumn(int column) const {
    if (column < 0 || column >= gridColumnCount()) throw AppError::subscriptOutOfRange();
    return m_columns[size_t(column)];
}

int ListGrid::columnOfField(const QString& field) const {
    if (field.isEmpty()) return -1;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].dataField.compare(field, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void ListGrid::setRecordset(std::shared_ptr<db::Recordset> recordset) {
    rebind(
        [&] {
            m_array.reset();
            m_recordset = std::move(recordset);
        },
        false);
}

void ListGrid::setArray(XArrayPtr array) {
    rebind(
        [&] {
            m_recordset.reset();
            m_array = std::move(array);
        },
        false);
}

void ListGrid::unbind() {
    rebind(
        [this] {
            m_recordset.reset();
            m_array.reset();
        },
        false);
}

void ListGrid::requery() {
    rebind(
        [this] {
            if (m_recordset) m_recordset->requery();
        },
        false);
}

void ListGrid::refresh() {
    rebind([] {}, true);
}

// New rows start at the first row and are always announced; new columns over the same rows keep
// the current row and announce it only when it had to change.
void ListGrid::rebind(const std::function<void()>& change, bool keepRow) {
    const int before = currentRow();
    m_model->startReset();
    SliceReader::instance().remove(this);
    m_readAfterPaint = false;
    if (!keepRow) {
        // Other rows: what was kept for the rows still to come of the last ones goes with them.
        m_readRowsAdjuster.reset();
        m_stand.bound = std::exchange(m_stand.asked, false);
        m_stand.searched = 0;
    }
    try {
        change();
        readFirstRows();
    } catch (...) {
        m_stand.bound = false;
        m_shown = m_recordset ? m_recordset->rowCount() : 0;
        mapSources();
        m_model->finishReset();
        applyLayout();
        announceCurrentRow(0, before, true);
        throw;
    }
    mapSources();
    m_model->finishReset();
    applyLayout();
    keepVerticalBar();
    if (!m_stand.bound) {
        announceCurrentRow(keepRow ? std::max(before, 0) : 0, before, !keepRow);
    } else if (!standOnKeyIfRead()) {
        // Until the row asked for is read, the first row is current without a word: the owner's
        // pane goes on showing the record it showed.
        m_quiet = true;
        if (rowCount() > 0 && gridColumnCount() > 0) setCurrentIndex(m_model->index(0, 0));
        m_quiet = false;
        if (currentRow() >= 0) m_recordset->setPosition(currentRow());
    }
    startReading();
}

void ListGrid::standOnKeyInNextRows(const QString& field, const QString& key, int scroll) {
    m_stand.field = field;
    m_stand.key = key;
    m_stand.scroll = scroll;
    m_stand.asked = true;
}

void ListGrid::standOnKeyInBoundRows(const QString& field, const QString& key, int scroll) {
    if (!isLoading()) return;
    m_stand.field = field;
    m_stand.key = key;
    m_stand.scroll = scroll;
    m_stand.searched = m_shown;
    m_stand.bound = true;
}

bool ListGrid::standOnKeyIfRead() {
    if (!m_stand.bound) return true;
    const int field = m_recordset ? m_recordset->fieldIndex(m_stand.field) : -1;
    int found = -1;
    if (field >= 0)
        for (int r = m_stand.searched; r < m_shown && found < 0; ++r)
            if (m_recordset->text(r, field) == m_stand.key) found = r;
    m_stand.searched = m_shown;
    if (found < 0 && field >= 0 && isLoading()) return false;
    m_stand.bound = false;
    if (found < 0) {
        announceCurrentRow(0, -1, true); // the rows hold it no more: their first
        return true;
    }
    announceCurrentRow(found, -1, true);
    // The rows of this slice were just inserted: the scroll bar takes their range before the
    // current row is scrolled to, or it stops at the end of the rows before them.
    updateGeometries();
    if (m_stand.scroll >= 0) verticalScrollBar()->setValue(m_stand.scroll);
    // The scroll kept shows the row stood on only where the rows before it stayed as they were;
    // in rows of another kind (another set's, many more or fewer) the row is brought into view,
    // or the pane would show a stamp the list does not. So is it where no scroll was kept.
    const int top = rowViewportPosition(found);
    if (top < 0 || top + rowHeight(found) > viewport()->height())
        scrollTo(model()->index(found, std::max(0, currentIndex().column())), PositionAtCenter);
    return true;
}

// New rows where there were none: the grid lays itself out at once for the current row (its row
// header widening with them) before it has set its vertical scroll bar's range, so the bar would
// come only on the next turn of the event loop (or, still shown for the rows before, be hidden
// and shown again), the viewport, the header and the horizontal bar laid out and painted twice.
// A bar that the rows will need takes its place at once; the grid's layout then sets its range.
void ListGrid::keepVerticalBar() {
    if (!isVisible()) return;
    QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() == bar->minimum() &&
        qint64(rowCount()) * verticalHeader()->defaultSectionSize() > viewport()->height())
        bar->setMaximum(bar->minimum() + 1);
}

void ListGrid::readFirstRows() {
    if (m_recordset && !m_recordset->isComplete() && m_recordset->rowCount() < kFirstRows) {
        QElapsedTimer read;
        read.start();
        if (m_recordset->readsBeside()) {
            // The window waits (without work of its own) as long as it read before, for as many
            // rows; what has not come by then comes in the slices, the first screen as soon as
            // its rows are found.
            m_recordset->waitForRows(m_firstRowsMost - m_recordset->rowCount(), kFirstReadMs);
            read.start();
        } else {
            m_recordset->fetchMore(std::max(1, kFirstScreenRows - m_recordset->rowCount()));
        }
        readRowsFor(*m_recordset, m_firstRowsMost, read, kFirstReadMs);
    }
    adjustReadRows();
    m_shown = m_recordset ? m_recordset->rowCount() : 0;
}

void ListGrid::setFirstRowsMost(int rows) {
    m_firstRowsMost = std::max(rows, kFirstRows);
}

void ListGrid::startReading() {
    m_readAfterPaint = false;
    m_lastShown.start();
    if (!isLoading()) return;
    if (isVisible()) {
        // The event loop would run the first slice before the first screen's paint.
        m_readAfterPaint = true;
        viewport()->update();
        QTimer::singleShot(kFirstPaintWaitMs, this, [this] {
            if (!m_readAfterPaint) return;
            m_readAfterPaint = false;
            if (isLoading()) readInSlices();
        });
    } else {
        readInSlices();
    }
}

void paintFocusWithoutCurrent(QAbstractItemView* view) {
    if (!view->hasFocus() || view->currentIndex().isValid()) return;
    QWidget* port = view->viewport();
    QPainter p(port);
    focusFrame::draw(&p, view, port->rect().adjusted(1, 1, -1, -1));
}

namespace {

// A grid that selects nothing (the theme ticks, which show their own colours) marks its current
// row with a focus frame round the whole row while it has the keys; the style's frame round one
// narrow cell is hardly seen.
void paintCurrentRowWithoutSelection(QTableView* grid) {
    if (!grid->hasFocus() || grid->selectionMode() != QAbstractItemView::NoSelection) return;
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) return;
    QRect row;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) row = row.united(grid->visualRect(current.siblingAtColumn(c)));
    if (row.isEmpty()) return;
    QPainter p(grid->viewport());
    QPen pen(grid->palette().color(QPalette::Highlight));
    pen.setWidth(2);
    p.setPen(pen);
    p.drawRect(row.adjusted(1, 1, -1, -1));
}

} // namespace

void ListGrid::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    paintFocusWithoutCurrent(this);
    paintCurrentRowWithoutSelection(this);
    if (m_readAfterPaint) {
        m_readAfterPaint = false;
        if (isLoading()) readInSlices();
    }
}

bool ListGrid::isLoading() const {
    return m_recordset && (!m_recordset->isComplete() || m_shown < m_recordset->rowCount());
}

void ListGrid::readAnewInTurn(QObject* owner, std::function<void()> read) {
    SliceReader::instance().once(owner, std::move(read));
}

bool ListGrid::anyToReadAnew() {
    return SliceReader::instance().hasOnce();
}

void ListGrid::readInSlices() {
    SliceReader::instance().add(this, [this] { readMoreRows(); });
}

void ListGrid::readMoreRows() {
    if (!isLoading()) {
        SliceReader::instance().remove(this);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    try {
        readRowsFor(*m_recordset, std::numeric_limits<int>::max(), slice, kSliceMs);
    } catch (const std::exception& e) {
        // The rows read so far stay listed; the recordset has ended its statement.
        modCommon::logError(QStringLiteral("ListGrid.readMoreRows()"), e);
    }
    // A list that does not fill its first screen yet shows each row as it is found.
    if (!m_recordset->isComplete() && m_lastShown.isValid() && m_lastShown.elapsed() < kShowEveryMs &&
        (m_shown >= kFirstScreenRows || m_recordset->rowCount() == m_shown))
        return;
    showReadRows();
}

void ListGrid::loadAll() {
    if (!isLoading()) return;
    try {
        m_recordset->fetchAll();
    } catch (...) {
        showReadRows();
        throw;
    }
    showReadRows();
}

void ListGrid::adjustReadRows() {
    if (!m_readRowsAdjuster || !m_recordset) return;
    try {
        m_readRowsAdjuster->adjust(*m_recordset, std::min(m_shown, m_recordset->rowCount()), m_recordset->isComplete());
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("ListGrid.adjustReadRows()"), e);
    }
    if (m_recordset->isComplete()) m_readRowsAdjuster.reset();
}

void ListGrid::showReadRows() {
    adjustReadRows();
    const int read = m_recordset ? m_recordset->rowCount() : 0;
    if (read > m_shown) {
        m_model->startInsert(m_shown, read - 1);
        m_shown = read;
        m_lastShown.start();
        m_model->finishInsert();
        standOnKeyIfRead();
        // The first rows may have been none: the new ones bring the current row.
        if (currentRow() < 0 && !m_stand.bound) announceCurrentRow(0, -1, true);
        emit rowsRead();
    } else if (!isLoading()) {
        standOnKeyIfRead();
    }
    if (!isLoading()) {
        SliceReader::instance().remove(this);
        emit rowsComplete();
    }
}

void ListGrid::mapSources() {
    m_sources.assign(m_columns.size(), -1);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].dataField.isEmpty()) continue;
        if (m_recordset)
            m_sources[i] = m_recordset->fieldIndex(m_columns[i].dataField);
        else if (m_array)
            m_sources[i] = int(i) < m_array->columnCount() ? int(i) : -1;
    }
}

// A reset gives the header fresh sections, so widths and hidden states go on again afterwards.
void ListGrid::applyLayout() {
    for (size_t i = 0; i < m_columns.size(); ++i) {
        setColumnWidth(int(i), GridColumn::twipsToPixels(m_columns[i].widthTwips));
        setColumnHidden(int(i), !m_columns[i].visible);
    }
}

void ListGrid::announceCurrentRow(int wanted, int before, bool always) {
    m_quiet = true;
    if (rowCount() > 0 && gridColumnCount() > 0) {
        int column = 0;
        while (column < gridColumnCount() - 1 && isColumnHidden(column))
            ++column;
        setCurrentIndex(m_model->index(std::min(wanted, rowCount() - 1), column));
    }
    m_quiet = false;
    const int row = currentRow();
    if (row >= 0 && m_recordset && m_recordset->isOpen()) m_recordset->setPosition(row);
    if (always || row != before) emit currentRowChanged(row);
}

void ListGrid::onCurrentChanged(int row) {
    if (!m_quiet) m_stand.bound = false; // the user's move comes first
    if (row >= 0 && row < rowCount() && m_recordset && m_recordset->isOpen()) m_recordset->setPosition(row);
    if (!m_quiet) emit currentRowChanged(row);
}

bool ListGrid::removeBoundRow(int row) {
    if (!m_recordset || row < 0 || row >= m_shown) return false;
    const int before = currentRow();
    m_quiet = true;
    m_model->startRemove(row);
    m_recordset->removeRow(row);
    --m_shown;
    if (row < m_stand.searched) --m_stand.searched;
    m_model->finishRemove();
    m_quiet = false;
    const int now = currentRow();
    if (now >= 0) m_recordset->setPosition(now);
    // The view moved its current index off the row quietly, or kept its number for the next
    // record: the caller announces the new current record once its own state follows the rows.
    return row == before;
}

void ListGrid::announceCurrent() {
    emit currentRowChanged(currentRow());
}

void ListGrid::insertBoundRow(int at, const db::Recordset& from, int fromRow) {
    if (!m_recordset || at < 0 || at > m_shown) return;
    const int before = currentRow();
    m_quiet = true;
    m_model->startInsert(at, at);
    m_recordset->insertRowFrom(at, from, fromRow);
    ++m_shown;
    if (at < m_stand.searched) ++m_stand.searched;
    m_model->finishInsert();
    m_quiet = false;
    if (currentRow() >= 0) m_recordset->setPosition(currentRow());
    if (before < 0) announceCurrentRow(0, -1, true);
}

void ListGrid::replaceBoundRow(int row, const db::Recordset& from, int fromRow) {
    if (!m_recordset || row < 0 || row >= m_shown) return;
    m_recordset->replaceRowFrom(row, from, fromRow);
    m_model->rowChanged(row);
}

int ListGrid::rowCount() const {
    if (m_recordset) return m_shown;
    if (m_array) return m_array->rowCount();
    return 0;
}

int ListGrid::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ListGrid::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount() || gridColumnCount() == 0) return;
    const QModelIndex current = currentIndex();
    setCurrentIndex(m_model->index(row, current.isValid() ? current.column() : 0));
}

QVariant ListGrid::currentValue(const QString& field) const {
    const int row = currentRow();
    return row < 0 ? QVariant() : cellValue(row, field);
}

QVariant ListGrid::cellValue(int row, const QString& field) const {
    if (m_recordset) return m_recordset->value(row, m_recordset->fieldIndex(field));
    const int column = columnOfField(field);
    return column < 0 ? QVariant() : bareValue(row, column);
}

int ListGrid::sourceColumn(int column) const {
    return column >= 0 && size_t(column) < m_sources.size() ? m_sources[size_t(column)] : -1;
}

QVariant ListGrid::bareValue(int row, int column) const {
    const int source = sourceColumn(column);
    if (source < 0) return QVariant();
    if (m_recordset) return m_recordset->value(row, source);
    if (m_array) return m_array->valueOr(row, source);
    return QVariant();
}

QString ListGrid::cellText(int row, int column) const {
    if (column < 0 || column >= gridColumnCount()) return QString();
    const GridColumn& col = m_columns[size_t(column)];
    const int source = sourceColumn(column);
    if (source < 0 || col.format == GridColumn::Format::CheckBox) return QString();
    if (m_recordset && col.format == GridColumn::Format::None) {
        // The common cell: text straight from the recordset's compact cell.
        const QString text = m_recordset->text(row, source);
        return col.sex ? sexText(text) : text;
    }
    const QVariant value = bareValue(row, column);
    if (col.format == GridColumn::Format::Standard) return standardText(value);
    const QString text = plainText(value);
    return col.sex ? sexText(text) : text;
}

bool ListGrid::commitOpenEditor() {
    if (state() != QAbstractItemView::EditingState) return false;
    // The delegate's editor is a direct child of the viewport while it is open.
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow()) continue;
        commitData(child);
        closeEditor(child, QAbstractItemDelegate::NoHint);
        return true;
    }
    return false;
}

void ListGrid::inputMethodEvent(QInputMethodEvent* e) {
    const bool editing = state() == QAbstractItemView::EditingState;
    QTableView::inputMethodEvent(e);
    if (editing || state() != QAbstractItemView::EditingState) return;
    // An input method's text that opened a cell's editor is its first input, as a key's is: the
    // view opens the editor over the value, all of it selected, without giving it the text (a
    // price committed by an input method was lost and the cell kept its value).
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow()) continue;
        QWidget* to = child;
        while (to->focusProxy())
            to = to->focusProxy();
        QCoreApplication::sendEvent(to, e);
        return;
    }
}

void ListGrid::keyPressEvent(QKeyEvent* e) {
    const bool paste =
        e->matches(QKeySequence::Paste) || (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ShiftModifier);
    if (!paste || !m_editable || state() == QAbstractItemView::EditingState || !currentIndex().isValid()) {
        QTableView::keyPressEvent(e);
        return;
    }
    // A paste on a cell not being edited is the cell's new text, as a key typed there is: the view
    // would take it for no key at all and drop it without a word. The editor opens over the value
    // and the paste replaces it, by the editor's own path.
    e->accept();
    if (!edit(currentIndex(), QAbstractItemView::EditKeyPressed, e)) return;
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow()) continue;
        QWidget* to = child;
        while (to->focusProxy())
            to = to->focusProxy();
        if (auto* line = qobject_cast<QLineEdit*>(to)) line->selectAll();
        QKeyEvent again(e->type(), e->key(), e->modifiers(), e->text());
        QCoreApplication::sendEvent(to, &again);
        return;
    }
}

QModelIndex ListGrid::cellTakingText(const QPoint& at) const {
    const QModelIndex index = indexAt(at);
    return m_editable && state() != QAbstractItemView::EditingState && index.isValid() &&
                   (index.flags() & Qt::ItemIsEditable)
               ? index
               : QModelIndex();
}

bool ListGrid::typeIntoCell(const QModelIndex& index, const QString& text) {
    if (!m_editable || state() == QAbstractItemView::EditingState || !index.isValid() ||
        !(index.flags() & Qt::ItemIsEditable))
        return false;
    setCurrentIndex(index);
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr)) return false;
    QWidget* to = indexWidget(index);
    while (to && to->focusProxy())
        to = to->focusProxy();
    auto* line = qobject_cast<QLineEdit*>(to);
    if (!line) return to != nullptr;
    line->setFocus();
    // Through the editor's own path, as typing: its rule for what it holds applies to the text.
    line->selectAll();
    line->insert(text);
    return true;
}

void ListGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton) {
        const QModelIndex index = cellTakingText(e->position().toPoint());
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QString text =
            clipboard->text(clipboard->supportsSelection() ? QClipboard::Selection : QClipboard::Clipboard);
        if (index.isValid() && !text.isEmpty() && typeIntoCell(index, text)) {
            e->accept();
            return;
        }
    }
    QTableView::mouseReleaseEvent(e);
}

void ListGrid::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasText() && cellTakingText(e->position().toPoint()).isValid()) {
        e->acceptProposedAction();
        return;
    }
    QTableView::dragEnterEvent(e);
}

void ListGrid::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasText() && cellTakingText(e->position().toPoint()).isValid()) {
        e->acceptProposedAction();
        return;
    }
    QTableView::dragMoveEvent(e);
}

void ListGrid::dropEvent(QDropEvent* e) {
    const QModelIndex index = cellTakingText(e->position().toPoint());
    if (!e->mimeData()->hasText() || !index.isValid()) {
        QTableView::dropEvent(e);
        return;
    }
    // Copied, never moved: the box the text was dragged from keeps it.
    if (e->possibleActions() & Qt::CopyAction) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->acceptProposedAction();
    }
    typeIntoCell(index, e->mimeData()->text());
}

void ListGrid::setEditable(bool editable) {
    if (m_editable == editable) return;
    m_editable = editable;
    viewport()->setAcceptDrops(editable);
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers);
    viewport()->update();
}

void ListGrid::setRowStyler(RowStyler styler) {
    m_rowStyler = std::move(styler);
    viewport()->update();
}

void ListGrid::setCellStyler(CellStyler styler) {
    m_cellStyler = std::move(styler);
    viewport()->update();
}

// --- Columns from the column settings --------------------------------------------------------

namespace modTrueDBGrid {

void setColumns(ListGrid* grid, const XArray& columns) {
    if (!grid) throw AppError::objectNotSet();
    using namespace modXArrayDB;
    std::vector<std::pair<int, GridColumn>> built;
    built.reserve(size_t(columns.rowCount()));
    for (int r = 0; r < columns.rowCount(); ++r) {
        GridColumn c;
        c.caption = columns.value(r, kColCaption).toString();
        c.alignment = columns.value(r, kColAlignment).toInt();
        c.dataField = columns.value(r, kColDataField).toString();
        c.sex = c.dataField.toUpper() == QLatin1String("SEX");
        c.headerAlignment = columns.value(r, kColHeaderAlignment).toInt();
        const QString format = columns.value(r, kColNumberFormat).toString();
        if (format == QLatin1String("Standard"))
            c.format = GridColumn::Format::Standard;
        else if (format == QLatin1String("CheckBox"))
            c.format = GridColumn::Format::CheckBox;
        c.visible = columns.value(r, kColVisible).toInt() != 0;
        c.widthTwips = columns.value(r, kColWidth).toInt();
        c.fetchStyle = columns.value(r, kColFetchStyle).toInt() != 0;
        c.locked = columns.value(r, kColLocked).toInt() != 0;
        built.emplace_back(columns.value(r, kColIdx).toInt(), c);
    }
    // All columns go in under one reset: rebuilding column by column would show the bound rows
    // again after every one of them.
    std::vector<GridColumn> ordered;
    ordered.reserve(built.size());
    for (const auto& [position, column] : built) {
        if (position < 0 || size_t(position) > ordered.size()) {
            grid->clearColumns();
            throw AppError::subscriptOutOfRange();
        }
        ordered.insert(ordered.begin() + position, column);
    }
    grid->setGridColumns(std::move(ordered));
}

} // namespace modTrueDBGrid
