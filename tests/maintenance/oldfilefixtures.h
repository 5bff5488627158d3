// Fixtures for the older-file tests: a table with a column of every type the older files use,
// and helpers around the files the writer makes.
#pragma once

#include "tests/support/jetwriter.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <unistd.h>

namespace fixtures {

using namespace jetfixture;

// Repeats the 13-character unit and cuts it. For 7000 characters, 539 units give 7007, trimmed to
// 7000. Zero or a negative count gives an empty string.
inline QString longChinese(int chars) {
    const QString unit = QStringLiteral("新中国邮票目录纪念特种普通");
    QString s;
    while (s.size() < chars)
        s += unit;
    return s.left(chars);
}

// Deterministic bytes: the same seed always gives the same picture. Multiplying the seed by the
// constant spreads nearby seeds apart before the generator runs.
inline QByteArray picture(int bytes, int seed) {
    QByteArray b(bytes, '\0');
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < bytes; ++i) {
        // Each step of the linear congruential generator moves the state. Bits 16 to 23 become the
        // byte, since the char keeps only the low 8 bits of x >> 16.
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 16);
    }
    return b;
}

// Every type and the awkward values: Chinese text compressed and not, NULL beside empty text,
// memos and pictures larger than a page, dates at the edges, doubles that printing rounds.
inline Table typesTable(int extraRows = 0) {
    // Each column is a name, a type and, for Text and Binary, a size. The rows below give one
    // value per column, in column order, 14 in all.
    Table t;
    t.name = QStringLiteral("tStamp");
    t.columns = {{QStringLiteral("stamp_id"), ColumnType::Long},
                 {QStringLiteral("stamp_name"), ColumnType::Text, 100},
                 {QStringLiteral("plain_name"), ColumnType::Text, 100, false},
                 {QStringLiteral("price_ori"), ColumnType::Double},
                 {QStringLiteral("publish_date"), ColumnType::DateTime},
                 {QStringLiteral("count_new"), ColumnType::Integer},
                 {QStringLiteral("grade"), ColumnType::Byte},
                 {QStringLiteral("has_scattered"), ColumnType::Bool},
                 {QStringLiteral("price_cur"), ColumnType::Currency},
                 {QStringLiteral("ratio"), ColumnType::Single},
                 {QStringLiteral("memo"), ColumnType::Memo},
                 {QStringLiteral("pic"), ColumnType::Ole},
                 {QStringLiteral("code_bin"), ColumnType::Binary, 16},
                 {QStringLiteral("说明"), ColumnType::Text, 50}};
    // Builds a UTC date-time, so no local time zone shifts the stored values. The milliseconds
    // argument exists for the 23:59:59.600 case.
    const auto dt = [](int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0) {
        return QVariant(QDateTime(QDate(y, m, d), QTime(hh, mm, ss, ms), Qt::UTC));
    };
    // Row 100002 holds empty strings and an empty array, while row 100003 holds NULL in every
    // column. This puts NULL beside empty text. Row 100002's memo is 7000 characters and its
    // picture 10000 bytes.
    t.rows = {
        {100001, QStringLiteral("Monkey 庚申年 猴票"), QStringLiteral("开国大典 纪念邮票"), 0.1 + 0.2,
         dt(1980, 2, 15, 8, 30, 0), 3, 7, true, -298.75, 0.5f, QStringLiteral("短备注"), picture(40, 1),
         QByteArray("\x00\x01\x00\xFF", 4), QStringLiteral("中文列")},
        {100002, QString(""), QString(""), 1.0 / 7.0, dt(9999, 12, 31, 23, 59, 59), -32768, 0, false, 0.0, -1.25f,
         longChinese(7000), picture(10000, 2), QByteArray(""), QString("")},
        {100003, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {-5, QStringLiteral("一二三"), QStringLiteral("ASCII only"), -1e300, dt(1899, 12, 29, 6, 0, 0), 32767, 255,
         true, 92233720.3685, 3.5f, QString(""), QByteArray(""), QByteArray(16, '\x7F'), QStringLiteral("x")},
        {2147483647, QStringLiteral("时间 23:59:59.6"), QStringLiteral("ab"), 5e-324, dt(2000, 1, 1, 23, 59, 59, 600),
         0, 1, false, 0.0001, 0.0f, QStringLiteral("memo ") + longChinese(500), picture(3000, 3), QByteArray("z"),
         QStringLiteral("y")},
    };
    // Extra rows stay valid for every type. The day is 1 to 28 for every month, the hour below 24,
    // the byte i % 256, and the count below 1000. Memo, picture and binary are left NULL.
    for (int i = 0; i < extraRows; ++i)
        t.rows << QVariantList{200000 + i,
                               QStringLiteral("邮票%1").arg(i),
                               QStringLiteral("stamp %1").arg(i),
                               i * 0.25,
                               dt(1990 + i % 30, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60),
                               i % 1000,
                               i % 256,
                               i % 2 == 0,
                               i * 1.5,
                               float(i),
                               QVariant(),
                               QVariant(),
                               QVariant(),
                               QStringLiteral("行%1").arg(i)};
    return t;
}

// Jet 3 keeps texts in the code page: no characters outside GBK, no compressed form.
inline Table jet3Table(int extraRows = 0) {
    return typesTable(extraRows);
}

inline Database database(JetVersion v, const QString& password, int extraRows = 0) {
    Database db;
    db.version = v;
    db.password = password;
    db.tables << (v == JetVersion::Jet4 ? typesTable(extraRows) : jet3Table(extraRows));
    // A second table with two users.
    Table other;
    other.name = QStringLiteral("tUser");
    other.columns = {{QStringLiteral("user_id"), ColumnType::Text, 20}, {QStringLiteral("owner"), ColumnType::Text, 1}};
    other.rows = {{QStringLiteral("Quorvel"), QStringLiteral("S")}, {QStringLiteral("张三"), QStringLiteral("U")}};
    db.tables << other;
    return db;
}

// Runs the body with file descriptor 2 sent to a file; gives what was written there.
inline QByteArray stderrDuring(const std::function<void()>& body) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stderr.txt"));
    // Flushes anything already buffered, so earlier output does not land in the capture file.
    fflush(stderr);
    // Keeps the real descriptor 2, so it can be restored on both the normal and the exception
    // path.
    const int saved = dup(2);
    FILE* f = fopen(QFile::encodeName(path).constData(), "w");
    dup2(fileno(f), 2);
    try {
        body();
    } catch (...) {
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        fclose(f);
        throw;
    }
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    fclose(f);
    // The file is read back only after fclose has flushed it. dir still exists here, since it is
    // removed only when the function returns.
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

} // namespace fixtures
