/*
 * Builds a Jet 3 or Jet 4 file in memory as a list of equal-sized pages and writes it out.
 * Builder::run reserves page 0 for the header, which is filled last, and page 1 for the usage
 * maps. It then writes every table definition, starting with a catalogue table whose rows list the
 * other tables, then each table's data pages, then the usage-map rows on page 1, and finally the
 * header, masked with the stream from headerKeystream. Pages are only appended through newPage, so
 * a page's number is its index in m_pages. Long values go onto shared long-value pages while rows
 * are encoded, and every failure is raised as WriterError.
 */
#include "tests/support/jetwriter.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace jetfixture {

namespace {

// Little-endian helpers: put16 and put32 overwrite bytes at a position that must already exist,
// while app16 and app32 append.
void put16(QByteArray& b, int at, quint32 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void app16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void app32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
// Appends the value's in-memory bytes, so the byte order and float layout are the host's own.
template <typename T> void appRaw(QByteArray& b, T v) {
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Converts through UTF-8 with a single iconv call. The buffer allows four output bytes per input
// byte plus slack, and afterwards ol holds the unused room, so truncating by it leaves exactly the
// converted bytes. A character the target set lacks makes iconv fail, which raises WriterError
// instead of writing a partial text.
QByteArray encodeCharset(const QString& s, const char* charset) {
    const QByteArray in = s.toUtf8();
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == iconv_t(-1)) throw WriterError("no converter for the code page");
    QByteArray out(in.size() * 4 + 8, '\0');
    char* ip = const_cast<char*>(in.constData());
    size_t il = size_t(in.size());
    char* op = out.data();
    size_t ol = size_t(out.size());
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1)) throw WriterError("text not representable in the code page");
    out.truncate(out.size() - qsizetype(ol));
    return out;
}

// Any code page other than 1252 is converted as CP936.
const char* charsetFor(quint16 codePage) {
    return codePage == 1252 ? "CP1252" : "CP936";
}

// Text, Memo, Ole and Binary are the variable-length types; every other type sits in a row's fixed
// area.
bool isFixed(ColumnType t) {
    return t != ColumnType::Text && t != ColumnType::Memo && t != ColumnType::Ole && t != ColumnType::Binary;
}
// Bool takes no bytes because its value is only the row's null-mask bit (see row). Currency,
// Double and DateTime fall to the default of 8.
int fixedSize(ColumnType t) {
    switch (t) {
    case ColumnType::Bool:
        return 0;
    case ColumnType::Byte:
        return 1;
    case ColumnType::Integer:
        return 2;
    case ColumnType::Long:
    case ColumnType::Single:
        return 4;
    default:
        return 8;
    }
}

// Counts whole days from the epoch set here and adds the time of day as a fraction. Before the
// epoch the fraction is subtracted, so the sign covers the whole value: 06:00 two days after gives
// 2.25, and 06:00 two days before gives -2 - 0.25 = -2.25.
double toJetDate(const QDateTime& dt) {
    const qint64 days = QDate(1899, 12, 30).daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

// Keeps its state (pages, the current long-value page, the shared-map flag) in members that run
// never resets, so build makes a fresh Builder for each call.
class Builder {
public:
    // Jet 4 uses 4096-byte pages with a page's row count at byte 12, and Jet 3 uses 2048-byte
    // pages with it at byte 8. The row directory in addRow is located from m_rowCountAt.
    explicit Builder(const Database& db)
        : m_db(db), m_jet4(db.version == JetVersion::Jet4), m_page(m_jet4 ? 4096 : 2048),
          m_rowCountAt(m_jet4 ? 12 : 8) {}

    QByteArray run() {
        // Catalogue first: its definition is always on page 2.
        Table sys;
        sys.name = QStringLiteral("MSysObjects");
        sys.columns = {{QStringLiteral("Id"), ColumnType::Long},
                       {QStringLiteral("Name"), ColumnType::Text, 128},
                       {QStringLiteral("Type"), ColumnType::Integer},
                       {QStringLiteral("Flags"), ColumnType::Long},
                       {QStringLiteral("LvProp"), ColumnType::Ole}};
        // Both reserved pages are pushed before any definition, so newPage hands out page 2 onward
        // and the catalogue's definition lands on page 2.
        m_pages.push_back(QByteArray(m_page, '\0')); // header, filled last
        m_pages.push_back(QByteArray(m_page, '\0')); // usage maps
        QList<const Table*> all{&sys};
        for (const Table& t : m_db.tables)
            all << &t;
        // Page 1 holds one empty row plus two map rows per table, capped here at 60 rows. For
        // example, 30 tables including the catalogue give 61 and throw, and 29 give 59 and pass.
        if (all.size() * 2 + 1 > 60) throw WriterError("too many tables");
        // Page 1 holds two map rows per table while they fit (7 tables in Jet 3). Beyond that
        // every table's free-pages map is the empty row 0: the reader only needs it to resolve.
        const int mapRow = (m_jet4 ? 64 : 128) + 2;
        // Each row costs its bytes plus a 2-byte directory entry. In Jet 3 with 7 tables, 8 + 2 +
        // 15*130 = 1960 fits in 2048. With 8 tables, 8 + 2 + 17*130 = 2220 does not, so the
        // free-page map rows are dropped and every definition points at row 0.
        m_sharedFreeMap = m_rowCountAt + 2 + (all.size() * 2 + 1) * mapRow > m_page;
        // Table definitions: the catalogue's on page 2, then the others.
        std::vector<quint32> tdefPage(all.size());
        // The catalogue is index 0 and gets its rows count patched later. A definition's index
        // chooses which map rows on page 1 it points at, so this order must match the order of
        // maps in writeMapPage.
        for (int i = 0; i < all.size(); ++i)
            tdefPage[i] = writeTdef(*all[i], i, i == 0 ? quint32(sys.rows.size()) : quint32(all[i]->rows.size()));
        // Each user table gets one catalogue row whose Id is the first page of its definition, as
        // returned by writeTdef.
        for (int i = 1; i < all.size(); ++i)
            sys.rows << QVariantList{qlonglong(tdefPage[i]), all[i]->name, 1, 0, QVariant()};
        // The catalogue's row count was not known when its definition was written.
        put32(m_pages[tdefPage[0]], m_jet4 ? 16 : 12, quint32(sys.rows.size()));
        // Data pages are written only after all definitions, and the catalogue's rows are encoded
        // here too, after being added above. Long-value pages get interleaved with data pages as
        // rows need them.
        std::vector<QByteArray> maps;
        for (int i = 0; i < all.size(); ++i)
            maps.push_back(writeData(*all[i], tdefPage[i]));
        writeMapPage(maps);
        // The header comes last because it is masked in place, so nothing may change page 0 after
        // this call.
        writeHeader();
        QByteArray out;
        out.reserve(qsizetype(m_pages.size()) * m_page);
        for (const auto& p : m_pages)
            out += p;
        return out;
    }

private:
    // Appends a zeroed page with the type byte, a 1 at byte 1 and the owner at byte 4. The owner
    // is the definition page for data pages and 0 otherwise. The returned index is the page
    // number.
    quint32 newPage(char type, quint32 owner) {
        QByteArray p(m_page, '\0');
        p[0] = type;
        p[1] = 1;
        put32(p, 4, owner);
        m_pages.push_back(p);
        return quint32(m_pages.size() - 1);
    }

    // Adds a row to a data or long-value page; -1 when it does not fit.
    int addRow(quint32 page, const QByteArray& row) {
        QByteArray& p = m_pages[page];
        // Rows grow downward from the page end, and the directory after the count holds each row's
        // start offset, so the last entry marks the lowest used byte.
        const int n = uchar(p[m_rowCountAt]) | uchar(p[m_rowCountAt + 1]) << 8;
        // Only the low 13 bits of a directory entry are read as the offset.
        const int top =
            n == 0 ? m_page : (uchar(p[m_rowCountAt + 2 * n]) | uchar(p[m_rowCountAt + 2 * n + 1]) << 8) & 0x1FFF;
        // The new row's directory entry must fit too, hence n + 1 entries. In Jet 4 an empty page
        // gives top 4096 and headerEnd 12 + 2 + 2 = 16, so a 100-byte row starts at 3996.
        const int headerEnd = m_rowCountAt + 2 + 2 * (n + 1);
        // Rows are capped at 255 per page, numbers 0 to 254, so a row number fits the low byte of
        // the pointers built in placeLval.
        if (n >= 255 || top - row.size() < headerEnd) return -1;
        const int start = top - int(row.size());
        std::memcpy(p.data() + start, row.constData(), size_t(row.size()));
        put16(p, m_rowCountAt + 2 + 2 * n, quint32(start));
        put16(p, m_rowCountAt, quint32(n + 1));
        // Bytes 2-3 record the free space left between the directory and the lowest row.
        put16(p, 2, quint32(start - headerEnd));
        // Returns the new row's number within the page.
        return n;
    }

    // A Jet 4 name is a 16-bit byte length followed by UTF-16LE code units. A Jet 3 name is a
    // one-byte length followed by the text in the database's code page.
    QByteArray name(const QString& s) const {
        QByteArray b;
        if (m_jet4) {
            app16(b, quint32(s.size() * 2));
            for (QChar c : s)
                app16(b, c.unicode());
        } else {
            const QByteArray e = encodeCharset(s, charsetFor(m_db.codePage));
            b.append(char(e.size())).append(e);
        }
        return b;
    }

    // Builds the definition as a stream s that starts at page byte 8, so every page offset is
    // written plus b (-8). The stream holds the fixed head, two usage-map pointers, one entry per
    // column, the column names and a 0xFFFF terminator, and is then split over chained pages. Its
    // byte 0 receives the stream length plus 8. The variable-column count is only known after the
    // column loop, so it is patched at the end.
    quint32 writeTdef(const Table& t, int index, quint32 rows) {
        const int ncols = int(t.columns.size());
        int nvar = 0, fixedOffset = 0;
        QByteArray s; // the definition from byte 8 of its first page on
        s.resize(m_jet4 ? 47 : 27);
        s.fill('\0');
        const int b = -8; // stream offset = page offset - 8
        put32(s, (m_jet4 ? 16 : 12) + b, rows);
        s[(m_jet4 ? 40 : 20) + b] = 0x4E;
        // The column count is written into two head fields.
        put16(s, (m_jet4 ? 41 : 21) + b, quint32(ncols));
        put16(s, (m_jet4 ? 45 : 25) + b, quint32(ncols));
        if (m_sharedFreeMap) {
            // A map pointer is the page number shifted left 8 with the row in the low byte; both
            // maps live on page 1. When shared, table i uses row 1 + i and the empty row 0.
            // Otherwise it uses rows 1 + 2i and 2 + 2i, so index 2 gets rows 5 and 6.
            app32(s, (1u << 8) | quint32(1 + index)); // owned pages map
            app32(s, 1u << 8);                        // free pages map: the empty row 0
        } else {
            app32(s, (1u << 8) | quint32(1 + 2 * index)); // owned pages map
            app32(s, (1u << 8) | quint32(2 + 2 * index)); // free pages map
        }
        for (int c = 0; c < ncols; ++c) {
            const Column& col = t.columns[c];
            const bool fixed = isFixed(col.type);
            // Jet 4 Text declares two bytes per character, so 50 characters give 100. Binary
            // declares its byte count, fixed types their fixedSize, and Memo and Ole 0.
            const int len = col.type == ColumnType::Text     ? (m_jet4 ? 2 : 1) * col.length
                            : col.type == ColumnType::Binary ? col.length
                            : fixed                          ? fixedSize(col.type)
                                                             : 0;
            QByteArray e(m_jet4 ? 25 : 18, '\0');
            e[0] = char(col.type);
            if (m_jet4) {
                // A fixed column gets variable index 0 and a running offset into the fixed area; a
                // variable column gets the reverse. That is why nvar and fixedOffset only advance
                // after the entry is written.
                put16(e, 5, quint32(c));
                put16(e, 7, fixed ? 0 : quint32(nvar));
                put16(e, 9, quint32(c));
                if (col.type == ColumnType::Text || col.type == ColumnType::Memo) put16(e, 11, 0x0409);
                // Flag 0x01 marks a fixed column, and 0x02 is set on every column.
                e[15] = char((fixed ? 0x01 : 0) | 0x02);
                // A Text or Memo column is marked compressible only when Column::compressed is
                // set; text() still decides for each value.
                if ((col.type == ColumnType::Text || col.type == ColumnType::Memo) && col.compressed) e[16] = 0x01;
                put16(e, 21, fixed ? quint32(fixedOffset) : 0);
                put16(e, 23, quint32(len));
            } else {
                put16(e, 1, quint32(c));
                put16(e, 3, fixed ? 0 : quint32(nvar));
                put16(e, 5, quint32(c));
                if (col.type == ColumnType::Text || col.type == ColumnType::Memo) put16(e, 9, m_db.codePage);
                e[13] = char((fixed ? 0x01 : 0) | 0x02);
                put16(e, 14, fixed ? quint32(fixedOffset) : 0);
                put16(e, 16, quint32(len));
            }
            // With columns Long, Text, Byte and Double, the fixed offsets are 0, 4 for Byte and 5
            // for Double, and the Text gets variable index 0.
            if (fixed)
                fixedOffset += fixedSize(col.type);
            else
                ++nvar;
            s += e;
        }
        put16(s, (m_jet4 ? 43 : 23) + b, quint32(nvar));
        for (const Column& col : t.columns)
            s += name(col.name);
        app16(s, 0xFFFF);
        // Stream byte 0 is page byte 8 of the first page, so the stored length includes that
        // 8-byte page header.
        put32(s, 0, quint32(s.size() + 8));
        // Split over pages that each carry the 8-byte header and the next page's number.
        const int chunk = m_page - 8;
        quint32 first = 0, prev = 0;
        for (int at = 0; at < s.size(); at += chunk) {
            const quint32 pg = newPage(2, 0);
            QByteArray& p = m_pages[pg];
            if (!m_jet4) {
                p[2] = 'V';
                p[3] = 'C';
            }
            std::memcpy(p.data() + 8, s.constData() + at, size_t(std::min<qsizetype>(chunk, s.size() - at)));
            if (at == 0)
                first = pg;
            else
                put32(m_pages[prev], 4, pg);
            prev = pg;
        }
        return first;
    }

    // Jet 3 text is just code-page bytes. Jet 4 builds the raw UTF-16LE form and, when no
    // character has a zero low byte, a packed form. The packed form is a 0xFF 0xFE mark followed
    // by runs of one-byte and two-byte characters, starting in one-byte mode, with a 0 byte as the
    // switch; that is why zero low bytes prevent packing. "abc" packs to 5 bytes against 6 raw, so
    // packing wins when asked. "ab" gives 4 against 4 and stays raw, because packed must be
    // strictly shorter.
    QByteArray text(const QString& s, bool compress) const {
        if (!m_jet4) return encodeCharset(s, charsetFor(m_db.codePage));
        QByteArray raw;
        for (QChar c : s)
            app16(raw, c.unicode());
        bool canCompress = true;
        for (QChar c : s)
            if ((c.unicode() & 0xFF) == 0) canCompress = false;
        QByteArray packed;
        if (canCompress) {
            packed = QByteArray("\xFF\xFE", 2);
            bool oneByte = true;
            for (QChar c : s) {
                const bool narrow = c.unicode() < 0x100;
                if (narrow != oneByte) {
                    packed.append('\0');
                    oneByte = narrow;
                }
                if (narrow)
                    packed.append(char(c.unicode()));
                else
                    app16(packed, c.unicode());
            }
        }
        // A value starting with U+FEFF would begin with the bytes FF FE in raw form, the same as
        // the mark. So it is always packed, and it throws when packing is impossible.
        const bool startsWithMark = s.startsWith(QChar(0xFEFF));
        if (canCompress && (startsWithMark || (compress && packed.size() < raw.size()))) return packed;
        if (startsWithMark) throw WriterError("a text starting with U+FEFF cannot be stored uncompressed");
        return raw;
    }

    // The 12-byte field of a Memo or OLE value with its data stored inline or in long-value rows.
    QByteArray longValue(const QByteArray& data, quint32 owner) {
        QByteArray f;
        const quint32 len = quint32(data.size());
        // Up to 64 bytes are stored inline after the 12-byte field, flagged by the top bit of the
        // length.
        if (data.size() <= 64) {
            app32(f, len | 0x80000000u);
            app32(f, 0);
            app32(f, 0);
            return f + data;
        }
        // maxChunk plus a 4-byte link is exactly what an empty page holds: in Jet 4, 4096 - (12 +
        // 2 + 2) = 4080 = 4076 + 4. So a single unchained row may use maxChunk + 4 bytes.
        const int maxChunk = m_page - m_rowCountAt - 2 - 2 - 4;
        if (data.size() <= maxChunk + 4) {
            // The second-highest bit flags a value held in one long-value row, and the second word
            // is that row's pointer.
            app32(f, len | 0x40000000u);
            app32(f, placeLval(data, owner));
            app32(f, 0);
            return f;
        }
        // A chain, written from its tail so that every chunk knows its successor.
        quint32 next = 0;
        const int chunks = int((data.size() + maxChunk - 1) / maxChunk);
        for (int k = chunks - 1; k >= 0; --k) {
            QByteArray row;
            app32(row, next);
            row += data.mid(qsizetype(k) * maxChunk, maxChunk);
            next = placeLval(row, owner);
        }
        app32(f, len);
        app32(f, next);
        app32(f, 0);
        return f;
    }
    // All tables share one current long-value page. When a row does not fit, a new page is started
    // and the old one is left as it is. Bytes 4-7, the owner field, carry the LVAL tag instead of
    // an owner. The result is the page number shifted left 8 with the row number from m_lastRow.
    quint32 placeLval(const QByteArray& row, quint32) {
        if (m_lvalPage == 0 || addRowAt(m_lvalPage, row) < 0) {
            m_lvalPage = newPage(1, 0);
            std::memcpy(m_pages[m_lvalPage].data() + 4, "LVAL", 4);
            if (addRowAt(m_lvalPage, row) < 0) throw WriterError("long-value row too big");
        }
        return (m_lvalPage << 8) | quint32(m_lastRow);
    }
    // Records the row number for placeLval, which is -1 when the row did not fit.
    int addRowAt(quint32 page, const QByteArray& row) { return m_lastRow = addRow(page, row); }

    // Encodes one row in this order: the column count, the fixed area in column order, and the
    // variable data. When variable columns exist, it then adds the end-of-data offset, the
    // variable offsets in reverse order, any Jet 3 jump table and the variable count. The null
    // mask comes last. Every offset counts from the row's start.
    QByteArray row(const Table& t, const QVariantList& values, quint32 owner) {
        const int ncols = int(t.columns.size());
        if (values.size() != ncols) throw WriterError("row with the wrong number of values");
        QByteArray fixed, var, mask((ncols + 7) / 8, '\0');
        std::vector<int> offsets;
        for (int c = 0; c < ncols; ++c) {
            const Column& col = t.columns[c];
            const QVariant& v = values[c];
            // A value is null when the QVariant is invalid or null.
            const bool null = !v.isValid() || v.isNull();
            bool bit = !null;
            // A Bool's value is only its mask bit, so a false Bool is stored like a null one.
            if (col.type == ColumnType::Bool) bit = !null && v.toBool();
            if (bit) mask[c / 8] = char(uchar(mask[c / 8]) | (1 << (c % 8)));
            if (isFixed(col.type)) {
                QByteArray b;
                switch (col.type) {
                case ColumnType::Bool:
                    break;
                case ColumnType::Byte:
                    b.append(char(null ? 0 : v.toInt()));
                    break;
                case ColumnType::Integer:
                    appRaw(b, qint16(null ? 0 : v.toInt()));
                    break;
                case ColumnType::Long:
                    appRaw(b, qint32(null ? 0 : v.toLongLong()));
                    break;
                case ColumnType::Currency:
                    // Currency is scaled by 10000 and rounded, so 12.34567 becomes 123456.7 and
                    // then 123457.
                    appRaw(b, qint64(null ? 0 : std::llround(v.toDouble() * 10000.0)));
                    break;
                case ColumnType::Single:
                    appRaw(b, float(null ? 0 : v.toFloat()));
                    break;
                case ColumnType::Double:
                    appRaw(b, null ? 0.0 : v.toDouble());
                    break;
                case ColumnType::DateTime:
                    appRaw(b, null ? 0.0 : toJetDate(v.toDateTime()));
                    break;
                default:
                    break;
                }
                fixed += b;
            } else {
                offsets.push_back(0); // filled below
                QByteArray b;
                if (!null) {
                    // Memo asks for compression only for texts of up to 1024 characters. Memo and
                    // Ole go through longValue and may add long-value rows, while Binary bytes go
                    // inline.
                    if (col.type == ColumnType::Text)
                        b = text(v.toString(), col.compressed);
                    else if (col.type == ColumnType::Memo)
                        b = longValue(text(v.toString(), col.compressed && v.toString().size() <= 1024), owner);
                    else if (col.type == ColumnType::Ole)
                        b = longValue(v.toByteArray(), owner);
                    else
                        b = v.toByteArray();
                }
                offsets.back() = int(var.size());
                var += b;
            }
        }
        const int nvar = int(offsets.size());
        const int head = m_jet4 ? 2 : 1;
        // Fixed data follows the 1- or 2-byte column count, so variable data starts at varStart.
        const int varStart = head + int(fixed.size());
        QByteArray r;
        if (m_jet4)
            app16(r, quint32(ncols));
        else
            r.append(char(ncols));
        r += fixed;
        r += var;
        if (nvar > 0) {
            // In Jet 4, a Long plus two Text values of 3 and 5 bytes give varStart 6, offsets 6
            // and 9, and eod 14. The trailer then reads 14, 9, 6, 2.
            const int eod = varStart + int(var.size());
            if (m_jet4) {
                app16(r, quint32(eod));
                for (int i = nvar - 1; i >= 0; --i)
                    app16(r, quint32(varStart + offsets[i]));
                app16(r, quint32(nvar));
            } else {
                // Offsets are single bytes; rows of 256 bytes and more carry a jump table.
                const int base = int(r.size()) + 1 + nvar + 1 + int(mask.size());
                int nj = 0;
                for (;;) {
                    const int want = (base + nj - 1) / 256;
                    if (want == nj) break;
                    nj = want;
                }
                r.append(char(eod & 0xFF));
                for (int i = nvar - 1; i >= 0; --i)
                    r.append(char((varStart + offsets[i]) & 0xFF));
                std::vector<int> entry;
                for (int i = 0; i < nvar; ++i)
                    entry.push_back(varStart + offsets[i]);
                entry.push_back(eod);
                // Entries run from the highest 256-byte block down. Entry k counts the offsets,
                // eod included, that lie below 256*k. The top entry is 0xFF when eod itself lies
                // below that boundary.
                for (int k = nj; k >= 1; --k) {
                    if (k == nj && eod < 256 * nj) {
                        r.append(char(0xFF));
                        continue;
                    }
                    int e = 0;
                    while (e < int(entry.size()) && entry[e] < 256 * k)
                        ++e;
                    r.append(char(e));
                }
                r.append(char(nvar));
            }
        }
        r += mask;
        // This is the most an empty page takes; in Jet 3 it is 2048 - 8 - 4 = 2036 bytes.
        if (r.size() > m_page - m_rowCountAt - 4) throw WriterError("row too big for a page");
        return r;
    }

    // Writes the table's rows on pages of its own; gives its owned-pages map row.
    QByteArray writeData(const Table& t, quint32 tdef) {
        std::vector<quint32> pages;
        quint32 cur = 0;
        for (const QVariantList& values : t.rows) {
            const QByteArray r = row(t, values, tdef);
            // Rows fill the current page until one does not fit, and then a new data page owned by
            // the definition starts. A table without rows gets no data page.
            if (cur == 0 || addRow(cur, r) < 0) {
                cur = newPage(1, tdef);
                pages.push_back(cur);
                if (addRow(cur, r) < 0) throw WriterError("row too big for a page");
            }
        }
        // The map row is a 0 byte, the first page's number, and a bitmap of pages counted from
        // that page, at least 59 or 123 bytes, so the row is 64 or 128 bytes. For example, data
        // pages 10, 11 and 14 give first 10 and bitmap byte 0x13.
        QByteArray map;
        map.append('\0');
        const quint32 first = pages.empty() ? 0 : pages.front();
        app32(map, first);
        const int bits = pages.empty() ? 0 : int(pages.back() - first + 1);
        QByteArray bitmap(std::max((bits + 7) / 8, m_jet4 ? 59 : 123), '\0');
        for (quint32 p : pages)
            bitmap[(p - first) / 8] = char(uchar(bitmap[(p - first) / 8]) | (1 << ((p - first) % 8)));
        return map + bitmap;
    }

    // Row order on page 1 must match the pointers writeTdef wrote: row 0 empty, then for each
    // table its owned map and, unless shared, an empty free map.
    void writeMapPage(const std::vector<QByteArray>& owned) {
        QByteArray& p = m_pages[1];
        p[0] = 1;
        p[1] = 1;
        QByteArray empty(m_jet4 ? 64 : 128, '\0');
        if (addRow(1, empty) < 0) throw WriterError("usage maps do not fit");
        for (const QByteArray& map : owned)
            if (addRow(1, map) < 0 || (!m_sharedFreeMap && addRow(1, empty) < 0))
                throw WriterError("usage maps do not fit");
    }

    // The header is filled after all other pages, and then bytes from 0x18 on (128 in Jet 4, 126
    // in Jet 3) are XORed with headerKeystream. Jet 4 stores the creation date's raw double and a
    // UTF-16 password XORed with the date's integer part. Jet 3 stores the code-page password as
    // it is before the masking.
    void writeHeader() {
        QByteArray& h = m_pages[0];
        h[1] = 1;
        std::memcpy(h.data() + 4, "Standard Jet DB", 15);
        put32(h, 0x14, m_jet4 ? 1 : 0);
        // Jet 4 always writes 1252 here. Jet 3 writes headerCodePage when it is set and the text
        // code page otherwise, so the two can differ.
        put16(h, 0x3C, m_jet4 ? 1252 : quint32(m_db.headerCodePage >= 0 ? m_db.headerCodePage : m_db.codePage));
        if (m_jet4) {
            put32(h, 0x6E, 0x0409);
            std::memcpy(h.data() + 0x72, &m_db.creationDate, 8);
            if (m_db.password.size() > 20) throw WriterError("password too long");
            QByteArray pw(40, '\0');
            for (int i = 0; i < m_db.password.size(); ++i)
                put16(pw, 2 * i, m_db.password[i].unicode());
            // The date mask goes over all 40 bytes even without a password: no password is
            // 40 zero bytes after unmasking.
            const quint32 mask = quint32(qint32(std::trunc(m_db.creationDate)));
            for (int i = 0; i < 40; ++i)
                h[0x42 + i] = char(uchar(pw[i]) ^ uchar(mask >> (8 * (i % 4))));
        } else {
            put16(h, 0x3A, 0x0409);
            const QByteArray pw = encodeCharset(m_db.password, charsetFor(m_db.codePage));
            // The limit counts encoded bytes, so a multibyte code page fits fewer than 20
            // characters.
            if (pw.size() > 20) throw WriterError("password too long");
            std::memcpy(h.data() + 0x42, pw.constData(), size_t(pw.size()));
        }
        const int masked = m_jet4 ? 128 : 126;
        const QByteArray ks = headerKeystream(masked);
        for (int i = 0; i < masked; ++i)
            h[0x18 + i] = char(uchar(h[0x18 + i]) ^ uchar(ks[i]));
    }

    // Held by reference, so the Database must outlive the Builder, which build ensures.
    const Database& m_db;
    const bool m_jet4;
    const int m_page;
    const int m_rowCountAt;
    // Set in run before any definition is written; writeTdef and writeMapPage must both see the
    // same value.
    bool m_sharedFreeMap = false;
    std::vector<QByteArray> m_pages;
    // 0 means no long-value page yet, since page 0 is never one.
    quint32 m_lvalPage = 0;
    // Row number from the last addRowAt call.
    int m_lastRow = 0;
};

} // namespace

// This is RC4: a key schedule over the four-byte key, then one output byte per position. XORing
// the header with the same stream a second time unmasks it.
QByteArray headerKeystream(int length) {
    const uchar key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    uchar s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    QByteArray out(length, '\0');
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = char(s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

// Each call uses a fresh Builder.
QByteArray build(const Database& db) {
    return Builder(db).run();
}

// QSaveFile replaces path only on commit, so a failed write leaves any existing file unchanged.
void writeFile(const QString& path, const Database& db) {
    const QByteArray bytes = build(db);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw WriterError("cannot write the fixture file");
}

} // namespace jetfixture
