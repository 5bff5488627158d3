#include "maintenance/core/oldfile/jetfile.h"

#include "maintenance/core/oldfile/jetheader.h"
#include "maintenance/core/oldfile/mdbwarnings.h"
#include "maintenance/core/oldfile/textcodec.h"

#include "app/core/toolslib.h"
#include "app/db/sharedread.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <mdbtools.h>

namespace oldfile {

namespace {

// libmdb reads its charset settings from the environment inside mdb_open, so they are set and
// the file opened under one lock.
std::mutex gOpenMutex;

constexpr int kRowOffsetMask = 0x1FFF;

quint32 le32(const uchar* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

template <typename T> T raw(const uchar* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

OldFileError damaged(const QString& what) {
    return OldFileError(OldFileError::Damaged, QStringLiteral("旧版数据文件已损坏：%1").arg(what));
}

// Days since 1899-12-30, the fraction the time of day; before that day the whole part counts
// back and the fraction still counts forward. Converted from the stored double, because
// libmdb's text has a two-digit year, rounds 23:59:59.6 up to "24:00:00" and gives the
// sentinel 9999-12-31 as "1900-01-00".
QDateTime jetDateTime(double d, bool* ok) {
    *ok = std::isfinite(d) && d >= -657434.0 && d < 2958466.0; // years 100 to 9999
    if (!*ok) return QDateTime();
    const double days = std::trunc(d);
    qint64 ms = std::llround(std::fabs(d - days) * 86400000.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    if (ms >= 86400000) {
        ms -= 86400000;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

struct Handle {
    MdbHandle* mdb = nullptr;
    int jetVersion = 1;
    int pageSize = 4096;
    qint64 fileSize = 0;
    QByteArray charset; // Jet 3 texts
    ~Handle() {
        if (mdb) {
            MdbWarningsToLog toLog;
            mdb_close(mdb);
        }
    }
};

class JetTable : public OldTable {
public:
    JetTable(std::shared_ptr<Handle> h, MdbCatalogEntry* entry) : m_h(std::move(h)) {
        MdbWarningsToLog toLog;
        m_tb = mdb_read_table(entry);
        if (!m_tb) throw damaged(QStringLiteral("无法读取表 %1 的定义。").arg(QString::fromUtf8(entry->object_name)));
        m_name = QString::fromUtf8(m_tb->name);
        if (!mdb_read_columns(m_tb) || m_tb->num_cols == 0 || !m_tb->columns || m_tb->columns->len != m_tb->num_cols) {
            mdb_free_tabledef(m_tb);
            m_tb = nullptr;
            throw damaged(QStringLiteral("无法读取表 %1 的列。").arg(m_name));
        }
        // libmdb walks the owned-pages map without checking its size; a map row too short
        // for its type makes it read past the buffer.
        if (!m_tb->usage_map || m_tb->map_sz < 5 || m_tb->usage_map[0] > 1) {
            mdb_free_tabledef(m_tb);
            m_tb = nullptr;
            throw damaged(QStringLiteral("表 %1 的页面表无法读取。").arg(m_name));
        }
        m_fields.resize(m_tb->num_cols);
        m_values.resize(int(m_tb->num_cols));
        // No column is bound: every value is decoded from the row's own bytes, so nothing
        // passes through libmdb's bind buffers, which cut texts at the bind size and give
        // NULL and the empty text alike.
        for (unsigned i = 0; i < m_tb->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_tb->columns, i));
            m_columns.append(OldColumn{QString::fromUtf8(col->name)});
            m_index.insert(m_columns.last().name.toLower(), int(i));
        }
        mdb_rewind_table(m_tb);
    }
    ~JetTable() override {
        if (m_tb) {
            MdbWarningsToLog toLog;
            mdb_free_tabledef(m_tb);
        }
    }

    const QString& name() const override { return m_name; }
    const QList<OldColumn>& columns() const override { return m_columns; }
    int fieldIndex(const QString& name) const override { return m_index.value(name.toLower(), -1); }
    qint64 statedRowCount() const override { return m_tb->num_rows; }
    qint64 rowsRead() const override { return m_rowsRead; }
    bool atEnd() const override { return m_end; }

    QVariant field(int col) const override {
        if (!m_onRow) throw OldFileError(OldFileError::Damaged, QStringLiteral("表 %1：没有当前行。").arg(m_name));
        if (col < 0 || col >= m_values.size())
            throw OldFileError(OldFileError::NoField, QStringLiteral("表 %1 中没有第 %2 列。").arg(m_name).arg(col));
        return m_values[col];
    }
    using OldTable::field;

    bool next() override {
        if (m_end) return false;
        MdbWarningsToLog toLog;
        MdbHandle* mdb = m_h->mdb;
        // Several tables may be walked in turn on one handle, which keeps one current page.
        if (m_tb->cur_pg_num && mdb->cur_pg != m_tb->cur_phys_pg) mdb_read_pg(mdb, m_tb->cur_phys_pg);
        if (!mdb_fetch_row(m_tb)) {
            m_end = true;
            m_onRow = false;
            if (m_rowsRead != qint64(m_tb->num_rows))
                gLog()->Warning(QStringLiteral("oldfile"),
                                QStringLiteral("table %1: %2 rows read, the table definition states %3")
                                    .arg(m_name)
                                    .arg(m_rowsRead)
                                    .arg(m_tb->num_rows));
            return false;
        }
        int start = 0;
        size_t len = 0;
        if (mdb_find_row(mdb, int(m_tb->cur_row) - 1, &start, &len) != 0 || len == 0)
            throw damaged(QStringLiteral("表 %1 的行无法定位。").arg(m_name));
        start &= kRowOffsetMask;
        // The bound values cannot tell NULL from an empty text; the row's null mask can.
        if (mdb_crack_row(m_tb, start, len, m_fields.data()) < 0)
            throw damaged(QStringLiteral("表 %1 的行无法拆分。").arg(m_name));
        m_onRow = true;
        for (unsigned k = 0; k < m_tb->num_cols; ++k) {
            const MdbField& f = m_fields[k];
            if (f.colnum < 0 || unsigned(f.colnum) >= m_tb->num_cols)
                throw damaged(QStringLiteral("表 %1 的行无法拆分。").arg(m_name));
            m_values[f.colnum] = decode(f);
        }
        ++m_rowsRead;
        return true;
    }

private:
    QVariant decode(const MdbField& f) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_tb->columns, f.colnum));
        // A Yes/No value is its null-mask bit.
        if (col->col_type == MDB_BOOL) return QVariant(qlonglong(f.is_null ? 0 : 1));
        if (f.is_null) return QVariant();
        const int page = m_h->pageSize;
        if (f.siz < 0 || f.start < 0 || f.start + f.siz > page)
            throw damaged(QStringLiteral("表 %1 字段 %2 越出页面。").arg(m_name, QString::fromUtf8(col->name)));
        const uchar* p = m_h->mdb->pg_buf + f.start;
        auto need = [&](int size) {
            if (f.siz < size)
                throw damaged(QStringLiteral("表 %1 字段 %2 的长度不对。").arg(m_name, QString::fromUtf8(col->name)));
        };
        switch (col->col_type) {
        case MDB_BYTE:
            need(1);
            return QVariant(qlonglong(p[0]));
        case MDB_INT:
            need(2);
            return QVariant(qlonglong(raw<qint16>(p)));
        case MDB_LONGINT:
            need(4);
            return QVariant(qlonglong(raw<qint32>(p)));
        case MDB_MONEY:
            need(8);
            return QVariant(double(raw<qint64>(p)) / 10000.0);
        case MDB_FLOAT:
            need(4);
            return QVariant(double(raw<float>(p)));
        case MDB_DOUBLE:
            need(8);
            return QVariant(raw<double>(p));
        case MDB_DATETIME: {
            need(8);
            bool ok = false;
            const QDateTime dt = jetDateTime(raw<double>(p), &ok);
            if (!ok)
                throw damaged(
                    QStringLiteral("表 %1 字段 %2 的日期超出范围。").arg(m_name, QString::fromUtf8(col->name)));
            return QVariant(dt);
        }
        case MDB_TEXT:
            return QVariant(text(p, f.siz));
        case MDB_MEMO:
            return QVariant(text(longValue(p, f.siz, col)));
        case MDB_OLE:
            return QVariant(longValue(p, f.siz, col));
        case MDB_REPID: {
            need(16);
            // The GUID's text as Jet shows it: the first three groups little-endian.
            const auto hex = [&](int i) { return QStringLiteral("%1").arg(p[i], 2, 16, QLatin1Char('0')).toUpper(); };
            QString s = QStringLiteral("{");
            for (int i : {3, 2, 1, 0})
                s += hex(i);
            s += QLatin1Char('-') + hex(5) + hex(4) + QLatin1Char('-') + hex(7) + hex(6) + QLatin1Char('-');
            s += hex(8) + hex(9) + QLatin1Char('-');
            for (int i = 10; i < 16; ++i)
                s += hex(i);
            return QVariant(s + QLatin1Char('}'));
        }
        case MDB_NUMERIC: {
            need(17);
            char* s = mdb_numeric_to_string(m_h->mdb, f.start, col->col_scale, col->col_prec);
            const QString v = QString::fromUtf8(s);
            g_free(s);
            return QVariant(v);
        }
        default:
            return QVariant(QByteArray(reinterpret_cast<const char*>(p), f.siz));
        }
    }

    QString text(const uchar* p, int n) const {
        if (n == 0) return QString(QLatin1String(""));
        if (m_h->jetVersion == 1) return decodeJet4Text(p, n);
        return decodeCharset(QByteArray(reinterpret_cast<const char*>(p), n), m_h->charset);
    }
    QString text(const QByteArray& b) const {
        return text(reinterpret_cast<const uchar*>(b.constData()), int(b.size()));
    }

    // A Memo or OLE value whole: inline, in one long-value row, or in a chain of rows. Read
    // here, guarded, rather than by libmdb: a damaged chain may loop, and libmdb's memo text
    // stops at the bind size.
    QByteArray longValue(const uchar* p, int siz, const MdbColumn* col) {
        if (siz == 0) return QByteArray("");
        const QString where = QStringLiteral("表 %1 字段 %2").arg(m_name, QString::fromUtf8(col->name));
        if (siz < 12) throw damaged(where + QStringLiteral(" 的长值头不完整。"));
        const quint32 head = le32(p);
        const qint64 length = head & 0x3FFFFFFF;
        const quint32 flags = head & 0xC0000000;
        if (length > m_h->fileSize) throw damaged(where + QStringLiteral(" 的长度超出文件。"));
        if (flags & 0x80000000) {
            if (length != siz - 12) throw damaged(where + QStringLiteral(" 的长度不符。"));
            return QByteArray(reinterpret_cast<const char*>(p + 12), siz - 12);
        }
        quint32 pgRow = le32(p + 4);
        QByteArray out;
        out.reserve(length);
        const qint64 maxRows = (m_h->fileSize / m_h->pageSize + 1) * 256;
        for (qint64 hop = 0; pgRow != 0; ++hop) {
            void* buf = nullptr;
            int off = 0;
            size_t len = 0;
            if (hop > maxRows || mdb_find_pg_row(m_h->mdb, int(pgRow), &buf, &off, &len) != 0)
                throw damaged(where + QStringLiteral(" 的长值页无法读取。"));
            off &= kRowOffsetMask;
            if (off + qint64(len) > m_h->pageSize) throw damaged(where + QStringLiteral(" 的长值页无法读取。"));
            const auto* row = static_cast<const uchar*>(buf) + off;
            if (flags & 0x40000000) {
                out.append(reinterpret_cast<const char*>(row), qsizetype(len));
                pgRow = 0;
            } else {
                if (len < 4) throw damaged(where + QStringLiteral(" 的长值页无法读取。"));
                pgRow = le32(row);
                out.append(reinterpret_cast<const char*>(row + 4), qsizetype(len - 4));
            }
            if (out.size() > length) break;
        }
        if (out.size() != length) throw damaged(where + QStringLiteral(" 的长度不符。"));
        return out;
    }

    std::shared_ptr<Handle> m_h;
    MdbTableDef* m_tb = nullptr;
    QString m_name;
    QList<OldColumn> m_columns;
    QHash<QString, int> m_index;
    std::vector<MdbField> m_fields;
    QList<QVariant> m_values;
    qint64 m_rowsRead = 0;
    bool m_end = false;
    bool m_onRow = false;
};

class JetFile : public OldFile {
public:
    explicit JetFile(std::shared_ptr<Handle> h) : m_h(std::move(h)) {
        MdbWarningsToLog toLog;
        // The catalogue is read once: reading it again frees the entries open tables point to.
        if (!mdb_read_catalog(m_h->mdb, MDB_TABLE) || !m_h->mdb->catalog)
            throw OldFileError(OldFileError::NotADatabase, QStringLiteral("不是可读取的旧版数据文件：找不到表目录。"));
        for (guint i = 0; i < m_h->mdb->num_catalog && i < m_h->mdb->catalog->len; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_h->mdb->catalog, i));
            if (e->object_type == MDB_TABLE && mdb_is_user_table(e)) m_entries.append(e);
        }
        // Every older version kept its data in tables; a file without any is not one of them
        // (or lost its catalogue).
        if (m_entries.isEmpty())
            throw OldFileError(OldFileError::NotADatabase,
                               QStringLiteral("不是可读取的旧版数据文件：文件中没有数据表。"));
    }
    QStringList tables() const override {
        QStringList names;
        for (auto* e : m_entries)
            names << QString::fromUtf8(e->object_name);
        return names;
    }
    std::unique_ptr<OldTable> table(const QString& name) override {
        for (auto* e : m_entries)
            if (QString::fromUtf8(e->object_name).compare(name, Qt::CaseInsensitive) == 0)
                return std::make_unique<JetTable>(m_h, e);
        throw OldFileError(OldFileError::NoTable, QStringLiteral("旧版数据文件中没有表 %1。").arg(name));
    }

private:
    std::shared_ptr<Handle> m_h;
    QList<MdbCatalogEntry*> m_entries;
};

} // namespace

std::unique_ptr<OldFile> openJetFile(const QString& path, const JetOpenSettings& settings) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw OldFileError(OldFileError::NotFound, QStringLiteral("找不到旧版数据文件。"));
    // Through the engine's layer: the file chosen may be the data file itself, which the shared
    // connection holds open, and a descriptor of our own would let go of its locks at its close.
    db::SharedRead file(path);
    if (!file.isOpen())
        throw OldFileError(
            OldFileError::NotReadable,
            QStringLiteral("无法读取旧版数据文件：%1").arg(QString::fromLocal8Bit(std::strerror(file.error()))));
    const QByteArray first = file.read(0, kJetHeaderBytes);
    const qint64 size = file.size();
    const JetHeader header = readJetHeader(first);
    // The header is checked whole before the password is compared: a damaged header would
    // otherwise read as another password. Files of every older version carry the engine's name
    // at the start; one that does and fails a check is damaged, one that does not is no Jet file.
    const QByteArray name = first.mid(4, 15);
    const bool named = name == "Standard Jet DB" || name == "Standard ACE DB";
    auto refuse = [&](const QString& damage) {
        if (named)
            throw OldFileError(OldFileError::Damaged,
                               QStringLiteral("旧版数据文件已损坏（%1），无法打开。").arg(damage));
        throw OldFileError(OldFileError::NotADatabase,
                           QStringLiteral("不是可读取的旧版数据文件（%1 版）。").arg(settings.formatName));
    };
    if (first.size() < kJetHeaderBytes) refuse(QStringLiteral("文件不完整"));
    // A newer engine's file is whole, only not one the older versions wrote.
    if (!header.valid && (uchar(first[0]) != 0 || quint8(first[0x14]) > 1))
        throw OldFileError(OldFileError::NotADatabase,
                           QStringLiteral("不是可读取的旧版数据文件（%1 版）。").arg(settings.formatName));
    if (!header.valid) refuse(QStringLiteral("文件头无法读取"));
    // The catalogue's definition is always on page 2, and the file is whole pages.
    if (size < 3 * header.pageSize || size % header.pageSize != 0) refuse(QStringLiteral("文件不完整"));
    const QString stored = storedPassword(header);
    for (const QChar c : stored)
        if (!c.isPrint() || c == QChar::ReplacementCharacter) refuse(QStringLiteral("文件头已被改动"));
    // As the Jet provider checks it: a stored password that differs from the format's does not
    // open. Neither is ever shown or logged.
    const QString expected = settings.password.trimmed().isEmpty() ? QString() : settings.password;
    if (stored != expected)
        throw OldFileError(
            OldFileError::WrongPassword,
            QStringLiteral("旧版数据文件的数据库密码与 %1 版的不符，无法打开。").arg(settings.formatName));

    auto h = std::make_shared<Handle>();
    h->jetVersion = header.jetVersion;
    h->pageSize = header.pageSize;
    h->fileSize = size;
    h->charset = jet3Charset(header.codePage);
    {
        std::lock_guard<std::mutex> lock(gOpenMutex);
        MdbWarningsToLog toLog;
        setenv("MDBICONV", "UTF-8", 1);
        setenv("MDB_JET3_CHARSET", h->charset.constData(), 1);
        h->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    }
    if (!h->mdb)
        throw OldFileError(OldFileError::NotADatabase,
                           QStringLiteral("不是可读取的旧版数据文件（%1 版）。").arg(settings.formatName));
    return std::make_unique<JetFile>(std::move(h));
}

} // namespace oldfile
