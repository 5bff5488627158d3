#include "app/print/reportlayout.h"

#include "app/core/apperror.h"

#include <algorithm>

namespace report {

Layout::Layout(const Definition& def, int rowCount) : m_rows(std::max(0, rowCount)) {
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
    return std::min(m_rows, m_firstCapacity + (page - 1) * m_capacity);
}

int Layout::rowsOn(int page) const {
    if (page < 0 || (m_pages > 0 && page >= m_pages)) return 0;
    const int capacity = page == 0 ? m_firstCapacity : m_capacity;
    return std::clamp(m_rows - firstRow(page), 0, capacity);
}

int Layout::pageOfRow(int row) const {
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
    for (int i = 0; i < n; ++i, y += m_detail)
        bands.append({BandKind::Detail, y, first + i});
    if (page == m_pages - 1) bands.append({BandKind::ReportFooter, y, -1});
    bands.append({BandKind::PageFooter, m_footerTop, -1});
    return bands;
}

} // namespace report
