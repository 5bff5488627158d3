#include "stamps/stamplisttab.h"

#include "app/core/appevents.h"
#include "app/ui/listfollow.h"
#include "stamps/core/holdingstotals.h"
#include "stamps/stampfollow.h"

#include "app/core/apperror.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/waitcursor.h"
#include "app/ui/widgethelpers.h"
#include "stamps/core/modquotation.h"
#include "stamps/stampitemtab.h"

#include <QApplication>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <utility>

namespace {

QString ctx(const char* procedure) {
    return QStringLiteral("StampListTab.") + QLatin1String(procedure);
}

QColor colourOf(qint32 bgr) {
    return modCommon::toQColor(bgr);
}

// How long a list that is still being read waits before its totals are asked of the statistics
// query (rows without the fields to add them up from): a class of a thousand stamps is read in less.
constexpr int kStatQueryDelayMs = 100;
constexpr int kWholeClassRows = 1200;
constexpr int kStatRows = 3;
constexpr int kStatColumns = 7;

} // namespace

// --- The pane ----------------------------------------------------------------------------------

StampListTab::StampListTab(QWidget* parent) : ResultListOf(parent, QStringLiteral("查询结果")) {
    setObjectName(QStringLiteral("StampListTab"));
    tdgStat = new ListGrid(tabMain);
    tabMain->addTab(tdgStat, QStringLiteral("统计信息"));
    // A class of a thousand stamps is read before it is shown, so a click on it paints once.
    tdgList->setFirstRowsMost(kWholeClassRows);
    listFollow::keepRowsByKey(tdgList, QStringLiteral("stamp_id"), listFollow::KeyKind::Number);
    setUpFollow();
    m_stat = std::make_shared<XArray>();
    // The rows of a long list arrive in slices; each is added to the totals as it comes, and
    // the caption counts what has been read until the last slice settles it.
    connect(tdgList, &ListGrid::rowsRead, this, [this] {
        if (!m_statPending || !m_running.usable()) return;
        m_running.addRead();
        showCaption();
    });
    connect(tdgList, &ListGrid::rowsComplete, this, [this] {
        if (m_statPending)
            statAfterFirstScreen();
        else
            showCaption();
    });
}

StampListTab::~StampListTab() = default;

void StampListTab::Init(Host* frm) {
    m_host = frm;
    tabMain->setTabText(0, QStringLiteral("查询结果(0)"));

    m_styleRed = CellStyle{QColor(), colourOf(255)};
    m_styleHasYesBackColor = CellStyle{QColor(), colourOf(0)};
    m_styleHasNoBackColor = CellStyle{QColor(), colourOf(0)};
    m_styleHasYesText = CellStyle{};
    m_styleHasNoText = CellStyle{};

    modXArrayDB::initStampColumnIndexes();
    modTrueDBGrid::setColumns(tdgList, *gxListColsStamp);
    modTrueDBGrid::setColumns(tdgStat, *gxListColsStampListStat);
    tdgList->setRowStyler([this](int row, CellStyle& style) { return rowStyle(row, style); });
    tdgList->setCellStyler([this](int row, int column, CellStyle& style) { return cellStyle(row, column, style); });

    m_stat->redim(kStatRows, kStatColumns);
    tdgStat->setArray(m_stat);
}

void StampListTab::followStamps(AppEvents* events) {
    if (!events) return;
    connect(events, &AppEvents::tablesChanged, this, [this](const TableChanges& changes) { followTables(changes); });
}

void StampListTab::setUpFollow() {
    m_follow.owner = this;
    m_follow.grid = tdgList;
    m_follow.keyField = QStringLiteral("stamp_id");
    m_follow.query = [this] { return m_host->browseNav()->QuerySql(); };
    m_follow.touched = [this](const TableChanges& changes) {
        StampNavigator* nav = m_host->browseNav();
        StampItemTab* item = hostItem();
        return stampFollow::touched(changes, modCommonDB::gConn(), nav ? nav->QuerySql().text : QString(),
                                    item ? item->IDCurr : kNoRecord);
    };
    m_follow.stillListed = [this] { return m_host && m_rows; };
    m_follow.standingKey = [this] {
        StampItemTab* pane = hostItem();
        return pane && pane->IDCurr != kNoRecord ? recordIdText(pane->IDCurr) : QString();
    };
    m_follow.readAnew = [this] { RefreshList(true, ActionMode::View); };
    m_follow.beforeRows = [this](const listFollow::Touched& touched) { return takeOutOfTotals(touched.keys); };
    // The rows of the followed stamps as they are listed now.
    m_follow.steps.replaced = [this](int row) { m_following << row; };
    m_follow.steps.removed = [this](int row) {
        for (int& r : m_following)
            if (r > row) --r;
    };
    m_follow.steps.inserted = [this](int at) {
        for (int& r : m_following)
            if (r >= at) ++r;
        m_following << at;
    };
    m_follow.rowsFailed = [this] {
        m_running.restart(m_rows.get());
        m_running.addRead();
    };
    m_follow.afterRows = [this](const listFollow::Touched&, const listFollow::Outcome& outcome) {
        putBackIntoTotals(outcome);
    };
    m_follow.showPane = [this](const listFollow::Touched& touched, const listFollow::Outcome&) {
        StampItemTab* item = hostItem();
        if (touched.pane && item && item->IDCurr != kNoRecord) item->setItem(item->IDCurr);
    };
}

void StampListTab::followTables(const TableChanges& changes) {
    try {
        if (!m_host || !m_rows) return;
        listFollow::follow(m_follow, changes);
        m_writeFollowed = true;
    } catch (const std::exception& e) {
        modCommon::logError(ctx("followTables()"), e);
    }
}

bool StampListTab::followWrittenStamps(const QList<qint64>& stampIds) {
    listFollow::Touched touched;
    touched.keys = stampIds;
    return listFollow::follow(m_follow, touched).any();
}

bool StampListTab::takeOutOfTotals(const QList<qint64>& stampIds) {
    if (!m_rows || !m_rows->isOpen() || m_listFailed || m_rows->fieldIndex(QStringLiteral("stamp_id")) < 0)
        return false;
    if (!m_host || !m_host->browseNav()) return false;
    // The caption's count and totals cover the listed stamps. With every row read and added, the
    // totals follow the rows written: the followed stamps' rows taken out before, put in after, so
    // that one stamp written does not add up every row of a long list again.
    // A list still reading follows among the rows read so far, every one of them added up first.
    tdgList->showRowsRead();
    ensureFields();
    m_stepwise = m_running.allAdded() && m_fieldStampId >= 0;
    m_listedBefore = m_stepwise ? rowsOf(stampIds) : QList<int>();
    for (int r : m_listedBefore)
        m_running.takeOut(r);
    m_following.clear();
    return true;
}

void StampListTab::putBackIntoTotals(const listFollow::Outcome& outcome) {
    m_followedRows = m_following;
    if (m_stepwise) {
        // Rows left as they were (nothing to follow) go back in where they are.
        for (int r : outcome.any() ? m_followedRows : m_listedBefore)
            m_running.putIn(r);
        m_running.rowsFollowed();
    }
    if (!outcome.any()) return;
    lookUpFields();
    tdgList->viewport()->update();
    if (!m_stepwise) {
        // Rows changed, left or came while the totals were not those of every row: added up anew.
        m_running.restart(m_rows.get());
        m_running.addRead();
    }
    if (!m_statPending) {
        getStat();
        showCaption();
    }
    // The item tools go by whether the list holds a stamp: a stamp made in a class that listed
    // none enables them, the last one deleted disables them, as a whole read would.
    if (StampItemTab* item = hostItem()) {
        if (m_rows->rowCount() == 0) item->setItem(kNoRecord);
        item->HasRecord = m_rows->rowCount() > 0;
    }
    modStamp::setToolStatus(m_host);
}

void StampListTab::RefreshList(bool blnReGet, ActionMode mode) {
    try {
        if (!m_host || !m_host->browseNav() || !m_host->browseItem()) throw AppError::objectNotSet();
        if (!blnReGet && (mode == ActionMode::Saved || mode == ActionMode::Deleted) && followOwnWrite(mode)) return;
        StampNavigator* nav = m_host->browseNav();
        StampItemTab* item = m_host->browseItem();
        tabMain->setCurrentIndex(0);
        const quint64 generation = ++m_generation;
        m_statPending = false;

        // Loading the new rows already shows their first stamp in the item pane, so the stamp
        // to stand on after a save or delete is taken before.
        const RecordId wanted = item->IDCurr;
        const SqlText query = nav->QuerySql();
        const db::Recordset* before = m_rows.get();
        // After a save the list stands on the saved stamp once its row is read (the first row when
        // the list holds it no more), the rows before it coming in their slices.
        if (mode == ActionMode::Saved && wanted != kNoRecord)
            tdgList->standOnKeyInNextRows(QStringLiteral("stamp_id"), recordIdText(wanted), -1);
        m_count = modCommonDB::listTdg(this, tdgList, m_rows, query.text, blnReGet, true, query.params, true);
        // A new query that failed lists nothing: neither the rows nor the totals of the choice
        // before are an answer for this one.
        const bool failed = dropRowsOfFailedQuery(blnReGet, before);
        lookUpFields();
        m_listFailed = failed;
        m_running.restart(failed ? nullptr : m_rows.get());
        if (failed) {
            clearStat();
            m_statCount = -1;
            m_statFound = false;
        }
        if (failed || !tdgList->isLoading()) {
            if (!failed) getStat();
            showCaption();
        } else {
            // The totals come with the rows: each slice the grid reads is added up as it
            // arrives, and the last one settles the caption. Only rows without the fields the
            // totals need leave them to the statistics query, which reads every row of the
            // choice again and so waits until the first screen has been painted.
            m_statPending = true;
            m_running.addRead();
            showCaption();
            if (!m_running.usable())
                QTimer::singleShot(kStatQueryDelayMs, this, [this, generation] {
                    if (generation == m_generation) statAfterFirstScreen();
                });
        }

        standAfterRefresh(item, false, m_fieldStampId, wanted, Qt::CaseSensitive);
        modStamp::setToolStatus(m_host);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("RefreshList()"), e);
    }
}

bool StampListTab::followOwnWrite(ActionMode mode) {
    const bool followed = std::exchange(m_writeFollowed, false);
    StampItemTab* item = hostItem();
    if (!item || !m_rows || !m_rows->isOpen() || m_listFailed) return false;
    ensureFields();
    if (m_fieldStampId < 0) return false;
    tabMain->setCurrentIndex(0);
    const RecordId wanted = item->IDCurr;
    // Without the engine's notices (a window that does not follow them) the list follows the
    // stamp itself, as the notice would have.
    if (!followed && wanted != kNoRecord) followWrittenStamps({qint64(wanted)});
    if (m_rows->rowCount() > 0) {
        const int current = tdgList->currentRow();
        int row = -1;
        if (wanted != kNoRecord && mode == ActionMode::Saved) {
            // Where the engine's notice has just brought it, or else wherever it is listed.
            for (int r : m_followedRows)
                if (stampAt(r) == wanted) row = r;
            if (row < 0) row = current >= 0 && stampAt(current) == wanted ? current : rowOf(wanted);
        }
        if (row < 0 && wanted != kNoRecord && mode == ActionMode::Saved && tdgList->isLoading()) {
            // Its place lies among the rows still to come: the list stands on it once it is read
            // (on its first row should the choice list it no more), the pane showing it meanwhile.
            tdgList->standOnKeyInBoundRows(QStringLiteral("stamp_id"), recordIdText(wanted), -1);
            const WaitCursor wait;
            item->setItem(wanted);
            modStamp::setToolStatus(m_host);
            return true;
        }
        // After a delete, and after a save of a stamp the choice does not list (saved into another
        // class), the list stands on its first row.
        if (row < 0) row = 0;
        if (row != current) {
            tdgList->setCurrentRow(row); // its stamp comes to the pane
        } else if (item->IDCurr != stampAt(row) || (!followed && mode == ActionMode::Saved)) {
            const WaitCursor wait;
            item->setItem(stampAt(row));
        }
    }
    modStamp::setToolStatus(m_host);
    return true;
}

QList<int> StampListTab::rowsOf(const QList<qint64>& stampIds) const {
    if (!m_rows || m_fieldStampId < 0 || stampIds.isEmpty()) return {};
    return listFollow::rowsOfKeys(tdgList, QStringLiteral("stamp_id"), stampIds);
}

RecordId StampListTab::stampAt(int row) const {
    if (!m_rows || m_fieldStampId < 0 || row < 0 || row >= m_rows->rowCount()) return kNoRecord;
    return toRecordIdOrNone(m_rows->value(row, m_fieldStampId));
}

void StampListTab::statAfterFirstScreen() {
    if (!m_statPending) return;
    m_statPending = false;
    getStat();
    showCaption();
}

bool StampListTab::isLoading() const {
    return m_statPending || tdgList->isLoading();
}

// The count is that of the whole answer; while rows still arrive (or the statistics query
// failed) the rows read so far. A list whose reading failed counts the rows it holds and says
// that they are not all; a value the totals did not give for this list (their query failed) is
// said as not computed, never as a figure of another list or a 0.00.
void StampListTab::showCaption() {
    const bool cut = readFailed();
    const qint32 held = m_rows ? m_rows->rowCount() : 0;
    m_count = cut || m_statPending || m_statCount < 0 ? held : qint32(m_statCount);
    QString value;
    if (m_statPending) // rows still arriving: the value of those added up so far
        value = m_running.usable() ? modCommon::formatMoney(m_running.totals().marketValue) : kValueCounting;
    else
        value = m_statFound ? modCommon::formatMoney(m_marketValue) : kValueNotComputed;
    modCommon::setTabCaption(tabMain, 0,
                             QStringLiteral("查询结果(记录数:") + resultList::countText(m_count, cut) +
                                 QStringLiteral(" 收藏市值:") + value + QLatin1Char(')'));
}

void StampListTab::ensureFields() const {
    if (m_fieldsOf != m_rows.get()) const_cast<StampListTab*>(this)->lookUpFields();
}

void StampListTab::lookUpFields() {
    m_fieldStampId = m_fieldCountSum = -1;
    m_styled.clear();
    m_fieldsOf = m_rows.get();
    if (!m_rows) return;
    m_fieldStampId = m_rows->fieldIndex(QStringLiteral("stamp_id"));
    m_fieldCountSum = m_rows->fieldIndex(QStringLiteral("count_sum"));
    const struct {
        int column;
        const char* field;
        bool price;
    } styled[] = {{gColIdxPriceOri, "price_ori", true},
                  {gColIdxPriceMarketNew, "price_market_new", true},
                  {gColIdxPriceMarketCancel, "price_market_cancel", true},
                  {gColIdxCountNew, "count_new", false},
                  {gColIdxCountCancel, "count_cancel", false}};
    for (const auto& s : styled) {
        const int field = m_rows->fieldIndex(QLatin1String(s.field));
        if (s.column >= 0 && field >= 0) m_styled.push_back({s.column, field, s.price});
    }
}

void StampListTab::clearStat() {
    for (int r = 0; r < m_stat->rowCount(); ++r)
        for (int c = 0; c < m_stat->columnCount(); ++c)
            m_stat->setValue(r, c, QVariant());
    tdgStat->setArray(m_stat);
}

void StampListTab::getStat() {
    try {
        if (!m_host || !m_host->browseNav()) throw AppError::objectNotSet();
        clearStat();
        m_statCount = -1;
        m_statFound = false;
        stampHoldings::Totals totals;
        qint64 count = -1;
        // The rows are the whole answer of the choice when they were read to their end: their
        // totals are those added up while they arrived.
        if (m_rows && !tdgList->isLoading() && m_rows->readToEnd() && m_running.usable()) {
            m_running.addRead();
            totals = m_running.totals();
            count = m_rows->rowCount();
        } else {
            const SqlText sum = m_host->browseNav()->QuerySqlSum();
            db::Recordset rs = modCommonDB::gConn().query(sum.text, sum.params);
            totals = stampHoldings::fromStatRow(rs);
            if (rs.fieldIndex(QStringLiteral("rs_count")) >= 0)
                count = rs.field(QStringLiteral("rs_count")).toLongLong();
        }
        if (totals.found && m_stat->rowCount() > 0 && m_stat->columnCount() >= kStatColumns) {
            stampHoldings::writeStatRow(totals, *m_stat);
            m_marketValue = totals.marketValue;
            m_statFound = true;
            m_statCount = count;
        }
        tdgStat->setArray(m_stat);
    } catch (const std::exception& e) {
        tdgStat->refresh();
        modCommon::reportError(ctx("getStat()"), e);
    }
}

void StampListTab::RefreshColumnHeader() {
    try {
        modTrueDBGrid::setColumns(tdgList, *gxListColsStamp);
        modXArrayDB::initStampColumnIndexes();
        lookUpFields();
        tdgList->viewport()->update();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("RefreshColumnHeader()"), e);
    }
}

void StampListTab::SetStyle() {
    try {
        const clsAppStyle& s = gAppStyle();
        modCommon::setTabStyle(tabMain);
        m_styleHasYesBackColor.background = colourOf(s.TdgStampHasYesBackColor);
        m_styleHasNoBackColor.background = colourOf(s.TdgStampHasNoBackColor);
        m_styleHasYesText.foreground = colourOf(s.TdgStampHasYesForeColor);
        m_styleHasNoText.foreground = colourOf(s.TdgStampHasNoForeColor);
        modCommon::setListLook(tdgList);
        modCommon::setGridStyle(tdgStat, s.TdgMarqueeStyle);
        modCommon::setSummaryGridLook(tdgStat);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("SetStyle()"), e);
    }
}

bool StampListTab::rowStyle(int row, CellStyle& style) const {
    ensureFields();
    if (!m_rows || m_fieldCountSum < 0 || row < 0 || row >= m_rows->rowCount()) return false;
    const QVariant sum = m_rows->value(row, m_fieldCountSum);
    const bool held = sum.isValid() && sum.toDouble() > 0;
    const CellStyle& s = gAppStyle().TdgStampDiffType == 0 ? (held ? m_styleHasYesBackColor : m_styleHasNoBackColor)
                                                           : (held ? m_styleHasYesText : m_styleHasNoText);
    if (s.background.isValid()) style.background = s.background;
    if (s.foreground.isValid()) style.foreground = s.foreground;
    return true;
}

bool StampListTab::cellStyle(int row, int column, CellStyle& style) const {
    ensureFields();
    if (!m_rows || row < 0 || row >= m_rows->rowCount()) return false;
    for (const StyledField& f : m_styled) {
        if (f.gridColumn != column) continue;
        const QVariant v = m_rows->value(row, f.field);
        if (!v.isValid()) return false;
        const double d = v.toDouble();
        if (f.price ? d <= 0 : d < 0) {
            style.foreground = m_styleRed.foreground;
            return true;
        }
        return false;
    }
    return false;
}

void StampListTab::setItemTools() {
    modStamp::setToolStatus(m_host);
}

void StampListTab::tdgList_RowColChange(int row) {
    try {
        // The grid announces the first row of new rows while they are being bound, before the
        // refresh has looked their fields up.
        ensureFields();
        if (row < 0 || !m_host || !m_rows || m_fieldStampId < 0 || row >= m_rows->rowCount()) return;
        StampItemTab* item = m_host->browseItem();
        if (!item) throw AppError::objectNotSet();
        const WaitCursor wait;
        item->setItem(toRecordIdOrNone(m_rows->value(row, m_fieldStampId)));
    } catch (const std::exception& e) {
        modCommon::logError(ctx("tdgList_RowColChange()"), e);
    }
}
