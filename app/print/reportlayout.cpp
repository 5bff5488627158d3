#include "app/print/reportlayout.h"

#include "app/core/apperror.h"

#include <algorithm>

namespace report {

Layout::Layout(const Definition& def, int rowCount, const std::vector<std::pair<int, int>>& tallRows)
    : m_rows(std::max(0, rowCount)) {
    m_top = def.marginTop;
    m_footerTop = def.paperHeight - def.marginBottom - def.pageFooter.height;
    m_reportHeader = def.reportHeader.height;
    m_pageHeader = def.pageHeader.height;
    m_detail = def.detail.height;
    m_reportFooter = def.reportFooter.height;
    const int firstStart = m_top + m_reportHeader + m_pageHeader;
    const int start = m_top + m_pageHeader;
    if (m_detail <= 0 || m_footerTop - firstStart < m_detail || m_footerTop - start < m_reportFooter)
        throw AppError(5, QStringLiteral("Invalid procedure call or argument: the bands of ") + def.name +
                              QStringLiteral(" leave no room for a row"));
    m_firstCapacity = (m_footerTop - firstStart) / m_detail;
    m_capacity = (m_footerTop - start) / m_detail;

    if (!tallRows.empty()) {
        // Row by row: a row that would reach into the page footer opens the next page.
        m_starts.push_back(0);
        m_tops.resize(m_rows);
        auto tall = tallRows.begin();
        int y = firstStart;
        for (int row = 0; row < m_rows; ++row) {
            int h = m_detail;
            while (tall != tallRows.end() && tall->first < row)
                ++tall;
            if (tall != tallRows.end() && tall->first == row) h = std::min(tall->second, m_footerTop - start);
            if (y + h > m_footerTop) {
                m_starts.push_back(row);
                y = start;
            }
            m_tops[row] = y;
            y += h;
        }
        m_pages = int(m_starts.size());
        m_end = y;
        m_footerOwnPage = y + m_reportFooter > m_footerTop;
        if (m_footerOwnPage) ++m_pages;
        m_starts.push_back(m_rows);
        return;
    }

    int rowPages = 1;
    if (m_rows > m_firstCapacity) rowPages += (m_rows - m_firstCapacity + m_capacity - 1) / m_capacity;
    m_pages = rowPages;
    const int last = rowPages - 1;
    const int end = (last == 0 ? firstStart : start) + rowsOn(last) * m_detail;
    m_footerOwnPage = end + m_reportFooter > m_footerTop;
    if (m_footerOwnPage) ++m_pages;
}

int Layout::firstRow(int page) const {
    if (page <= 0) return 0;
    if (!m_starts.empty()) return m_starts[std::min<size_t>(page, m_starts.size() - 1)];
    return std::min(m_rows, m_firstCapacity + (page - 1) * m_capacity);
}

int Layout::rowsOnPlainPage(int page) const {
    const int capacity = page == 0 ? m_firstCapacity : m_capacity;
    return std::clamp(m_rows - firstRow(page), 0, capacity);
}

int Layout::rowsOn(int page) const {
    if (page < 0 || (m_pages > 0 && page >= m_pages)) return 0;
    if (!m_starts.empty()) return firstRow(page + 1) - firstRow(page);
    return rowsOnPlainPage(page);
}

int Layout::pageOfRow(int row) const {
    if (!m_starts.empty())
        return int(std::upper_bound(m_starts.begin(), m_starts.end() - 1, row) - m_starts.begin()) - 1;
    if (row < m_firstCapacity) return 0;
    return 1 + (row - m_firstCapacity) / m_capacity;
}

QList<PlacedBand> Layout::page(int page) const {
    QList<PlacedBand> bands;
    if (page < 0 || page >= m_pages) return bands;
    int y = m_top;
    if (page == 0) {
        bands.append({BandKind::ReportHeader, y, -1});
        y += m_reportHeader;
    }
    bands.append({BandKind::PageHeader, y, -1});
    y += m_pageHeader;
    const int first = firstRow(page);
    const int n = rowsOn(page);
    for (int i = 0; i < n; ++i, y += m_detail) {
        if (!m_tops.empty()) y = m_tops[first + i];
        bands.append({BandKind::Detail, y, first + i});
    }
    if (!m_tops.empty() && n > 0) y = m_end;
    if (page == m_pages - 1) bands.append({BandKind::ReportFooter, y, -1});
    bands.append({BandKind::PageFooter, m_footerTop, -1});
    return bands;
}

} // namespace report
