// Facts about the collection that several features and the data layer rely on alike: the modes a
// pane passes on, the fixed order classes, their number prefixes and statuses, the split of ids
// between the shipped catalogue and everyone else, the built-in users, the range of a count and a
// record's picture. Each is stored in data files or passed between the panes since the first version, so
// the numbers and texts never change.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What a pane has just done or is about to do; the numbers are the ones stored and passed
// between the panes since the first version.
enum class ActionMode : qint16 {
    New = 0,     // a new record is being entered
    Modify = 1,  // the record is being changed
    Saved = 2,   // a record was saved: the list stands on it again
    Deleted = 3, // a record was deleted: the list stands near it
    View = 4,    // a new query: the list starts at its first row
    Move = 5,    // the class dialog moves a class
    SaveNew = 7, // saved, and a new record follows at once
    NewCopy = 8, // a new record starts as a copy of the current one
    Idle = 9,    // nothing in progress after a save
};

namespace domain {

// The two order classes the program writes.
inline constexpr qint32 kOrderPurchase = 1010; // 现款采购, adds its copies to the holdings
inline constexpr qint32 kOrderSale = 2010;     // 现款销售, takes them away
// Every order number begins with its class's prefix ("DIDA-20240105-0001"), so a number alone
// tells a purchase from a sale; the imports rebuild the older files' orders under the same ones.
inline const QString kOrderPurchasePrefix = QStringLiteral("DIDA");
inline const QString kOrderSalePrefix = QStringLiteral("XSXK");

// Order statuses as the data file keeps them.
inline constexpr const char* kStatusPlaceholder = "0101"; // a number reserved by an open window
inline constexpr const char* kStatusSaved = "0110";       // lines applied to the holdings
inline constexpr const char* kStatusCancelled = "0102";   // kept for the record, never deleted

// The highest id of the built-in administrator's range (the shipped catalogue).
inline constexpr qint64 kAdminIdLimit = 99999;
// The first id, and the first class code, given to anyone but the built-in administrator;
// 100000 is never given.
inline constexpr qint64 kFirstUserId = 100001;

// The built-in administrator's user id, in upper case.
inline const QString kAdminUserId = QStringLiteral("QORBEX");
// The login user every data file has offered since the first version; an import of an older file
// updates it in place rather than adding it.
inline const QString kDefaultUserId = QStringLiteral("Quorvel");

// The counts are 16-bit numbers in the data file and in every older format.
inline constexpr qint64 kCountMin = -32768;
inline constexpr qint64 kCountMax = 32767;

// The largest amount a money box takes (prices, face values, payments). Money is kept as a
// double and printed with two decimals and "," groups: up to this amount the cents stay exact
// through the sums of an order's lines (at most kCountMax pieces a line) and fit the print-outs'
// money columns, and an order's total, which the payment box must be able to take, is held to it
// as well.
inline constexpr double kMoneyMax = 999999999.99;

// A record's picture as an item pane holds it.
struct PictureState {
    bool present = false; // the pane shows a picture
    bool changed = false; // imported or removed since the load
    QByteArray bytes;     // the picture file's bytes
    QString ext;          // stored extension, three letters
};

} // namespace domain
