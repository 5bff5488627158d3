#include "app/print/reportlayout.h"

#include "app/core/apperror.h"

#include <algorithm>

namespace report {

Layout::Layout(const Definition& def, int rowCount, const std::vector<std::pair<int, int>>& tallRows, int lineHeight)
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
        const int pageRoom = m_footerTop - start;
        // Room for every piece at once: over a long list, growing the vectors step by step took
        // several times the walk itself (each step fresh memory, copied into).
        size_t pieces = size_t(m_rows);
        for (const auto& t : tallRows)
            if (t.second > pageRoom) pieces += 2 + size_t(t.second / std::max(1, pageRoom - lineHeight));
        m_pieces.reserve(pieces);
        m_pageStarts.reserve(pieces / size_t(std::max(1, m_capacity)) + 2);
        m_pageStarts.push_back(0);
        int y = firstStart;
        auto newPage = [&] {
            m_pageStarts.push_back(int(m_pieces.size()));
            y = start;
        };
        auto pageIsEmpty = [&] { return m_pageStarts.back() == int(m_pieces.size()); };
        auto tall = tallRows.begin();
        for (int row = 0; row < m_rows; ++row) {
            int h = m_detail;
            while (tall != tallRows.end() && tall->first < row)
                ++tall;
            if (tall != tallRows.end() && tall->first == row) h = std::max(m_detail, tall->second);
            if (y + h > m_footerTop && (h <= pageRoom || m_footerTop - y < m_detail + lineHeight) && !pageIsEmpty())
                newPage();
            // Longer than the room left: in pieces, each page taking what fits above its footer
            // less a line, which the line begun at the piece's end takes.
            int offset = 0;
            while (y + (h - offset) > m_footerTop) {
                const int part = std::max(1, m_footerTop - y - lineHeight);
                m_pieces.push_back({row, y, offset, part});
                offset += part;
                newPage();
            }
            m_pieces.push_back({row, y, offset, offset > 0 ? h - offset : -1});
            y += h - offset;
        }
        m_pages = int(m_pageStarts.size());
        m_end = y;
        m_footerOwnPage = y + m_reportFooter > m_footerTop;
        if (m_footerOwnPage) ++m_pages;
        m_pageStarts.push_back(int(m_pieces.size()));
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
    if (!m_pageStarts.empty()) {
        const int at = m_pageStarts[std::min<size_t>(page, m_pageStarts.size() - 1)];
        return at < int(m_pieces.size()) ? m_pieces[size_t(at)].row : m_rows;
    }
    return std::min(m_rows, m_firstCapacity + (page - 1) * m_capacity);
}

int Layout::rowsOnPlainPage(int page) const {
    const int capacity = page == 0 ? m_firstCapacity : m_capacity;
    return std::clamp(m_rows - firstRow(page), 0, capacity);
}

int Layout::rowsOn(int page) const {
    if (page < 0 || (m_pages > 0 && page >= m_pages)) return 0;
    if (!m_pageStarts.empty()) {
        if (size_t(page) + 1 >= m_pageStarts.size()) return 0;
        return m_pageStarts[size_t(page) + 1] - m_pageStarts[size_t(page)];
    }
    return rowsOnPlainPage(page);
}

int Layout::pageOfRow(int row) const {
    if (!m_pageStarts.empty()) {
        const auto piece =
            std::lower_bound(m_pieces.begin(), m_pieces.end(), row, [](const Piece& p, int r) { return p.row < r; });
        const int at = int(piece - m_pieces.begin());
        return int(std::upper_bound(m_pageStarts.begin(), m_pageStarts.end() - 1, at) - m_pageStarts.begin()) - 1;
    }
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
    const int n = rowsOn(page);
    if (!m_pageStarts.empty()) {
        for (int i = m_pageStarts[size_t(page)]; i < m_pageStarts[size_t(page)] + n; ++i) {
            const Piece& piece = m_pieces[size_t(i)];
            bands.append({BandKind::Detail, piece.top, piece.row, piece.offset, piece.height});
        }
        if (n > 0) y = m_end;
    } else {
        const int first = firstRow(page);
        for (int i = 0; i < n; ++i, y += m_detail)
            bands.append({BandKind::Detail, y, first + i});
    }
    if (page == m_pages - 1) bands.append({BandKind::ReportFooter, y, -1});
    bands.append({BandKind::PageFooter, m_footerTop, -1});
    return bands;
}

} // namespace report
