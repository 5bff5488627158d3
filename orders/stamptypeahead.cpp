#include "orders/stamptypeahead.h"

#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/core/twips.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/showntext.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <limits>

// The type-ahead list's rows: the indexes of the matching stamps, so a filter over 100,000 stamps
// builds no row objects. The view is handed them a few hundred at a time as it scrolls down to
// them: a view told of every match at once lays out a row header section for each, which for a key
// matching most of 300,000 stamps took longer than the key may.
class StampChoiceModel : public QAbstractTableModel {
public:
    explicit StampChoiceModel(QObject* parent) : QAbstractTableModel(parent) {}
    void setRows(const StampChoices* stamps, std::vector<int> rows) {
        beginResetModel();
        m_stamps = stamps;
        m_rows = std::move(rows);
        m_shown = std::min(int(m_rows.size()), kShownStep);
        endResetModel();
    }
    // Hits of stamps read after the filter: they follow the ones before, so the rows shown stay.
    void appendRows(const std::vector<int>& rows) {
        if (rows.empty()) return;
        m_rows.insert(m_rows.end(), rows.begin(), rows.end());
        showUpTo(kShownStep);
    }
    bool isEmpty() const { return m_rows.empty(); }
    int stampRow(int row) const { return row >= 0 && row < m_shown ? m_rows[size_t(row)] : -1; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_shown; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && m_shown < int(m_rows.size());
    }
    void fetchMore(const QModelIndex& parent) override {
        if (!parent.isValid()) showUpTo(m_shown + kShownStep);
    }
    // The view whose cells show the rows: a code or name is given as far as its cell can show it.
    void setView(const QTableView* view) { m_view = view; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !m_stamps || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
        const int column = index.column();
        // A name of a million characters laid out whole took the drop-down a second at every key
        // that listed it: the cell gets what its width can show, cut before it is even decoded.
        const QFont font = m_view ? m_view->font() : QFont();
        const int width = m_view ? m_view->columnWidth(column) : 0;
        const int most = m_view ? 4 * (shownText::mostShown(font, width) + 1) : std::numeric_limits<int>::max();
        const StampRef s = m_stamps->at(m_rows[size_t(index.row())], most);
        switch (column) {
        case 0:
            return QString::number(s.stampId);
        case 1:
            return m_view ? shownText::cut(s.stampCode, font, width) : s.stampCode;
        case 2:
            return m_view ? shownText::cut(s.stampName, font, width) : s.stampName;
        default:
            return s.unitName;
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char* captions[] = {"邮品编码", "志号", "邮品", "单位"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(captions[section]);
        return {};
    }

private:
    static constexpr int kShownStep = 200;
    void showUpTo(int rows) {
        rows = std::min(rows, int(m_rows.size()));
        if (rows <= m_shown) return;
        beginInsertRows({}, m_shown, rows - 1);
        m_shown = rows;
        endInsertRows();
    }

    const StampChoices* m_stamps = nullptr;
    const QTableView* m_view = nullptr;
    std::vector<int> m_rows;
    int m_shown = 0; // the rows the view is told of
};

namespace {
// The stamps are read while the window is open in short turns of the event loop, each a few
// queries of kStampBatch stamps for up to kStepMs, so typing and painting go on between them (a
// turn of a fixed 10,000 stamps kept a large catalogue's window from its events for 100 ms).
constexpr int kStampBatch = 1000;
constexpr int kStepMs = 10;
// The 志号 column: its width before the codes are measured, the most it grows to, and the room a
// cell leaves around its text.
constexpr int kCodeWidth = 70;
constexpr int kCodeWidthMaxTwips = 4500;
constexpr int kCellMargins = 12;
} // namespace

StampTypeAhead::StampTypeAhead(QWidget* window, QLineEdit* box) : m_window(window), m_box(box) {
    m_view = new QTableView(window);
    m_view->setObjectName(QStringLiteral("tdgStamp"));
    m_model = new StampChoiceModel(m_view);
    m_model->setView(m_view);
    m_view->setModel(m_model);
    modCommon::setGridStyle(m_view);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows of one fixed height, so a list of 100,000 matches costs the view nothing per row.
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setColumnWidth(0, 70);
    m_view->setColumnWidth(1, kCodeWidth);
    m_view->setColumnWidth(2, 130);
    m_view->resize(twips::toPixels(5000), twips::toPixels(2500));
    m_view->hide();
    m_view->installEventFilter(this);
    connect(m_view, &QTableView::doubleClicked, this, &StampTypeAhead::stampChosen);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_view->setColumnWidth(1, kCodeWidth);
        fitCodes(0, m_model->rowCount() - 1);
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { fitCodes(first, last); });
}

void StampTypeAhead::fitCodes(int first, int last) {
    const QFontMetrics metrics(m_view->font());
    // Codes are short; one typed as long as a name is cut past a width the list can spare.
    const int most = twips::toPixels(kCodeWidthMaxTwips);
    const int chars = shownText::mostShown(m_view->font(), most) + 1;
    int width = m_view->columnWidth(1);
    for (int row = first; row <= last && width < most; ++row) {
        const int stamp = m_model->stampRow(row);
        if (stamp < 0) continue;
        width = std::max(width, metrics.horizontalAdvance(m_stamps.at(stamp, chars).stampCode) + kCellMargins);
    }
    width = std::min(width, most);
    if (width == m_view->columnWidth(1)) return;
    m_view->setColumnWidth(1, width);
    if (m_view->isVisible()) place();
}

void StampTypeAhead::load() {
    m_model->setRows(&m_stamps, {});
    m_following.clear();
    m_stamps.restart();
    m_readFailed = false;
    // The first step reads the units and the stamps without a code; a data file that cannot be
    // read fails here, as the window opens.
    m_stamps.readMore(modCommonDB::gConn(), kStampBatch);
    if (!m_stepQueued) {
        m_stepQueued = true;
        QTimer::singleShot(0, this, &StampTypeAhead::readStep);
    }
}

void StampTypeAhead::readStep() {
    m_stepQueued = false;
    QElapsedTimer step;
    step.start();
    bool more = true;
    while ((more = readMore(kStampBatch)) && step.elapsed() < kStepMs) {
    }
    follow();
    if (more) {
        m_stepQueued = true;
        QTimer::singleShot(0, this, &StampTypeAhead::readStep);
    }
}

void StampTypeAhead::follow() {
    if (m_following.isEmpty() || m_filtered >= m_stamps.size()) return;
    const std::vector<int> rows = m_stamps.filter(m_following, m_filtered);
    m_filtered = m_stamps.size();
    if (rows.empty()) return;
    const bool first = m_model->isEmpty();
    m_model->appendRows(rows);
    if (first) {
        m_view->selectRow(0);
        show();
    }
}

bool StampTypeAhead::readMore(int rows) {
    if (m_stamps.isComplete() || m_readFailed) return false;
    try {
        return m_stamps.readMore(modCommonDB::gConn(), rows);
    } catch (const std::exception& e) {
        m_readFailed = true;
        modCommon::reportError(QStringLiteral("StampTypeAhead.readMore()"), e);
        return false;
    }
}

void StampTypeAhead::filter(const QString& text) {
    // A key typed before the stamps are all read finds among those read so far; the hits of the
    // stamps read later are added as they come (readStep), without another key. Reading the rest
    // first kept a large catalogue's window from its keys for the whole read.
    std::vector<int> rows = m_stamps.filter(text);
    m_following = text;
    m_filtered = m_stamps.size();
    const bool any = !rows.empty();
    m_model->setRows(&m_stamps, std::move(rows));
    if (any) {
        m_view->selectRow(0);
        show();
    } else {
        m_view->hide();
    }
}

void StampTypeAhead::show() {
    if (m_view->isVisible()) return;
    place();
    m_view->move(m_box->mapTo(m_window, QPoint(0, m_box->height())));
    m_view->raise();
    m_view->show();
}

void StampTypeAhead::place() {
    // As wide as its columns with the unit's heading whole beside the scroll bar, in the font it
    // shows in now; a width of its own cut 单位 in half.
    m_view->ensurePolished();
    QHeaderView* columns = m_view->horizontalHeader();
    const int width = columns->sectionSize(0) + columns->sectionSize(1) + columns->sectionSize(2) +
                      columns->sectionSizeHint(3) + m_view->verticalScrollBar()->sizeHint().width() +
                      2 * m_view->frameWidth();
    m_view->resize(std::max(width, twips::toPixels(5000)), m_view->height());
    // The unit takes the rest up to the scroll bar's place, whether the bar shows or not: a
    // stretched last column kept the width it had before the rows came and ran under the bar.
    columns->resizeSection(3, m_view->width() - (width - columns->sectionSizeHint(3)));
}

void StampTypeAhead::hide() {
    // Closed (a stamp taken, Escape, the band cleared): later stamps do not open it again.
    m_following.clear();
    m_view->hide();
}

bool StampTypeAhead::isVisible() const {
    return m_view->isVisible();
}

int StampTypeAhead::rowCount() const {
    return m_model->rowCount();
}

std::optional<StampRef> StampTypeAhead::current() const {
    const int row = m_model->stampRow(m_view->currentIndex().row());
    if (row < 0) return std::nullopt;
    return m_stamps.at(row);
}

bool StampTypeAhead::boxKey(const QKeyEvent* key) {
    if (!m_view->isVisible()) return false;
    const int row = m_view->currentIndex().row();
    // The rows the list shows, grown to hold the wanted one when there are hits enough.
    auto reach = [this](int wanted) {
        while (wanted >= m_model->rowCount() && m_model->canFetchMore({}))
            m_model->fetchMore({});
        return m_model->rowCount();
    };
    switch (key->key()) {
    case Qt::Key_Up:
        if (row > 0) m_view->selectRow(row - 1);
        return true;
    case Qt::Key_Down:
        if (row + 1 < reach(row + 1)) m_view->selectRow(row + 1);
        return true;
    case Qt::Key_PageDown:
        m_view->selectRow(qMin(reach(row + 10) - 1, row + 10));
        return true;
    case Qt::Key_PageUp:
        m_view->selectRow(qMax(0, row - 10));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit stampChosen();
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    default:
        return false;
    }
}

void StampTypeAhead::boxLeft() {
    if (!m_view->hasFocus()) hide();
}

bool StampTypeAhead::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit stampChosen();
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            m_box->setFocus();
            return true;
        }
    } else if (watched == m_view && event->type() == QEvent::FocusOut) {
        if (!m_box->hasFocus()) hide();
    }
    return QObject::eventFilter(watched, event);
}
