// Where every band of a print-out goes on which page, computed without drawing anything.
//
// Detail rows have the detail band's height, so the page count and the rows of any page follow
// from arithmetic: "共%P页" is known before a single page is drawn, and a preview draws only the
// pages it shows. A row whose text needs more lines than the band holds is taller; its height is
// known before the layout, so the pages still come from a walk over numbers. Page 1 opens with the
// report header; every page has the page header at its top and the page footer at the bottom of
// its printable area; a row that would reach into the page footer goes to the next page; a row
// taller than a page starts where it is (when a band's height is left there) and runs on over as
// many pages as it needs, each page holding a piece of it; the report footer follows the last
// row, or opens a page of its own (with page header and footer) when it no longer fits above the
// footer.
//
// A layout may also grow (growing()): rows are added in their order as they are measured, the
// pages filling one after another, and finish() places the report footer once no more come. Until
// then the last page may still take rows, and no page holds the report footer.
#pragma once

#include "app/print/reportdefinition.h"

#include <QList>
#include <vector>

namespace report {

// One band placed on a page; top in twips from the paper's top edge.
struct PlacedBand {
    BandKind kind;
    int top = 0;
    int row = -1; // the detail row (from 0); -1 for the other bands
    // A piece of a row taller than a page: the part of the row from offset (twips below the row's
    // top) on, height high, is drawn at top. A line of text belongs to the piece its top falls in
    // and is drawn whole there. height < 0: the whole band.
    int offset = 0;
    int height = -1;

    bool operator==(const PlacedBand& o) const {
        return kind == o.kind && top == o.top && row == o.row && offset == o.offset && height == o.height;
    }
};

class Layout {
public:
    Layout() = default;
    // Throws AppError 5 when the bands leave no room for one detail row on a page. tallRows: the
    // rows taller than the detail band, with their heights, by row; rows not named have the band's
    // height. lineHeight: the tallest line of text a row taller than a page is made of; each of its
    // pieces but the last leaves that much free above the footer, for the line that starts at its
    // end.
    Layout(const Definition& def, int rowCount, const std::vector<std::pair<int, int>>& tallRows = {},
           int lineHeight = 0);
    // A layout without rows yet, to which rows are added. Throws as the constructor.
    static Layout growing(const Definition& def, int lineHeight);
    // Adds the next rows rows of a growing layout; tallRows: those of them taller than the band,
    // in row order, once each, by their row among all rows.
    void addRows(int rows, const std::vector<std::pair<int, int>>& tallRows);
    // No more rows come: the report footer follows the last.
    void finish();
    bool isGrowing() const { return m_growing; }

    int rowCount() const { return m_rows; }
    int pageCount() const { return m_pages; }
    // Detail rows of the band's height that fit on the first page and on each later page.
    int rowsOnFirstPage() const { return m_firstCapacity; }
    int rowsPerPage() const { return m_capacity; }
    // The first row of a page (from 0) and how many rows it holds (a row in pieces counts on each
    // page that holds one); pages count from 0.
    int firstRow(int page) const;
    int rowsOn(int page) const;
    // The page that holds a row (its first piece).
    int pageOfRow(int row) const;
    // The bands of one page in drawing order; empty for a page out of range.
    QList<PlacedBand> page(int page) const;

private:
    // The bands' heights and the rows a page takes; throws where a page has no room for a row.
    void setBands(const Definition& def);
    // Lays rows rows out after those laid out, piece by piece (see Piece).
    void walk(int rows, const std::vector<std::pair<int, int>>& tallRows);
    void placeReportFooter();
    int rowsOnPlainPage(int page) const;
    int m_rows = 0;
    int m_pages = 0;
    int m_firstCapacity = 0;
    int m_capacity = 0;
    bool m_footerOwnPage = false;
    int m_top = 0, m_footerTop = 0;
    int m_reportHeader = 0, m_pageHeader = 0, m_detail = 0, m_reportFooter = 0;
    // With tall rows only: every row or piece of a row in page order, and where each page's start
    // among them (one more at the end).
    struct Piece {
        int row, top, offset, height;
    };
    std::vector<Piece> m_pieces;
    std::vector<int> m_pageStarts;
    int m_end = 0; // where the last row ends
    int m_lineHeight = 0;
    bool m_growing = false;
};

} // namespace report
