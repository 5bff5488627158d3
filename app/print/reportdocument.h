// A print-out ready to show: its description with the texts its caller set, the rows of its
// query and the print date. The rows are read once, when the document is prepared, so the
// preview, the printer and the PDF all print the same rows and the same page count.
//
// A long list is prepared in steps (prepareSome): its rows are read and measured a slice at a
// time, so a preview can keep its window live. The pages are laid out as the rows are measured,
// in their order: the first pages exist (pagesReady()) while the rest is still read, and the page
// count grows; the report footer, the texts that count the rows (RowsRead) and the page count are
// final once isPrepared(). A long list's rows are measured on the run's measuring threads, in
// chunks copied out of the rows as they come, while this thread reads on; once every row has
// come, this thread measures along with them. Rows read beside the window that start over (a write
// landed while they were read as one state) start the pages over.
//
// The rows may be a list's that is still reading them. While the list holds them, it reads them
// on the event loop (and tells its grid); prepareSome measures what has come meanwhile and waits
// for the rest rather than step the list's statement too. Rows the list lets go of are read on
// here. Rows that stop short of the query's end (reading stopped, an error, the list run anew or
// closed) are no answer: the document starts over on rows of its own (OwnRows).
#pragma once

#include "app/db/recordset.h"
#include "app/print/reportdefinition.h"
#include "app/print/reportlayout.h"
#include "app/print/textfit.h"

#include <QDate>
#include <QElapsedTimer>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>

namespace db {
class Connection;
}

namespace report {

// Paper and margins in twips, the paper as it lies (landscape: wider than high).
struct PageSetup {
    int paperWidth = 0;
    int paperHeight = 0;
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
};

class Document {
public:
    // Called once every row has been read, before the pages are laid out: the texts that count
    // them go into the definition there.
    using RowsRead = std::function<void(Definition& def, int rows)>;
    // The print-out's query started anew, for when a list's rows it shares stop short.
    using OwnRows = std::function<std::shared_ptr<db::Recordset>()>;

    // Prepared at once. Throws AppError 3265 when a field a control is bound to is not among the
    // rows' columns.
    Document(Definition def, db::Recordset rows, const QDate& printDate = QDate::currentDate());
    // Prepared in steps; rows may still be reading (Connection::openQuery) and may be shared with
    // a list that shows them (then ownRows gives the rows to fall back on). Throws as above.
    Document(Definition def, std::shared_ptr<db::Recordset> rows, const QDate& printDate, RowsRead rowsRead = {},
             OwnRows ownRows = {});
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    bool isPrepared() const { return m_prepared; }
    // The pages whose rows are all laid out, from the first: all of them once prepared; before, the
    // pages before the one still taking rows.
    int pagesReady() const;
    // Reads and measures rows for about budgetMs milliseconds; true once the pages are laid out.
    // Returns at once when all rows come so far are measured and a list still reading holds them.
    // Throws what reading the rows throws, and AppError 5 for bands without room for a row.
    bool prepareSome(int budgetMs);
    // Prepares the rest now; rows a list is still reading are read here (its grid shows them
    // when it next looks, as after Connection's reading of pending lists).
    void prepareAll();
    // How far preparing is: the rows read so far, and the part of them measured (0 to 1).
    bool isReading() const;
    int rowsRead() const;
    double measuredPart() const;

    // The threads that measure long lists are the run's, started with the first such list and
    // kept for the next: how many have been started so far.
    static int measuringThreadsStarted();

    const Definition& definition() const { return m_def; }
    const db::Recordset& rows() const { return *m_rows; }
    const Layout& layout() const { return m_layout; }
    // The pages laid out so far (final once prepared).
    int pageCount() const { return m_layout.pageCount(); }
    const TextFitter& fitter() const { return m_fitter; }
    // A control's text as it goes into its box on a band (see textfit.h).
    FittedText fit(const Control& c, const QString& text, BandKind band) const;
    // The same measured by another fitter (one of a drawing thread's own).
    FittedText fit(const Control& c, const QString& text, BandKind band, const TextFitter& fitter) const;
    // A detail text of kKeptLines lines or more as it was fitted when its row was measured, once
    // prepared; nullptr for the others. Such a text may run over many pages, and fitting it whole
    // again for every page it reaches made a long one cost its length times its pages.
    const FittedText* keptFit(const Control& c, int row) const;
    static constexpr int kKeptLines = 16;

    // Lays the pages out again on other paper or margins: rows per page follow the new height.
    // Answers "" when done; else, in the user's words, why the print-out cannot be laid out so,
    // and the pages stay as they were.
    QString setPageSetup(const PageSetup& page);
    const QString& printDate() const { return m_printDate; }

    // The text a control prints on a page: fixed texts with their place-holders replaced, bound
    // controls with the row's value in the control's format.
    QString text(const Control& c, int row, int page) const;

private:
    class Measurers;
    using Columns = QHash<const Control*, int>;
    using TallRows = std::vector<std::pair<int, int>>;
    struct KeptFit {
        int row = 0;
        const Control* control = nullptr;
        FittedText fitted;
    };
    using KeptFits = std::vector<KeptFit>;

    bool prepareFor(int budgetMs, bool readListed);
    // Looks up the column of each bound field control in the rows.
    void bindColumns();
    // The list's rows stopped short or were dropped: rows of the document's own from here on.
    bool listedRowsLost() const;
    void takeOwnRows();
    // The rows were dropped or read anew: measuring and the pages start from the first row.
    void startOver();
    // Rows from..to are measured (their taller rows are in m_pendingTall).
    void noteMeasured(int from, int to);
    // Lays out the rows measured without a gap after those laid out.
    void layOutMeasured();
    // Measures the rows read so far, or hands them to the measuring threads and takes what those
    // have done, until the budget is spent; true once every row read so far is measured.
    bool measureRead(const QElapsedTimer& clock, int budgetMs);
    // Hands whole chunks of the rows read (and the last, shorter one once all are read) to the
    // measuring threads, as many as may wait at once.
    void handOutChunks(const QElapsedTimer& clock, int budgetMs);
    // Takes the chunks the threads have measured, waiting up to waitMs for one.
    void takeMeasured(int waitMs);
    // Notes the rows from..to of rows whose wrapped texts need more height than the detail band,
    // as rowBase + row with their heights, in tall, and the texts of kKeptLines lines or more with
    // their fits in kept. Safe on any thread with a fitter of its own. Answers the row it stopped
    // before: to, or an earlier one where stop, asked after each row, said so. A row with a text of
    // more than kLongText characters is offered to handOff first, which says what becomes of it.
    enum class LongRow { MeasureHere, HandedOff, StopBefore };
    int measureRows(const db::Recordset& rows, const Columns& columns, int from, int to, int rowBase,
                    const TextFitter& fitter, TallRows& tall, KeptFits& kept, const std::function<bool()>& stop = {},
                    const std::function<LongRow(int row)>& handOff = {}) const;
    static constexpr int kLongText = 4000;
    // Hands one row (of a long text) to a measuring thread; measured here where there is none, and
    // left for later (to go with a chunk) while the threads have as many chunks as they may.
    LongRow handOffRow(int row);
    // The height of a line of the texts a row grows for (see Layout).
    int tallLineHeight() const;
    // A bound control's text in a row of rows.
    QString cellText(const db::Recordset& rows, const Columns& columns, const Control& c, int row) const;

    Definition m_def;
    TextFitter m_fitter;
    std::shared_ptr<db::Recordset> m_rows;
    RowsRead m_rowsRead;
    OwnRows m_ownRows;            // set while the rows are a list's
    quint64 m_rowsFillStamp = 0;  // the list's filling the rows measured so far belong to
    int m_measured = 0;           // rows measured (by the threads: in any order)
    int m_handedOut = 0;          // rows before this one are measured or with the threads
    quint64 m_rowsGeneration = 0; // rows started over: the threads' work on the old ones is dropped
    bool m_prepared = false;
    QString m_printDate;
    TallRows m_tallRows; // of the rows laid out, in row order, once each
    KeptFits m_keptFits; // by row and control once prepared
    Layout m_layout;
    // Rows measured and not yet laid out, by their first row (chunks come back in any order), and
    // the taller rows among them.
    std::map<int, int> m_measuredRanges;
    TallRows m_pendingTall;
    int m_laidOut = 0; // rows laid out, from the first
    // The column of each bound field control, looked up once.
    Columns m_columns;
    std::unique_ptr<Measurers> m_measurers; // from the first chunk of a long list on
};

// Runs a print-out's query with its bound values and makes the document. Throws the database
// layer's errors, and AppError 3265 when a field a control is bound to is not in the select list,
// so a print-out never prints an empty column in silence.
std::shared_ptr<Document> prepare(db::Connection& conn, Definition def, const QString& sql,
                                  const QVariantList& params = {}, const QDate& printDate = QDate::currentDate());

} // namespace report
