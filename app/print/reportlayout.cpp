/*
 * Places a print-out's bands on pages, in twips: the report header opens page 0, each page has a
 * page header and a page footer, and detail rows fill the room between. The fields serve two
 * modes. When the constructor gets no tall rows, every page holds a fixed number of rows and
 * positions are found by arithmetic. Otherwise walk places each row as one or more pieces, and
 * m_pageStarts holds each page's first piece index followed by a closing end index. growing()
 * begins an empty layout that addRows extends in row order, and finish adds the report footer,
 * which may need a page of its own.
 */
#include "app/print/reportlayout.h"

#include "app/core/apperror.h"

#include <algorithm>

namespace report {

// E.g. marginTop 1440, paperHeight 15840, marginBottom 1440 and a page footer of 360 give
// m_footerTop 14040; with a report header of 720, a page header of 360 and a detail band of 300,
// the first page takes (14040-2520)/300 = 38 rows and later pages (14040-1800)/300 = 40.
void Layout::setBands(const Definition& def) {
    m_top = def.marginTop;
    m_footerTop = def.paperHeight - def.marginBottom - def.pageFooter.height;
    m_reportHeader = def.reportHeader.height;
    m_pageHeader = def.pageHeader.height;
    m_detail = def.detail.height;
    m_reportFooter = def.reportFooter.height;
    const int firstStart = m_top + m_reportHeader + m_pageHeader;
    const int start = m_top + m_pageHeader;
    // Rejects bands that leave no room for one detail row on page 0, or for the report footer
    // below a later page's header; the m_detail <= 0 test also keeps the divisions below from
    // dividing by zero.
    if (m_detail <= 0 || m_footerTop - firstStart < m_detail || m_footerTop - start < m_reportFooter)
        throw AppError(5, QStringLiteral("Invalid procedure call or argument: the bands of ") + def.name +
                              QStringLiteral(" leave no room for a row"));
    m_firstCapacity = (m_footerTop - firstStart) / m_detail;
    m_capacity = (m_footerTop - start) / m_detail;
}

Layout::Layout(const Definition& def, int rowCount, const std::vector<std::pair<int, int>>& tallRows, int lineHeight) {
    setBands(def);
    const int rows = std::max(0, rowCount);
    if (!tallRows.empty()) {
        m_lineHeight = lineHeight;
        // Room for every piece at once: over a long list, growing the vectors step by step took
        // several times the walk itself (each step fresh memory, copied into).
        const int pageRoom = m_footerTop - m_top - m_pageHeader;
        // The estimate is one piece per row, plus, for each row taller than a page, two more and
        // its height divided by a page's room less a line.
        size_t pieces = size_t(rows);
        for (const auto& t : tallRows)
            if (t.second > pageRoom) pieces += 2 + size_t(t.second / std::max(1, pageRoom - lineHeight));
        m_pieces.reserve(pieces);
        m_pageStarts.reserve(pieces / size_t(std::max(1, m_capacity)) + 2);
        m_pageStarts = {0, 0};
        m_end = m_top + m_reportHeader + m_pageHeader;
        walk(rows, tallRows);
        placeReportFooter();
        return;
    }

    // E.g. 100 rows with capacities 38 and 40 give 1 + ceil(62/40) = 3 pages, the last holding 22
    // rows; no rows still give one page.
    m_rows = rows;
    int rowPages = 1;
    if (m_rows > m_firstCapacity) rowPages += (m_rows - m_firstCapacity + m_capacity - 1) / m_capacity;
    m_pages = rowPages;
    const int last = rowPages - 1;
    const int end =
        (last == 0 ? m_top + m_reportHeader + m_pageHeader : m_top + m_pageHeader) + rowsOn(last) * m_detail;
    // The report footer follows the last row and takes a page of its own when it would reach into
    // the page footer.
    m_footerOwnPage = end + m_reportFooter > m_footerTop;
    if (m_footerOwnPage) ++m_pages;
}

Layout Layout::growing(const Definition& def, int lineHeight) {
    Layout layout;
    layout.setBands(def);
    layout.m_lineHeight = lineHeight;
    layout.m_growing = true;
    // Page 0 begun, and the end of the pages' starts after it.
    layout.m_pageStarts = {0, 0};
    layout.m_end = layout.m_top + layout.m_reportHeader + layout.m_pageHeader;
    layout.m_pages = 1;
    return layout;
}

void Layout::addRows(int rows, const std::vector<std::pair<int, int>>& tallRows) {
    if (!m_growing || rows <= 0) return;
    walk(rows, tallRows);
}

void Layout::finish() {
    if (!m_growing) return;
    m_growing = false;
    placeReportFooter();
}

void Layout::walk(int rows, const std::vector<std::pair<int, int>>& tallRows) {
    // Row by row: a row that would reach into the page footer opens the next page. The pages'
    // starts end with the end of the last page (popped while rows are added).
    const int start = m_top + m_pageHeader;
    const int pageRoom = m_footerTop - start;
    const int lineHeight = m_lineHeight;
    // Drops the closing end index so that the pages opened here follow the last real start; it is
    // pushed back once the rows are placed.
    m_pageStarts.pop_back();
    int y = m_end;
    auto newPage = [&] {
        m_pageStarts.push_back(int(m_pieces.size()));
        y = start;
    };
    auto pageIsEmpty = [&] { return m_pageStarts.back() == int(m_pieces.size()); };
    auto tall = tallRows.begin();
    const int end = m_rows + rows;
    for (int row = m_rows; row < end; ++row) {
        int h = m_detail;
        // tallRows must be sorted by row: this iterator only moves forward, skipping entries for
        // earlier rows.
        while (tall != tallRows.end() && tall->first < row)
            ++tall;
        if (tall != tallRows.end() && tall->first == row) h = std::max(m_detail, tall->second);
        // A row moves to the next page only if the current page already holds a piece and either
        // the row fits on a whole page or less than a detail row plus a line is left; otherwise it
        // starts here and is split.
        if (y + h > m_footerTop && (h <= pageRoom || m_footerTop - y < m_detail + lineHeight) && !pageIsEmpty())
            newPage();
        // Longer than the room left: in pieces, each page taking what fits above its footer
        // less a line, which the line begun at the piece's end takes.
        int offset = 0;
        // E.g. footer top 14040, y 13000, h 20000 and a line of 240 give pieces of 800 here, 12000
        // on the next page from 1800, and then the remaining 7200, leaving y at 9000.
        while (y + (h - offset) > m_footerTop) {
            const int part = std::max(1, m_footerTop - y - lineHeight);
            m_pieces.push_back({row, y, offset, part});
            offset += part;
            newPage();
        }
        // A height of -1 marks an unsplit row; the last piece of a split row carries the
        // remainder.
        m_pieces.push_back({row, y, offset, offset > 0 ? h - offset : -1});
        y += h - offset;
    }
    m_rows = end;
    m_end = y;
    // The page count is the number of starts without the end index; placeReportFooter adds any
    // page the report footer needs.
    m_pages = int(m_pageStarts.size());
    m_pageStarts.push_back(int(m_pieces.size()));
}

void Layout::placeReportFooter() {
    m_footerOwnPage = m_end + m_reportFooter > m_footerTop;
    if (m_footerOwnPage) ++m_pages;
}

// In piece mode this is the row of the piece that opens the page, which may be a row continued
// from the page before; pages past the last give the row count.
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

// In piece mode this counts pieces, so a row split over several pages counts on each of them.
int Layout::rowsOn(int page) const {
    if (page < 0 || (m_pages > 0 && page >= m_pages)) return 0;
    if (!m_pageStarts.empty()) {
        if (size_t(page) + 1 >= m_pageStarts.size()) return 0;
        return m_pageStarts[size_t(page) + 1] - m_pageStarts[size_t(page)];
    }
    return rowsOnPlainPage(page);
}

// Finds the row's first piece (pieces are in row order), then the last page starting at or before
// it. In plain mode, with capacities 38 and 40, row 78 is on page 1 + 40/40 = 2.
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
        // m_end is only where the last page's rows stop; y is used after this point only for the
        // report footer on the last page.
        if (n > 0) y = m_end;
    } else {
        const int first = firstRow(page);
        for (int i = 0; i < n; ++i, y += m_detail)
            bands.append({BandKind::Detail, y, first + i});
    }
    // The report footer goes only on the last page, and only once the layout is finished.
    if (page == m_pages - 1 && !m_growing) bands.append({BandKind::ReportFooter, y, -1});
    bands.append({BandKind::PageFooter, m_footerTop, -1});
    return bands;
}

} // namespace report
