#include "app/print/reportdocument.h"

#include "app/core/apperror.h"
#include "app/core/twips.h"
#include "app/db/connection.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

namespace {

// Space under the last line of a row that grew for its text, before the next row.
constexpr int kRowGap = 40;

void applyPage(Definition& def, const PageSetup& page) {
    def.paperWidth = page.paperWidth;
    def.paperHeight = page.paperHeight;
    def.marginLeft = page.marginLeft;
    def.marginTop = page.marginTop;
    def.marginRight = page.marginRight;
    def.marginBottom = page.marginBottom;
}

} // namespace

Document::Document(Definition def, db::Recordset rows, const QDate& printDate)
    : Document(std::move(def), std::make_shared<db::Recordset>(std::move(rows)), printDate) {
    prepareAll();
}

Document::Document(Definition def, std::shared_ptr<db::Recordset> rows, const QDate& printDate, RowsRead rowsRead,
                   OwnRows ownRows)
    : m_def(std::move(def)), m_fitter(m_def.fontFamily), m_rows(std::move(rows)), m_rowsRead(std::move(rowsRead)),
      m_ownRows(std::move(ownRows)), m_rowsFillStamp(m_rows->fillStamp()),
      m_printDate(printDate.isValid() ? printDate.toString(QStringLiteral("yyyy-MM-dd")) : QString()) {
    bindColumns();
}

void Document::bindColumns() {
    m_columns.clear();
    for (const Control& c : m_def.detail.controls) {
        if (c.field.isEmpty()) continue;
        const int col = m_rows->fieldIndex(c.field);
        if (col < 0)
            throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                                "requested name or ordinal: ") +
                                     c.field);
        m_columns.insert(&c, col);
    }
}

bool Document::isReading() const {
    return !m_rows->isComplete();
}

int Document::rowsRead() const {
    return m_rows->rowCount();
}

double Document::measuredPart() const {
    if (m_prepared) return 1;
    return isReading() || m_rows->rowCount() == 0 ? 0 : double(m_measured) / m_rows->rowCount();
}

bool Document::listedRowsLost() const {
    return m_ownRows && (!m_rows->isOpen() || m_rows->isCut() || m_rows->fillStamp() != m_rowsFillStamp);
}

void Document::takeOwnRows() {
    m_rows = m_ownRows();
    m_ownRows = {};
    m_rowsFillStamp = m_rows->fillStamp();
    m_counted = false;
    m_measured = 0;
    m_tallRows.clear();
    bindColumns();
}

bool Document::measureRead(const QElapsedTimer& clock, int budgetMs) {
    // Slices small enough that a long text still returns within the budget.
    constexpr int kMeasureSlice = 1000;
    const int rows = m_rows->rowCount();
    while (m_measured < rows) {
        const int to = std::min(rows, m_measured + kMeasureSlice);
        measureRows(m_measured, to);
        m_measured = to;
        if (clock.elapsed() >= budgetMs && m_measured < rows) return false;
    }
    return true;
}

bool Document::prepareSome(int budgetMs) {
    return prepareFor(budgetMs, false);
}

void Document::prepareAll() {
    while (!prepareFor(std::numeric_limits<int>::max(), true)) {
    }
}

bool Document::prepareFor(int budgetMs, bool readListed) {
    if (m_prepared) return true;
    // Slices small enough that a slow disk still returns within the budget.
    constexpr int kReadSlice = 2000;
    QElapsedTimer clock;
    clock.start();
    if (listedRowsLost()) takeOwnRows();
    while (!m_rows->isComplete()) {
        // Another holder is the list reading these rows: its slices bring them.
        if (!readListed && m_ownRows && m_rows.use_count() > 1) {
            measureRead(clock, budgetMs);
            return false;
        }
        m_rows->fetchMore(kReadSlice);
        if (clock.elapsed() >= budgetMs && !m_rows->isComplete()) return false;
    }
    if (listedRowsLost()) {
        takeOwnRows();
        return false;
    }
    if (!m_counted) {
        m_counted = true;
        if (m_rowsRead) m_rowsRead(m_def, m_rows->rowCount());
    }
    if (!measureRead(clock, budgetMs)) return false;
    // One entry per row, the tallest, in row order.
    std::sort(m_tallRows.begin(), m_tallRows.end());
    std::vector<std::pair<int, int>> rowsOnce;
    for (const auto& t : m_tallRows) {
        if (!rowsOnce.empty() && rowsOnce.back().first == t.first)
            rowsOnce.back().second = std::max(rowsOnce.back().second, t.second);
        else
            rowsOnce.push_back(t);
    }
    m_tallRows = std::move(rowsOnce);
    m_layout = Layout(m_def, m_rows->rowCount(), m_tallRows);
    m_prepared = true;
    return true;
}

FittedText Document::fit(const Control& c, const QString& text, BandKind band) const {
    return fit(c, text, band, m_fitter);
}

FittedText Document::fit(const Control& c, const QString& text, BandKind band, const TextFitter& fitter) const {
    const double points = c.pointSize > 0 ? c.pointSize : m_def.pointSize;
    // A detail text may take the band's height below its top; other bands keep to the box.
    const double room = band == BandKind::Detail ? std::max(c.height, m_def.detail.height - c.top) : c.height;
    return fitter.fit(text, points, c.bold, textBox(c).width, room);
}

void Document::measureRows(int from, int to) {
    const Band& detail = m_def.detail;
    for (const Control& c : detail.controls) {
        if (!c.isBound()) continue;
        const double points = c.pointSize > 0 ? c.pointSize : m_def.pointSize;
        const double width = textBox(c).width;
        // A number in a number format: its length alone tells most, without writing it.
        const int col = c.expression || c.format.isEmpty() ? -1 : m_columns.value(&c, -1);
        const NumberFormat number = numberFormat(c.format);
        const int numberChars =
            col < 0 ? 0 : m_fitter.surelyOneLineChars(QStringLiteral("0123456789,.-"), points, c.bold, width);
        for (int row = from; row < to; ++row) {
            if (col >= 0) {
                const db::CellType type = m_rows->cellType(row, col);
                if (type == db::CellType::Null) continue;
                if (type == db::CellType::Integer || type == db::CellType::Real) {
                    const int most = numberTextLength(m_rows->value(row, col).toDouble(), number);
                    if (most >= 0 && most <= numberChars) continue;
                }
            }
            const QString value = text(c, row, 0);
            // A value that fits on one line never makes its row taller. Its characters' summed
            // advances tell that for nearly all values without shaping them.
            if (m_fitter.surelyOneLine(value, points, c.bold, width)) continue;
            const FittedText f = fit(c, value, BandKind::Detail);
            const int needed = c.top + int(std::ceil(f.height())) + kRowGap;
            if (f.lines.size() < 2 || needed <= detail.height) continue;
            m_tallRows.emplace_back(row, needed);
        }
    }
}

QString Document::setPageSetup(const PageSetup& page) {
    Definition def = m_def;
    applyPage(def, page);
    auto mm = [](int twipsLength) { return QString::number(twipsLength * 25.4 / twips::kPerInch, 'f', 1); };
    if (def.contentWidth() < m_def.usedWidth())
        return QStringLiteral("所选纸张去掉左右页边距后宽 %1 毫米，本报表的各列需要 %2 毫米，无法排版。"
                              "请选择更宽的纸张、横向或更窄的页边距。")
            .arg(mm(std::max(0, def.contentWidth())), mm(m_def.usedWidth()));
    try {
        Layout layout(def, m_rows->rowCount(), m_tallRows);
        m_layout = layout;
    } catch (const AppError&) {
        return QStringLiteral("所选纸张去掉上下页边距后高 %1 毫米，放不下表头、页脚和一行数据，无法排版。"
                              "请选择更高的纸张或更窄的页边距。")
            .arg(mm(std::max(0, def.paperHeight - def.marginTop - def.marginBottom)));
    }
    // Only the page changes: the controls keep their places (the bound ones are looked up by
    // their address), and the texts their columns.
    applyPage(m_def, page);
    return QString();
}

QString Document::text(const Control& c, int row, int page) const {
    if (c.expression) return formatValue(c.expression(*m_rows, row), c.format);
    if (!c.field.isEmpty()) {
        const int col = m_columns.value(&c, -1);
        if (col < 0 || row < 0) return QString();
        // Plain fields skip the QVariant: most cells of a long list are texts.
        if (c.format.isEmpty() && m_rows->cellType(row, col) != db::CellType::Real) return m_rows->text(row, col);
        return formatValue(m_rows->value(row, col), c.format);
    }
    return expandPlaceholders(c.text, m_printDate, page + 1, m_layout.pageCount());
}

std::shared_ptr<Document> prepare(db::Connection& conn, Definition def, const QString& sql, const QVariantList& params,
                                  const QDate& printDate) {
    db::Recordset rows = conn.query(sql, params);
    return std::make_shared<Document>(std::move(def), std::move(rows), printDate);
}

} // namespace report
