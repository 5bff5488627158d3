// The application-information object: facts of the current run (version, logged-in user), the
// paths of the program's files, and the values of the settings file's section Settings that the
// program uses. Two instances live for the whole run: the working one, and a start-up copy that
// the main window compares with at exit so that only changed list orderings are written back.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Number reading shared by both settings objects. Settings numbers are plain decimal text with
// optional blanks around it and an optional sign; anything else ("", "abc", "12x", "1.5", "&H10")
// and anything outside the target type's range is refused.
namespace SettingsText {
bool toLong(const QString& text, qint32& value);
bool toInteger(const QString& text, qint16& value);
// A window's size in twips as section Settings of file keeps it (PictureImportWidth,
// StampSelectHeight, ...): a whole number from 1 to twips::kSettingsMax. A key holding anything
// else is written to the log as an error line and fallback is answered, as for the Style keys; a
// missing or empty key answers fallback without a line (no size has been kept yet). Never throws.
qint32 windowTwips(const QString& file, const QString& key, qint32 fallback);

// A number of section Settings with the range its readers take. One table serves the load and the
// writers (the main window at exit, the windows that keep their size), so a value the program
// writes is one it reads back.
struct NumberKey {
    const char* name;
    qint32 min;
    qint32 max;
};
// The numbers of section Settings: the two years, the five sort directions, the kept window sizes.
const QList<NumberKey>& numberKeys();
// The entry of key (matched without regard to case); the program names only keys of the table.
const NumberKey& numberKey(const QString& key);
// Writes value to key of section Settings of file, as the nearest value of the key's range.
void writeNumber(const QString& file, const QString& key, qint64 value);
// The text writeNumber writes for value.
QString writtenNumber(const QString& key, qint64 value);
} // namespace SettingsText

class clsAppInfo {
public:
    // The values of a new instance are the values of the settings file shipped with the
    // program, so a key that is missing or unreadable leaves a usable value instead of 0.
    static constexpr qint32 kDefaultPublishYearBegin = 1949;
    static constexpr qint32 kDefaultPublishYearEnd = 2026;
    // The years the settings file may name for that tree: from the first stamp's year on, to a
    // year far beyond any issue; any other is refused (logged) and the default kept.
    static constexpr qint32 kFirstYear = 1840;
    static constexpr qint32 kLastYear = 2100;

    // Facts of the current run.
    QString AppVersion;
    QString UserId;

    // Paths of the program's files.
    QString ConfigFileName;
    QString TipsFileName;
    QString HelpFileName;
    QString MainDataFile;
    QString MainDataFilePath;

    // Picture folder: goes through the folder rule on every write.
    QString RecentImagePath() const { return m_recentImagePath; }
    void setRecentImagePath(const QString& value);

    // First and last year of the stamp navigator's issue-date tree.
    qint32 PublishYearBegin = kDefaultPublishYearBegin;
    qint32 PublishYearEnd = kDefaultPublishYearEnd;

    // Sort column (a col_data_field of the list's column settings) and direction (0 ascending,
    // 1 descending) of five lists.
    QString StampOrderByField = QStringLiteral("stamp_code");
    qint16 StampOrderBySort = 0;
    QString QuotationBatchUpdateOrderByField = QStringLiteral("stamp_code");
    qint16 QuotationBatchUpdateOrderBySort = 0;
    QString StockInitOrderByField = QStringLiteral("stamp_code");
    qint16 StockInitOrderBySort = 0;
    QString ContactOrderByField = QStringLiteral("contact_name");
    qint16 ContactOrderBySort = 0;
    QString OrderOrderByField = QStringLiteral("order_no");
    qint16 OrderOrderBySort = 1;

    // Sets MainDataFilePath, MainDataFile, TipsFileName, HelpFileName and ConfigFileName, in this
    // order, from the program folder.
    void setFilePaths(const QString& programFolder);

    // Reads the picture folder, the year range and the ten orderings from section Settings of
    // ConfigFileName. A key that is missing or not a number keeps its current value, is written
    // to the log as an error line, and the load goes on with the next key. Never throws.
    void LoadData();

    // The folder a picture folder of v becomes: v itself when it names something that exists,
    // else the user's home folder.
    static QString pictureFolderFor(const QString& v);

private:
    QString m_recentImagePath = pictureFolderFor(QString());
};

// The working instance and the start-up copy, each created on first use.
clsAppInfo& gAppInfo();
clsAppInfo& gAppInfoStart();
