#include "tools/clslog.h"

#include <QByteArray>
#include <QFile>

namespace {

// Fixed digits whatever the locale: the line must read the same on every machine.
QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// Year, DAY, MONTH: the line's fixed format, deliberately unlike the file name's year-month-day.
QString lineStamp(const QDateTime& at) {
    const QDate d = at.date();
    const QTime t = at.time();
    return QString::number(d.year()).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') + twoDigits(d.day()) +
           QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char(' ') + twoDigits(t.hour()) + QLatin1Char(':') +
           twoDigits(t.minute()) + QLatin1Char(':') + twoDigits(t.second());
}

const char kSeparator[] = "---------------------------------------------------------------";
static_assert(sizeof(kSeparator) - 1 == 63, "the separator line is 63 characters");

} // namespace

bool clsLog::Info(QString strCaller, QString strMsg) {
    return writeEntry(" [Info] ", strCaller, strMsg);
}

bool clsLog::Error(QString strCaller, QString strMsg) {
    return writeEntry(" [Error] ", strCaller, strMsg);
}

bool clsLog::Warning(QString strCaller, QString strMsg) {
    return writeEntry(" [Warning] ", strCaller, strMsg);
}

QDateTime clsLog::now() const {
    return QDateTime::currentDateTime();
}

QString clsLog::getLogFileName(const QDateTime& at) const {
    // Without a folder the name would point at the file-system root.
    if (m_path.isEmpty() || !at.isValid()) return QString();
    const QDate d = at.date();
    return m_path + QLatin1Char('/') + QString::number(d.year()).rightJustified(4, QLatin1Char('0')) +
           twoDigits(d.month()) + twoDigits(d.day()) + QStringLiteral(".log");
}

bool clsLog::writeEntry(const char* level, const QString& caller, const QString& msg) {
    if (!m_enabled) return true;
    // The log sits on every error path of the program: whatever goes wrong here must end as False.
    try {
        const QDateTime at = now();
        const QString fileName = getLogFileName(at);
        if (fileName.isEmpty()) return false;

        QByteArray entry = lineStamp(at).toUtf8();
        entry += level;
        entry += caller.toUtf8();
        entry += ": ";
        entry += msg.toUtf8();
        entry += "\r\n";
        entry += kSeparator;
        entry += "\r\n";

        // Not through SafeFile: a log line is appended, never the whole file replaced. Append mode
        // creates a missing file but never a missing folder.
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        const bool written = file.write(entry) == entry.size() && file.flush();
        file.close();
        return written && file.error() == QFileDevice::NoError;
    } catch (...) {
        return false;
    }
}
