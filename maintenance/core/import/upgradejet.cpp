// The importers of 5.x and 4.x data files. Both layouts hold the same tables with the same split
// of rows (shipped below 100001, the user's from 100001 up); 4.x keeps the creation and change
// date-times of contacts, stamps and orders in publish_time and update_time, has no audit user
// columns, no opening stock or scattered flag, no order-line remark and no themes.
#include "maintenance/core/import/upgradejet.h"

#include "app/core/domainfacts.h"
#include "app/db/ids.h"
#include "maintenance/core/import/importsink.h"
#include "maintenance/core/import/oldrows.h"
#include "maintenance/core/oldfile/oldfile.h"

namespace upgrade {

namespace {

using modStamp::kFirstUserId;

// The tUser columns are listed once. jetLayout hands this list to the layout check and importUsers
// reads with it, so the check and the reads always name the same columns.
const QStringList kUserColumns = {QStringLiteral("user_id"), QStringLiteral("user_pwd"), QStringLiteral("is_show"),
                                  QStringLiteral("login_time"), QStringLiteral("owner")};
// Holds the six 5.x audit columns. readAudit reads them into the creator, the last changer, the
// function each used and the two date-times.
const QStringList kAudit5 = {QStringLiteral("created_by"),
                             QStringLiteral("created_by_function"),
                             QStringLiteral("created_date_time"),
                             QStringLiteral("last_updated_by"),
                             QStringLiteral("last_updated_by_function"),
                             QStringLiteral("last_updated_date_time")};
// A 4.x row keeps only two times. readAudit maps publish_time to createdAt and update_time to
// updatedAt.
const QStringList kAudit4 = {QStringLiteral("publish_time"), QStringLiteral("update_time")};

// These three tables are read with classListColumns only, so they need no parent_class_code.
// importClassLists merges each one by its own table name.
const QStringList kFlatLists = {QStringLiteral("tTypeClass"), QStringLiteral("tUnitClass"),
                                QStringLiteral("tMoneyClass")};

// Builds the tContact column list in this order: id, class, the texts from contactTextColumns, the
// layout's audit columns, then the picture pair. importContacts fills c.texts by walking
// contactTextColumns again, so the texts keep that order on both sides.
QStringList contactColumns(JetLayout layout) {
    return QStringList{QStringLiteral("contact_id"), QStringLiteral("contact_class_code")} + contactTextColumns() +
           (layout == JetLayout::V5 ? kAudit5 : kAudit4) +
           QStringList{QStringLiteral("pic"), QStringLiteral("pic_ext")};
}

// There are thirteen common columns. V5 adds count_new_init, count_cancel_init, has_scattered and
// the six audit columns, while V4 adds only the two times. Both layouts end with pic and pic_ext,
// which readStamp reads last.
QStringList stampColumns(JetLayout layout) {
    QStringList c{QStringLiteral("stamp_id"),   QStringLiteral("stamp_class_code"), QStringLiteral("stamp_code"),
                  QStringLiteral("stamp_name"), QStringLiteral("publish_date"),     QStringLiteral("unit_code"),
                  QStringLiteral("type_code"),  QStringLiteral("value_money_code"), QStringLiteral("price_ori"),
                  QStringLiteral("count_new"),  QStringLiteral("count_cancel"),     QStringLiteral("remark"),
                  QStringLiteral("memo")};
    if (layout == JetLayout::V5)
        c << QStringLiteral("count_new_init") << QStringLiteral("count_cancel_init") << QStringLiteral("has_scattered")
          << kAudit5;
    else
        c << kAudit4;
    return c << QStringLiteral("pic") << QStringLiteral("pic_ext");
}

// An order has no id column here. Its order_no text is the value each tOrderWare row also carries
// in its own order_no column.
QStringList orderColumns(JetLayout layout) {
    return QStringList{QStringLiteral("order_class_code"), QStringLiteral("contact_id"),  QStringLiteral("order_no"),
                       QStringLiteral("order_date"),       QStringLiteral("price_total"), QStringLiteral("price_act"),
                       QStringLiteral("status"),           QStringLiteral("remark")} +
           (layout == JetLayout::V5 ? kAudit5 : kAudit4);
}

// Only the 5.x layout has an order-line remark. For a 4.x line the column is never asked for and
// l.remark keeps its default.
QStringList orderLineColumns(JetLayout layout) {
    QStringList c{QStringLiteral("id"),           QStringLiteral("order_no"),   QStringLiteral("stamp_id"),
                  QStringLiteral("stamp_code"),   QStringLiteral("stamp_name"), QStringLiteral("unit_name"),
                  QStringLiteral("count_new"),    QStringLiteral("price_new"),  QStringLiteral("count_cancel"),
                  QStringLiteral("price_cancel"), QStringLiteral("price_total")};
    if (layout == JetLayout::V5) c << QStringLiteral("remark");
    return c;
}

// active_status marks the current set. importQuotationSets reads it for every row, including
// shipped sets.
const QStringList kQuotationColumns = {QStringLiteral("quotation_id"), QStringLiteral("quotation_date"),
                                       QStringLiteral("remark"), QStringLiteral("active_status")};
// Each price row ties one stamp_id to one quotation_id, with a new-copy and a cancelled-copy
// market price.
const QStringList kPriceColumns = {QStringLiteral("stamp_id"), QStringLiteral("quotation_id"),
                                   QStringLiteral("price_market_new_ori"), QStringLiteral("price_market_cancel_ori")};
const QStringList kThemeLinkColumns = {QStringLiteral("stamp_id"), QStringLiteral("theme_id")};

// Reads exactly the audit columns that contactColumns, stampColumns and orderColumns request for
// the same layout, so every name read here was listed for the layout check.
Audit readAudit(const OldRows& r, JetLayout layout) {
    Audit a;
    if (layout == JetLayout::V5) {
        a.createdBy = r.text(QStringLiteral("created_by"));
        a.createdByFunction = r.text(QStringLiteral("created_by_function"));
        a.createdAt = r.text(QStringLiteral("created_date_time"));
        a.updatedBy = r.text(QStringLiteral("last_updated_by"));
        a.updatedByFunction = r.text(QStringLiteral("last_updated_by_function"));
        a.updatedAt = r.text(QStringLiteral("last_updated_date_time"));
    } else {
        // The user columns stay unwritten (NULL): a 4.x file never kept them.
        a.createdAt = r.text(QStringLiteral("publish_time"));
        a.updatedAt = r.text(QStringLiteral("update_time"));
    }
    return a;
}

// A flat list is read without its tree columns, which such a list need not have.
QList<ClassRow> readClassRows(oldfile::OldFile& file, const QString& table, bool tree, ImportProgress& progress) {
    // The tree flag picks the column set, and the same flag later decides whether
    // parent_class_code is read.
    OldRows r(file, table, tree ? classTreeColumns() : classListColumns());
    QList<ClassRow> rows;
    while (r.next()) {
        progress.row();
        // progress.row runs before this skip, so a row with no code still counts toward progress
        // but yields no ClassRow.
        if (r.isNull(QStringLiteral("class_code"))) continue;
        ClassRow c;
        c.code = r.number(QStringLiteral("class_code"));
        c.name = r.text(QStringLiteral("class_name"));
        // For a flat list c.parent is never set and keeps the ClassRow default.
        if (tree) c.parent = r.number(QStringLiteral("parent_class_code"));
        c.important = r.number(QStringLiteral("important"));
        rows << c;
    }
    return rows;
}

// These labels are the step names shown to the listener. Each begin call in importJetFile names
// one of them in the same order jetSteps lists them.
const QString kStepOpen = QStringLiteral("打开旧版数据文件");
const QString kStepCheck = QStringLiteral("检查旧版数据文件");
const QString kStepReset = QStringLiteral("清除当前数据");
const QString kStepUsers = QStringLiteral("导入用户");
const QString kStepClasses = QStringLiteral("合并类别");
const QString kStepContacts = QStringLiteral("导入联系人");
const QString kStepStampClasses = QStringLiteral("合并邮票类别");
const QString kStepStamps = QStringLiteral("导入邮票和持有数");
const QString kStepSets = QStringLiteral("导入行情");
const QString kStepPrices = QStringLiteral("导入价格");
const QString kStepOrders = QStringLiteral("导入订单");
const QString kStepLines = QStringLiteral("导入订单明细");
const QString kStepThemes = QStringLiteral("导入主题");
const QString kStepCommit = QStringLiteral("提交导入");

// The steps the listener is told of, in order; guardedImport begins the first (the open) itself.
QStringList jetSteps(JetLayout layout) {
    // Both layouts share these twelve steps. V5 adds the themes step, and the commit step closes
    // the list, giving fourteen steps for 5.x and thirteen for 4.x.
    QStringList steps{kStepOpen,         kStepCheck,  kStepReset, kStepUsers,  kStepClasses, kStepContacts,
                      kStepStampClasses, kStepStamps, kStepSets,  kStepPrices, kStepOrders,  kStepLines};
    if (layout == JetLayout::V5) steps << kStepThemes;
    return steps << kStepCommit;
}

// Only the columns in kUserColumns are read. The visible flag becomes true for any nonzero value
// of is_show.
UserRow readUser(const OldRows& r) {
    UserRow u;
    u.id = r.text(QStringLiteral("user_id"));
    u.password = r.text(QStringLiteral("user_pwd"));
    u.show = r.flag(QStringLiteral("is_show")) != 0;
    u.loginTime = r.text(QStringLiteral("login_time"));
    u.owner = r.text(QStringLiteral("owner"));
    return u;
}

StampRow readStamp(const OldRows& r, JetLayout layout) {
    StampRow s;
    s.id = r.number(QStringLiteral("stamp_id"));
    s.classCode = r.number(QStringLiteral("stamp_class_code"));
    s.code = r.text(QStringLiteral("stamp_code"));
    s.name = r.text(QStringLiteral("stamp_name"));
    // publish_date goes through dateText, while the audit times are read as plain text.
    s.publishDate = r.dateText(QStringLiteral("publish_date"));
    s.unitCode = r.number(QStringLiteral("unit_code"));
    s.typeCode = r.number(QStringLiteral("type_code"));
    s.moneyCode = r.number(QStringLiteral("value_money_code"));
    s.priceOri = r.real(QStringLiteral("price_ori"));
    s.countNew = r.number(QStringLiteral("count_new"));
    s.countCancel = r.number(QStringLiteral("count_cancel"));
    s.remark = r.text(QStringLiteral("remark"));
    s.memo = r.text(QStringLiteral("memo"));
    // For a 4.x stamp the opening counts and the scattered flag keep their StampRow defaults.
    if (layout == JetLayout::V5) {
        s.countNewInit = r.number(QStringLiteral("count_new_init"));
        s.countCancelInit = r.number(QStringLiteral("count_cancel_init"));
        s.hasScattered = r.flag(QStringLiteral("has_scattered"));
    }
    s.audit = readAudit(r, layout);
    s.picExt = r.text(QStringLiteral("pic_ext"));
    // The picture bytes are read only when pic_ext is non-empty. A picture stored without an
    // extension is left out and s.pic stays empty.
    if (!s.picExt.isEmpty()) s.pic = r.bytes(QStringLiteral("pic"));
    return s;
}

} // namespace

// importJetFile passes this list to checkLayout before any write. Themes are added only for V5, so
// a 4.x file is never required to have tTheme or tStampTheme.
QList<TableLayout> jetLayout(JetLayout layout) {
    // Only the columns each step reads: a file may lack any other.
    QList<TableLayout> tables{{QStringLiteral("tUser"), kUserColumns}};
    for (const QString& t : kFlatLists)
        tables << TableLayout{t, classListColumns()};
    tables << TableLayout{QStringLiteral("tContactClass"), classTreeColumns()}
           << TableLayout{QStringLiteral("tStampClass"), classTreeColumns()}
           << TableLayout{QStringLiteral("tContact"), contactColumns(layout)}
           << TableLayout{QStringLiteral("tStamp"), stampColumns(layout)}
           << TableLayout{QStringLiteral("tQuotation"), kQuotationColumns}
           << TableLayout{QStringLiteral("tStampQuotation"), kPriceColumns}
           << TableLayout{QStringLiteral("tOrder"), orderColumns(layout)}
           << TableLayout{QStringLiteral("tOrderWare"), orderLineColumns(layout)};
    if (layout == JetLayout::V5)
        tables << TableLayout{QStringLiteral("tTheme"), classListColumns()}
               << TableLayout{QStringLiteral("tStampTheme"), kThemeLinkColumns};
    return tables;
}

namespace {

// --- The steps of the import, each from its tables of the older file into the sink ----------------

// Users of the older file's own (owner "U") are added; the default user is updated in place,
// whatever owner it had. The older file compared texts without regard to case.
void importUsers(oldfile::OldFile& file, ImportSink& sink, ImportProgress& progress) {
    // The owner column decides which rows are added. The is_show and login_time values travel
    // inside UserRow unchanged.
    OldRows r(file, QStringLiteral("tUser"), kUserColumns);
    std::optional<UserRow> defaultUser;
    while (r.next()) {
        progress.row();
        const UserRow u = readUser(r);
        // The default user is recognised by its id compared without case. Only the first matching
        // row is kept, and any later row with the same id in another case is ignored.
        const bool isDefault = u.id.compare(domain::kDefaultUserId, Qt::CaseInsensitive) == 0;
        if (isDefault) {
            if (!defaultUser) defaultUser = u;
        } else if (u.owner.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0) {
            sink.addUser(u);
        }
    }
    // The default user is written once, after all rows are read, and only if the older file had
    // such a row.
    if (defaultUser) sink.updateDefaultUser(*defaultUser);
}

void importClassLists(oldfile::OldFile& file, ImportSink& sink, ImportProgress& progress) {
    // The flat lists are merged first, then the contact class tree. The stamp class tree is merged
    // later, in its own step just before the stamps.
    for (const QString& t : kFlatLists)
        sink.mergeClassList(t, readClassRows(file, t, false, progress));
    sink.mergeClassTree(QStringLiteral("tContactClass"),
                        readClassRows(file, QStringLiteral("tContactClass"), true, progress));
}

// The user's contacts; the shipped ones stay as the reset left them.
void importContacts(oldfile::OldFile& file, JetLayout layout, ImportSink& sink, ImportProgress& progress) {
    OldRows r(file, QStringLiteral("tContact"), contactColumns(layout));
    while (r.next()) {
        progress.row();
        // Shipped contacts, with ids below kFirstUserId, are skipped after progress.row, so they
        // still count as read rows.
        if (r.number(QStringLiteral("contact_id")) < kFirstUserId) continue;
        ContactRow c;
        c.id = r.number(QStringLiteral("contact_id"));
        c.classCode = r.number(QStringLiteral("contact_class_code"));
        for (const QString& column : contactTextColumns())
            c.texts << r.text(column);
        c.audit = readAudit(r, layout);
        c.picExt = r.text(QStringLiteral("pic_ext"));
        // Contact pictures follow the same rule as stamp pictures: no extension means no bytes are
        // read.
        if (!c.picExt.isEmpty()) c.pic = r.bytes(QStringLiteral("pic"));
        sink.addContact(c);
    }
}

// The user's stamps are added whole; of a catalogue stamp the current file keeps its row and
// takes the holdings the older file held.
void importStamps(oldfile::OldFile& file, JetLayout layout, ImportSink& sink, ImportProgress& progress) {
    OldRows r(file, QStringLiteral("tStamp"), stampColumns(layout));
    while (r.next()) {
        progress.row();
        const StampRow s = readStamp(r, layout);
        // A user stamp goes whole through addStamp and never reaches the holdings code below, so
        // its counts travel inside the StampRow.
        if (s.id >= kFirstUserId) {
            sink.addStamp(s);
            continue;
        }
        // The catalogue stamp is handed to keepCatalogueStamp first, then its holdings are
        // considered.
        sink.keepCatalogueStamp(s);
        Holdings h;
        h.stampId = s.id;
        h.countNew = s.countNew;
        h.countCancel = s.countCancel;
        h.memo = s.memo;
        // Any count the older program held is copied as it stood, a negative one included
        // (a sale recorded before its purchase): the reset left every catalogue stamp at 0.
        bool held = s.countNew != 0 || s.countCancel != 0 || !s.memo.isEmpty();
        if (layout == JetLayout::V5) {
            h.countNewInit = s.countNewInit;
            h.countCancelInit = s.countCancelInit;
            h.hasScattered = s.hasScattered;
            // Only the value 1 in hasScattered marks the stamp held. Any other nonzero value alone
            // does not.
            held = held || s.countNewInit != 0 || s.countCancelInit != 0 || s.hasScattered == 1;
        }
        if (held) sink.setHoldings(h);
    }
}

// The user's quotation sets; which set is current is noted whatever its id.
void importQuotationSets(oldfile::OldFile& file, ImportSink& sink, ImportProgress& progress) {
    OldRows r(file, QStringLiteral("tQuotation"), kQuotationColumns);
    while (r.next()) {
        progress.row();
        const qint64 id = r.number(QStringLiteral("quotation_id"));
        // The active flag is noted before the id filter, so a shipped set can be marked current
        // even though it is not added.
        if (r.flag(QStringLiteral("active_status"))) sink.noteCurrentSet(id);
        // Shipped sets stay as they are. Only ids from kFirstUserId up are added.
        if (id < kFirstUserId) continue;
        sink.addQuotationSet({id, r.dateText(QStringLiteral("quotation_date")), r.text(QStringLiteral("remark"))});
    }
}

void importPrices(oldfile::OldFile& file, ImportSink& sink, ImportProgress& progress) {
    OldRows r(file, QStringLiteral("tStampQuotation"), kPriceColumns);
    // Every price row is gathered, for shipped and user stamps and sets alike, and handed over in
    // a single setPrices call. No row is filtered here.
    std::vector<Price> prices;
    while (r.next()) {
        progress.row();
        prices.push_back({r.number(QStringLiteral("stamp_id")), r.number(QStringLiteral("quotation_id")),
                          r.real(QStringLiteral("price_market_new_ori")),
                          r.real(QStringLiteral("price_market_cancel_ori"))});
    }
    sink.setPrices(std::move(prices));
}

void importOrders(oldfile::OldFile& file, JetLayout layout, ImportSink& sink, ImportProgress& progress) {
    OldRows r(file, QStringLiteral("tOrder"), orderColumns(layout));
    while (r.next()) {
        progress.row();
        Order o;
        o.classCode = r.number(QStringLiteral("order_class_code"));
        // A NULL contact_id leaves o.contactId unset instead of reading the null as a number.
        if (!r.isNull(QStringLiteral("contact_id"))) o.contactId = r.number(QStringLiteral("contact_id"));
        o.orderNo = r.text(QStringLiteral("order_no"));
        o.orderDate = r.dateText(QStringLiteral("order_date"));
        o.total = r.real(QStringLiteral("price_total"));
        o.act = r.real(QStringLiteral("price_act"));
        o.status = r.text(QStringLiteral("status"));
        o.remark = r.text(QStringLiteral("remark"));
        o.audit = readAudit(r, layout);
        // Every order row is passed on whatever its class or status. The order_no read above is
        // what ties it to its lines.
        sink.addOrder(o);
    }
}

void importOrderLines(oldfile::OldFile& file, JetLayout layout, ImportSink& sink, ImportProgress& progress) {
    OldRows r(file, QStringLiteral("tOrderWare"), orderLineColumns(layout));
    while (r.next()) {
        progress.row();
        OrderLine l;
        // The older line id is carried over along with the stamp code, name and unit text, which
        // the line holds itself.
        l.id = r.number(QStringLiteral("id"));
        l.orderNo = r.text(QStringLiteral("order_no"));
        l.stampId = r.number(QStringLiteral("stamp_id"));
        l.stampCode = r.text(QStringLiteral("stamp_code"));
        l.stampName = r.text(QStringLiteral("stamp_name"));
        l.unitName = r.text(QStringLiteral("unit_name"));
        l.countNew = r.number(QStringLiteral("count_new"));
        l.priceNew = r.real(QStringLiteral("price_new"));
        l.countCancel = r.number(QStringLiteral("count_cancel"));
        l.priceCancel = r.real(QStringLiteral("price_cancel"));
        l.total = r.real(QStringLiteral("price_total"));
        if (layout == JetLayout::V5) l.remark = r.text(QStringLiteral("remark"));
        sink.addOrderLine(l);
    }
}

// 5.x files only: the themes a user added and which stamps carry them.
void importThemes(oldfile::OldFile& file, ImportSink& sink, ImportProgress& progress) {
    // The theme list is merged before the links are read. Each tStampTheme row becomes one
    // addThemeLink call with no filtering.
    sink.mergeClassList(QStringLiteral("tTheme"), readClassRows(file, QStringLiteral("tTheme"), false, progress));
    OldRows r(file, QStringLiteral("tStampTheme"), kThemeLinkColumns);
    while (r.next()) {
        progress.row();
        sink.addThemeLink(r.number(QStringLiteral("stamp_id")), r.number(QStringLiteral("theme_id")));
    }
}

} // namespace

ImportOutcome importJetFile(db::Connection& current, const QString& oldPath, JetLayout layout,
                            oldfile::OldFormat format, const QString& versionText, const ImportListener& listener) {
    // The lambda runs inside guardedImport, which has already begun the open step, so opening the
    // file is reported under that step.
    return guardedImport(current, versionText, jetSteps(layout), listener, [&](ImportProgress& progress) {
        const std::unique_ptr<oldfile::OldFile> file = oldfile::openOldFile(oldPath, format);
        progress.begin(kStepCheck);
        // The check runs before any ImportSink exists, so a file that fails it never reaches the
        // current data.
        checkLayout(*file, jetLayout(layout), versionText);

        progress.begin(kStepReset);
        // The sink is built after the reset step begins, so any work its construction does is
        // reported under that step.
        ImportSink sink(current);
        // The returned object is bound to a name, so it lives until the lambda ends. An unnamed
        // temporary would be destroyed at this semicolon.
        const auto counting = progress.countWritten([&sink] { return sink.counts().written(); });

        progress.begin(kStepUsers);
        importUsers(*file, sink, progress);
        progress.begin(kStepClasses);
        importClassLists(*file, sink, progress);
        progress.begin(kStepContacts);
        importContacts(*file, layout, sink, progress);
        progress.begin(kStepStampClasses);
        // The stamp class tree is merged in its own step, right before the stamps that carry
        // stamp_class_code.
        sink.mergeClassTree(QStringLiteral("tStampClass"),
                            readClassRows(*file, QStringLiteral("tStampClass"), true, progress));
        progress.begin(kStepStamps);
        importStamps(*file, layout, sink, progress);
        progress.begin(kStepSets);
        importQuotationSets(*file, sink, progress);
        // The sets step runs before the prices step, and the stamps step before both, in the same
        // order jetSteps lists them.
        progress.begin(kStepPrices);
        importPrices(*file, sink, progress);
        progress.begin(kStepOrders);
        importOrders(*file, layout, sink, progress);
        // The lines step follows the orders step, as jetSteps has it.
        progress.begin(kStepLines);
        importOrderLines(*file, layout, sink, progress);
        // This condition matches the one in jetSteps, so a 4.x import neither begins nor lists the
        // themes step.
        if (layout == JetLayout::V5) {
            progress.begin(kStepThemes);
            importThemes(*file, sink, progress);
        }

        // The commit is begun through beginFinal. The callback lets the sink advance progress once
        // for each tick while it commits.
        progress.beginFinal(kStepCommit);
        sink.commit([&progress] { progress.tick(); });
        // The sink's summary is what guardedImport receives from this lambda.
        return sink.summary();
    });
}

} // namespace upgrade
