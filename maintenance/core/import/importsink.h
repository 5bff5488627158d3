// The import sink: the steps every importer of an older data file shares, whatever layout the
// older file has. An importer checks the older file (checkLayout), reads its rows into the
// neutral rows below and hands them over in the order the import runs; the sink writes them to
// the current file.
//
// One sink is one transaction on the current file: the constructor begins it and runs the data
// reset inside it, commit() finishes the shared repairs and commits, and a sink destroyed without
// commit (an exception from any step) rolls everything back, so the current file is then exactly
// as it was. Every value is bound; statements are prepared once per sink and bound per row.
//
// Rows keep the ids, codes and order numbers the older file gives them, with two exceptions: the
// sort positions of merged class rows, and numbers this data file gave before (its marks, see
// app/db/ids.h, and the rows it held before the reset). A number is given once in a data file's
// life, so that a window of another copy holding a row by its number never takes another row for
// it: the user ids of stamps, contacts and quotation sets and the user codes of every class list
// and tree are moved above the highest one the file gave in their table, each table's by one
// amount (every reference to them with them), order lines above the last line id the file gave,
// and the order numbers of a day the file gave numbers on above its last one, by one amount per
// day. The commit raises the marks to the numbers written, so that a deleted imported row's
// number is not given again either. Ids and codes below 100001 are the shipped catalogue's, from
// 100001 up the user's.
#pragma once

#include "app/core/apperror.h"
#include "app/db/holdings.h"
#include "maintenance/core/import/upgrade.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Connection;
class PreparedStatement;
class Transaction;
} // namespace db

namespace oldfile {
class OldFile;
}

namespace upgrade {

// Failures the import finds itself (a missing table or column, a row it cannot place). The
// description is the message for the user; it never holds a password or statement text.
class ImportError : public AppError {
public:
    enum Number : int {
        MissingTable = 3078, // the older file lacks a table the version is read from
        MissingField = 3265, // ... or a column
        BadRow = 3021,       // a row that cannot be imported as it stands
    };
    ImportError(int number, QString description) : AppError(number, std::move(description), Voice::Own) {}
};

// An amount of the older file that the data file may not hold (moneyrange.h: an infinity, NaN, a
// magnitude beyond the largest box amount) refuses the import before anything is kept: the
// importer checks modCommon::isMoneyInRange and calls this with where naming the record and the
// field as the older program showed them ("订单 DIDA-20100101-0001 的实际金额"), never a table or
// column.
[[noreturn]] void refuseAmount(const QString& where, double amount);

// A stamp as the older program showed it: its code (志号) and its name.
QString stampNamed(const QString& code, const QString& name);

// Thrown when the listener asks the import to stop; the sink then rolls back.
class ImportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "import cancelled"; }
};

// The steps of one import, told to its listener. begin() ends the step before and starts the
// named one, row() counts a row of it; both ask the listener whether to go on and throw
// ImportCancelled when it says no. beginFinal() starts the step that can no longer be undone
// (the commit): the end of the step before is still asked, the final step is told as one that
// cannot be stopped and no answer is asked for from then on. finish() ends the last step.
class ImportProgress {
public:
    ImportProgress(ImportListener listener, QStringList steps);

    void begin(const QString& step);
    void beginFinal(const QString& step);
    // Tells the listener the current step again, so a window stays live through a long write.
    void tick() { tell(); }
    void row() {
        if ((++m_step.rows & 0xFF) == 0) tell();
    }
    void finish();
    // The step running now, for the message of a failure.
    const QString& current() const { return m_step.name; }
    // Whether the listener wants the import stopped while a stop still undoes everything: a
    // statement that failed then (a wait for another's write, or a long statement, ended by the
    // stop) failed because of the stop.
    bool stopWanted();
    // Ends the counting countWritten began: the count it last gave is kept from then on.
    class WrittenCount {
    public:
        explicit WrittenCount(ImportProgress* progress) : m_progress(progress) {}
        ~WrittenCount() {
            if (m_progress) m_progress->stopCounting();
        }
        WrittenCount(const WrittenCount&) = delete;
        WrittenCount& operator=(const WrittenCount&) = delete;
        WrittenCount(WrittenCount&& other) noexcept : m_progress(other.m_progress) { other.m_progress = nullptr; }
        WrittenCount& operator=(WrittenCount&&) = delete;

    private:
        ImportProgress* m_progress;
    };
    // From the current step on, a step ends with the rows written in it (the difference of
    // written() from its start to its end) rather than the rows it read. written() usually reads
    // an object that dies before the progress does (the sink, a local of the import's body): the
    // answer stops the counting when it goes, so keep it in a local declared after that object.
    [[nodiscard]] WrittenCount countWritten(std::function<qint64()> written);

private:
    void tell();
    void endStep();
    void stopCounting();

    ImportListener m_listener;
    QStringList m_steps;
    ImportStep m_step;
    bool m_started = false;
    bool m_locked = false;
    std::function<qint64()> m_written;
    qint64 m_writtenAtStart = 0;
};

// A table an importer reads and the columns it reads of it.
struct TableLayout {
    QString table;
    QStringList columns;
};

// The columns the merge reads of a flat list (types, units, currencies, themes) and of a tree.
QStringList classListColumns();
QStringList classTreeColumns();

// Throws ImportError naming the first table or column of the layout that the older file lacks,
// so that a file of another version (or a foreign file) fails before anything is changed.
void checkLayout(oldfile::OldFile& file, const QList<TableLayout>& layout, const QString& versionText);

// --- Neutral rows -----------------------------------------------------------------------------
// Texts: a null QString writes NULL (a column the older layout does not have), an empty one an
// empty text; the importers turn the older file's NULL texts into empty texts.

struct ClassRow {
    qint64 code = 0;
    QString name;
    qint64 parent = 0;
    qint64 level = 1;
    qint64 hasChildren = 0;
    qint64 important = 0;
};

struct UserRow {
    QString id;
    QString password; // as the older file keeps it, in the clear; stored hashed
    bool show = false;
    QString loginTime;
    QString owner;
};

// The audit columns of contacts, stamps and orders.
struct Audit {
    QString createdBy, createdByFunction, createdAt;
    QString updatedBy, updatedByFunction, updatedAt;
};

// The text columns of a contact, in the order ContactRow::texts holds them.
const QStringList& contactTextColumns();

struct ContactRow {
    qint64 id = 0;
    qint64 classCode = 0;
    QStringList texts; // contactTextColumns(), one value each
    Audit audit;
    QByteArray pic; // written only with a non-empty picExt
    QString picExt;
};

struct StampRow {
    qint64 id = 0;
    qint64 classCode = 0;
    QString code, name, publishDate;
    qint64 unitCode = 0, typeCode = 0, moneyCode = 0;
    double priceOri = 0;
    qint64 countNew = 0, countCancel = 0, countNewInit = 0, countCancelInit = 0;
    QString remark, memo;
    qint64 hasScattered = 0;
    Audit audit;
    QByteArray pic;
    QString picExt;
};

// The holdings kept on a catalogue stamp; the optional columns are left as the current file
// holds them when empty (4.x files have none of them).
using Holdings = holdings::Copy;

struct QuotationSet {
    qint64 id = 0;
    QString date, remark;
};

struct Price {
    qint64 stampId = 0, quotationId = 0;
    double mint = 0, used = 0;
};

struct Order {
    qint64 classCode = 0;
    std::optional<qint64> contactId; // none: the order keeps no contact
    QString orderNo, orderDate;
    double total = 0, act = 0;
    QString status, remark;
    Audit audit;
};

struct OrderLine {
    qint64 id = 0;
    QString orderNo;
    qint64 stampId = 0;
    QString stampCode, stampName, unitName;
    qint64 countNew = 0;
    double priceNew = 0;
    qint64 countCancel = 0;
    double priceCancel = 0, total = 0;
    QString remark; // null: the layout has none
};

// What one import wrote, for the message the caller shows.
struct ImportCounts {
    int users = 0, classRows = 0, contacts = 0, stamps = 0, catalogueStampsAdded = 0, holdings = 0;
    int quotationSets = 0, prices = 0, pricesSkipped = 0, orders = 0, orderLines = 0, themeLinks = 0;
    int zeroPrices = 0;        // price rows of 0 given in the current set, shipped stamps' too
    int zeroPricesBrought = 0; // of them, the stamps the older file brought (the summary's)
    int userHoldings = 0;      // holdings written on user stamps (3.5 files keep them apart)
    int themeLinksSkipped = 0; // links to a theme the file lacks, left out
    // Every row written, for the steps' counts.
    qint64 written() const {
        return qint64(users) + classRows + contacts + stamps + catalogueStampsAdded + holdings + userHoldings +
               quotationSets + prices + orders + orderLines + themeLinks + zeroPrices;
    }
};

// The ids an import has written or found, asked for on every row: ids below 2^24 (all the
// program hands out in practice) in a bit per id, any other in a hash.
class IdSet {
public:
    void insert(qint64 id) {
        if (id >= 0 && id < kDense) {
            if (size_t(id) >= m_dense.size())
                m_dense.resize(std::min(std::max(size_t(id) + 1, 2 * m_dense.size()), size_t(kDense)));
            m_dense[size_t(id)] = true;
        } else {
            m_sparse.insert(id);
        }
    }
    bool contains(qint64 id) const {
        if (id >= 0 && id < kDense) return size_t(id) < m_dense.size() && m_dense[size_t(id)];
        return m_sparse.contains(id);
    }

private:
    static constexpr qint64 kDense = qint64(1) << 24;
    std::vector<bool> m_dense;
    QSet<qint64> m_sparse;
};

class ImportSink {
public:
    // Begins the transaction on the current file and runs the data reset in it. Throws.
    explicit ImportSink(db::Connection& current);
    // Rolls back unless commit() has run.
    ~ImportSink();
    ImportSink(const ImportSink&) = delete;
    ImportSink& operator=(const ImportSink&) = delete;

    db::Connection& connection() { return m_conn; }

    // --- Class rows ---------------------------------------------------------------------------
    // The next free sort position: among the children of parentCode, or over the whole table
    // when parentCode is -2.
    qint64 nextImportant(const QString& table, qint64 parentCode);
    // A flat list (types, units, currencies, themes): the user rows (code from 100001) of the
    // older table, in their old order, after the current rows. oldRows may hold every older row.
    void mergeClassList(const QString& table, const QList<ClassRow>& oldRows);
    // A tree (stamp and contact classes): the user rows, grouped by parent, each group after the
    // current children of its parent. oldRows should hold every older row: the shipped ones tell
    // where a user class goes whose shipped parent the current file lacks (its nearest ancestor
    // that exists, else the top), and where stamps of a missing class go.
    void mergeClassTree(const QString& table, const QList<ClassRow>& oldRows);

    // --- Users --------------------------------------------------------------------------------
    // A user made by a user (owner "U"); the password is stored as a hash. A user id the current
    // file already holds fails the import here. The hashes are made on a thread of their own
    // while the rows are written, and the users are written by commit().
    void addUser(const UserRow& user);
    // The current default user takes the older one's visibility and last login, and its password
    // when the older one has one.
    void updateDefaultUser(const UserRow& older);

    // --- Contacts and stamps ------------------------------------------------------------------
    // A class code the current file lacks is taken as its nearest ancestor in the older tree
    // that the current file has, else the first shipped class at the top (so the row is kept
    // rather than refused by the class relation).
    void addContact(const ContactRow& contact);
    // A user stamp (id from 100001); its class as for contacts. A unit, type or currency code the
    // current file lacks (NULL in the older file included) is taken as the list's first row, as
    // for created catalogue stamps, so no stamp names a missing row.
    void addStamp(const StampRow& stamp);
    // A catalogue stamp of the older file: created from the older row when the current file lacks
    // it (class, unit, type and currency mapped to rows that exist), so its holdings, prices and
    // order lines have a row to name. Answers whether it was created.
    bool keepCatalogueStamp(const StampRow& stamp);
    // Replaces the holding columns of a catalogue stamp with the older values.
    void setHoldings(const Holdings& holdings);

    // --- Quotation sets and prices ------------------------------------------------------------
    // A user quotation set; it is written as not current (see noteCurrentSet).
    void addQuotationSet(const QuotationSet& set);
    // The set the older file had current; commit() makes it current when the current file holds
    // it, else the current file's own current set stays.
    void noteCurrentSet(qint64 quotationId);
    // A catalogue stamp's price in a catalogue set replaces the current row's prices (nothing
    // when there is none); every other price is a new row. A price of a stamp or set the current
    // file lacks is left out and counted.
    void setPrice(const Price& price);
    // A whole table of prices, written in the price table's key order (stamp, then set) whatever
    // order the older file kept them in: each row then lands beside the one before.
    void setPrices(std::vector<Price> prices);

    // --- Orders and themes --------------------------------------------------------------------
    // Orders and lines are history: they never change holdings.
    void addOrder(const Order& order);
    void addOrderLine(const OrderLine& line);
    // A link the current file already holds (a shipped one, kept by the reset) is passed over; a
    // link to a theme the current file lacks (after the merge) is left out and counted.
    void addThemeLink(qint64 stampId, qint64 themeId);

    // Recomputes the class trees' invariants, leaves exactly one quotation set current and gives
    // every stamp without a price row in that set one with the market prices 0/0 (every stamp
    // list reads the current set only), notes the catalogue stamps it created (so the next reset
    // deletes them), commits, and refreshes the query statistics. Throws; on failure nothing is
    // committed. A failure of the statistics alone (after the commit) is only noted in the
    // summary. tick is called between the parts of the work, none of which can be stopped.
    void commit(const std::function<void()>& tick = {});

    const ImportCounts& counts() const { return m_counts; }
    // "用户 2、类别 5、..." for the message of a successful import.
    QString summary() const;

private:
    db::PreparedStatement& prepared(const QString& sql);
    // The class codes the current file holds in table, read once (a merge forgets them).
    const QSet<qint64>& codesOf(const QString& table);
    qint64 existingClass(const QString& table, qint64 code);
    qint64 existingReference(const QString& table, qint64 code);
    // The tables a stamp or contact names a row of, and the code each older code was placed on,
    // remembered: every row asks for up to four, almost always ones asked for before.
    enum Reference { StampClass, UnitClass, TypeClass, MoneyClass, ContactClass, ReferenceCount };
    qint64 placed(Reference table, qint64 code);
    void forgetPlaced();

    void writeUsers();
    // The steps of commit(): the marks raised above every number written, then the one current set
    // and the 0/0 price rows of the stamps it does not price.
    void markNumbersGiven();
    void settleCurrentSet();
    void insertStamp(const StampRow& stamp);
    // The id a row of the older file takes here: user ids moved above the table's mark.
    enum Numbered { Stamps, Contacts, Sets, NumberedCount };
    qint64 placedId(Numbered table, qint64 id) const;
    // The code a class row of the older file takes here: user codes moved above the table's mark.
    qint64 placedCode(const QString& table, qint64 code) const;
    // The number an order of the older file takes here: above its day's mark. Throws ImportError
    // when the day's numbers run out.
    QString placedOrderNo(const QString& orderNo);

    db::Connection& m_conn;
    std::unique_ptr<db::Transaction> m_tx;
    std::unique_ptr<class PasswordHasher> m_hasher;
    struct PendingUser {
        UserRow row;
        int hash = -1; // the hasher's ticket; -1: no new password
    };
    QList<PendingUser> m_users;
    std::optional<PendingUser> m_defaultUser;
    QSet<QString> m_userIds; // upper case: user ids match without regard to case
    std::map<QString, std::unique_ptr<db::PreparedStatement>> m_statements;
    std::unique_ptr<holdings::CopyWriter> m_copies;
    IdSet m_stampIds;
    IdSet m_shippedStamps; // the stamps the current file held before the import: the shipped catalogue
    QSet<qint64> m_quotationIds;
    IdSet m_createdStamps;
    std::vector<qint64> m_createdList; // the same, in the order they were created
    IdSet m_contactIds;
    std::array<QHash<qint64, qint64>, ReferenceCount> m_placed;
    QVariantList m_values;    // one row's values, its room kept from row to row
    QSet<QString> m_orderNos; // upper case: order numbers match without regard to case
    // Upper-case older number -> the number the order took, for those moved above a day's mark.
    QHash<QString, QString> m_placedOrderNos;
    std::array<qint64, NumberedCount> m_idShift{};
    QHash<QString, qint64> m_codeShift; // by class table
    qint64 m_lineShift = 0;             // order lines: the last id the file gave
    // Upper-case day stem ("DIDA-20100101-") -> the highest sequence an imported order took on it.
    QHash<QString, qint64> m_seriesTop;
    // The older trees' parents (every row, shipped ones included), by table.
    QHash<QString, QHash<qint64, qint64>> m_oldParents;
    QHash<QString, QSet<qint64>> m_classCodes;
    std::optional<qint64> m_oldCurrentSet;
    ImportCounts m_counts;
    QString m_statisticsNote;
    QVariant m_cacheSize; // the connection's own, put back when the sink ends
};

// Runs one importer's body and answers its outcome: the body opens and checks the older file,
// runs a sink and answers the sink's summary; it begins each of steps on progress as it goes (the
// first one is begun before the body runs; the body begins the commit with beginFinal). Any exception becomes a failure
// naming the step and the error (number and description), a stop asked for by the listener a cancelled outcome, and the
// sink it left has rolled back. A current file that is closed or inside a transaction is refused before the body runs.
ImportOutcome guardedImport(db::Connection& current, const QString& versionText, const QStringList& steps,
                            const ImportListener& listener,
                            const std::function<QString(ImportProgress& progress)>& body);

} // namespace upgrade
