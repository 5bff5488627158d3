// A list of 100,000 rows in our ListGrid, bound to a recordset of a keyed data file, against a
// plain QTableView over a std::vector of the same rows (the simplest model there is), side by side.
// Both views get the same size, row height, column widths, row header, word wrap and selection
// set-up, so they paint the same cells the same way; the grid also formats its money, sex and check-box columns and
// asks a row styler, as lists do.
//
//   bench_grid [--rows N] [--runs N]
//
// Figures per view, the median of the runs: time from binding to the first paint, time to scroll
// to the last row and paint it, and the mean time of one page-down with its paint over 300 pages.
// Run it with QT_QPA_PLATFORM=offscreen where there is no display.
#include "app/core/columnsettings.h"
#include "app/db/connection.h"
#include "app/db/recordset.h"
#include "app/ui/listgrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 15;
constexpr int kPages = 300;

struct Field {
    const char* name;
    const char* caption;
    int align;
    const char* format;
    int width;
};

const Field kFields[kColumns] = {
    {"stamp_id", "编号", 1, "", 700},
    {"stamp_code", "志号", 0, "", 1000},
    {"stamp_name", "名称", 0, "", 2600},
    {"publish_date", "发行日期", 2, "", 1100},
    {"price_ori", "面值", 1, "Standard", 800},
    {"unit_name", "单位", 2, "", 600},
    {"type_name", "品种", 0, "", 1000},
    {"class_name", "分类", 0, "", 1200},
    {"price_new", "新票行情", 1, "Standard", 1000},
    {"price_cancel", "盖销行情", 1, "Standard", 1000},
    {"count_new", "新票数量", 1, "", 900},
    {"count_cancel", "盖销数量", 1, "", 900},
    {"sex", "性别", 2, "", 600},
    {"has_scattered", "散票", 2, "CheckBox", 600},
    {"remark", "介绍", 0, "", 2000},
};

// The rows of the stamp list, in a keyed data file of their own.
std::shared_ptr<db::Recordset> fillDataFile(db::Connection& conn, const QString& path, int rows) {
    conn.create(path, QStringLiteral("bench-grid-key"));
    QString columns, marks;
    for (int c = 0; c < kColumns; ++c) {
        const QString name = QString::fromLatin1(kFields[c].name);
        const bool real = name.startsWith(QLatin1String("price"));
        const bool whole = name.startsWith(QLatin1String("count")) || name == QLatin1String("stamp_id") ||
                           name == QLatin1String("has_scattered");
        columns += (c ? QStringLiteral(", ") : QString()) + name +
                   (real    ? QStringLiteral(" REAL")
                    : whole ? QStringLiteral(" INTEGER")
                            : QStringLiteral(" TEXT"));
        marks += c ? QStringLiteral(",?") : QStringLiteral("?");
    }
    conn.execute(QStringLiteral("CREATE TABLE tBench (%1)").arg(columns));
    db::Transaction tx(conn);
    const QString insert = QStringLiteral("INSERT INTO tBench VALUES (%1)").arg(marks);
    for (int i = 0; i < rows; ++i) {
        conn.execute(insert,
                     {200001 + i, QStringLiteral("J%1-%2").arg(i / 10).arg(i % 10 + 1),
                      QStringLiteral("纪念邮票第%1号 Commemorative issue %1").arg(i),
                      QStringLiteral("%1-%2").arg(1949 + i % 60).arg(i % 12 + 1, 2, 10, QLatin1Char('0')),
                      0.08 * (i % 50 + 1), QStringLiteral("枚"), QStringLiteral("纪念邮票"),
                      QStringLiteral("新中国邮票"), 1234.5 * (i % 40 + 1), 0.9 * (i % 40 + 1), i % 7, i % 5,
                      QString::number(i % 2), i % 3 == 0 ? 1 : 0,
                      i % 3 ? QVariant() : QVariant(QStringLiteral("全套%1枚，备注 %2").arg(i % 8 + 1).arg(i))});
    }
    tx.commit();
    return std::make_shared<db::Recordset>(conn.query(QStringLiteral("SELECT * FROM tBench ORDER BY stamp_code")));
}

XArray columnSettings() {
    using namespace modXArrayDB;
    XArray a(kColumns, kColumnSettingsColumns);
    for (int r = 0; r < kColumns; ++r) {
        a.setValue(r, kColGroupId, 0);
        a.setValue(r, kColIdx, r);
        a.setValue(r, kColDataField, QString::fromLatin1(kFields[r].name));
        a.setValue(r, kColCaption, QString::fromUtf8(kFields[r].caption));
        a.setValue(r, kColAlignment, kFields[r].align);
        a.setValue(r, kColHeaderAlignment, 2);
        a.setValue(r, kColFetchStyle, r == 4 || r == 8 ? 1 : 0);
        a.setValue(r, kColNumberFormat, QString::fromLatin1(kFields[r].format));
        a.setValue(r, kColVisible, 1);
        a.setValue(r, kColWidth, kFields[r].width);
        a.setValue(r, kColDataType, QString());
        a.setValue(r, kColOrderBy, 0);
        a.setValue(r, kColLocked, 1);
    }
    return a;
}

// The baseline: the rows copied into a vector, and a model that hands out the stored variants.
class VectorModel : public QAbstractTableModel {
public:
    explicit VectorModel(std::vector<std::vector<QVariant>> rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
        return m_rows[size_t(index.row())][size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return QVariant();
        return QString::fromUtf8(kFields[section].caption);
    }

private:
    std::vector<std::vector<QVariant>> m_rows;
};

template <class View> class Timed : public View {
public:
    using View::View;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        View::paintEvent(e);
        ++paints;
    }
};

template <class View> bool waitForPaint(Timed<View>& view, int before) {
    QElapsedTimer guard;
    guard.start();
    while (view.paints == before && guard.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return view.paints > before;
}

struct Figures {
    double firstPaint = 0, toEnd = 0, perPage = 0;
};

// bind: puts the rows into the view (the part of first paint that differs between the two).
template <class View> Figures measure(const std::function<void(Timed<View>&)>& bind) {
    Figures f;
    Timed<View> view;
    view.resize(1200, 800);
    QElapsedTimer t;
    t.start();
    bind(view);
    view.show();
    waitForPaint(view, 0);
    f.firstPaint = t.nsecsElapsed() / 1e6;

    t.restart();
    view.scrollToBottom();
    view.viewport()->repaint();
    f.toEnd = t.nsecsElapsed() / 1e6;

    view.scrollToTop();
    QApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    t.restart();
    for (int i = 0; i < kPages; ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        view.viewport()->repaint();
    }
    f.perPage = t.nsecsElapsed() / 1e6 / kPages;
    return f;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 100000, runs = 3;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) rows = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
    }

    QTemporaryDir dir;
    db::Connection conn;
    QElapsedTimer t;
    t.start();
    const auto rs = fillDataFile(conn, dir.filePath(QStringLiteral("bench.zid")), rows);
    std::printf("data file: %d rows x %d columns built and read in %.0f ms\n", rs->rowCount(), rs->columnCount(),
                t.nsecsElapsed() / 1e6);

    std::vector<std::vector<QVariant>> copy(size_t(rs->rowCount()), std::vector<QVariant>(kColumns));
    for (int r = 0; r < rs->rowCount(); ++r)
        for (int c = 0; c < kColumns; ++c)
            copy[size_t(r)][size_t(c)] = rs->value(r, c);
    const XArray settings = columnSettings();

    std::vector<double> oursFirst, oursEnd, oursPage, baseFirst, baseEnd, basePage;
    for (int run = 0; run < runs; ++run) {
        const Figures ours = measure<ListGrid>([&](Timed<ListGrid>& grid) {
            modTrueDBGrid::setColumns(&grid, settings);
            grid.setRowStyler([](int row, CellStyle& s) {
                if (row % 7) return false;
                s.background = QColor(255, 250, 220);
                return true;
            });
            grid.setRecordset(rs);
        });
        VectorModel model(copy);
        // Set up exactly like the grid (row header, word wrap, fixed rows, selection, no
        // sorting, same row height and column widths), so both views paint the same cells the same way.
        const int rowHeight = ListGrid().verticalHeader()->defaultSectionSize();
        const Figures base = measure<QTableView>([&](Timed<QTableView>& view) {
            view.setModel(&model);
            view.setSortingEnabled(false);
            view.setWordWrap(false);
            view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            view.verticalHeader()->setDefaultSectionSize(rowHeight);
            view.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
            view.setEditTriggers(QAbstractItemView::NoEditTriggers);
            view.setSelectionBehavior(QAbstractItemView::SelectRows);
            view.setSelectionMode(QAbstractItemView::SingleSelection);
            for (int c = 0; c < kColumns; ++c)
                view.setColumnWidth(c, GridColumn::twipsToPixels(kFields[c].width));
        });
        oursFirst.push_back(ours.firstPaint);
        oursEnd.push_back(ours.toEnd);
        oursPage.push_back(ours.perPage);
        baseFirst.push_back(base.firstPaint);
        baseEnd.push_back(base.toEnd);
        basePage.push_back(base.perPage);
    }

    std::printf("median of %d runs, %d rows, platform %s\n", runs, rs->rowCount(),
                qPrintable(QApplication::platformName()));
    std::printf("%-26s %12s %12s %8s\n", "", "ListGrid", "QTableView", "ratio");
    const auto line = [](const char* what, double ours, double base) {
        std::printf("%-26s %9.2f ms %9.2f ms %8.2f\n", what, ours, base, base > 0 ? ours / base : 0.0);
    };
    line("bind to first paint", median(oursFirst), median(baseFirst));
    line("scroll to end and paint", median(oursEnd), median(baseEnd));
    line("one page down and paint", median(oursPage), median(basePage));
    const double worst = std::max({median(oursFirst) / median(baseFirst), median(oursEnd) / median(baseEnd),
                                   median(oursPage) / median(basePage)});
    std::printf("goal: ListGrid within 1.5x the plain QTableView set up alike: %s (worst ratio %.2f)\n",
                worst <= 1.5 ? "met" : "NOT met", worst);
    return 0;
}
