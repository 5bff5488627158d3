#include "orders/core/stampchoices.h"

#include "app/core/apperror.h"
#include "app/db/connection.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Ends the code and the name in both blocks. No UTF-8 text holds this byte, so no typed text can
// match across two texts.
constexpr char kEnd = char(0xFF);

const char* const kColumns = "SELECT stamp_id, stamp_code, stamp_name, unit_code FROM tStamp ";

void putUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Appends text as UTF-8 to plain (when given) and its case-folded form to folded, one character
// at a time: QString::toCaseFolded folds each character alone too, so both give the same bytes,
// without a QString and two byte arrays made per text.
void appendText(QByteArray* plain, QByteArray& folded, QStringView text) {
    const qsizetype n = text.size();
    const QChar* p = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        if (c < 0x80) {
            if (plain) *plain += char(c);
            folded += char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), p[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        if (plain) putUtf8(*plain, c);
        putUtf8(folded, QChar::toCaseFolded(c));
    }
    if (plain) *plain += kEnd;
    folded += kEnd;
}

// The first place at or after from where key (not empty) starts, or end. The block of a large
// catalogue is tens of megabytes and every keystroke reads all of it, so candidates are found 16
// bytes at a time by the key's first and last byte together (rare as a pair even where each byte
// is common, as in Chinese), and only those are compared whole.
const char* findKey(const char* from, const char* end, const QByteArray& key) {
    const size_t n = size_t(key.size());
    const char* k = key.constData();
    if (size_t(end - from) < n) return end;
    if (n == 1) {
        const void* at = std::memchr(from, k[0], size_t(end - from));
        return at ? static_cast<const char*>(at) : end;
    }
    const char* p = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(k[0]);
    const __m128i last = _mm_set1_epi8(k[n - 1]);
    for (; p + n - 1 + 16 <= end; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(p + bit + 1, k + 1, n - 2) == 0) return p + bit;
            mask &= mask - 1;
        }
    }
#endif
    const void* at = memmem(p, size_t(end - p), k, n);
    return at ? static_cast<const char*>(at) : end;
}

// The text of the UTF-8 from begin to end, up to most UTF-16 units: a character of four bytes
// takes two, one of fewer one; a pair that would pass most is left out whole.
QString utf8Start(const char* begin, const char* end, int most) {
    if (end - begin <= most) return QString::fromUtf8(begin, end - begin);
    const char* p = begin;
    int units = 0;
    while (p < end) {
        const unsigned char lead = static_cast<unsigned char>(*p);
        const int bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const int takes = bytes == 4 ? 2 : 1;
        if (units + takes > most) break;
        units += takes;
        p += std::min<std::ptrdiff_t>(bytes, end - p);
    }
    return QString::fromUtf8(begin, p - begin);
}

} // namespace

QByteArray StampChoices::foldedUtf8(const QString& text) {
    QByteArray folded;
    folded.reserve(text.size() * 3 + 1);
    appendText(nullptr, folded, text);
    folded.chop(1);
    return folded;
}

void StampChoices::load(db::Connection& conn) {
    restart();
    while (readMore(conn, std::numeric_limits<int>::max())) {
    }
}

void StampChoices::restart() {
    m_stage = Stage::Start;
    m_lastCode = QVariant();
    m_lastId = 0;
    m_rows = 0;
    m_blocks = {};
    m_unitNames = QStringList();
    m_unitOf.clear();
}

bool StampChoices::readMore(db::Connection& conn, int maxRows) {
    maxRows = std::max(1, maxRows);
    if (m_stage == Stage::Start) {
        // The units are few: read once and named per stamp by index, rather than joined per row.
        const db::Recordset units = conn.query(QStringLiteral("SELECT class_code, class_name FROM tUnitClass"));
        QStringList names{QString()};
        QHash<qint64, quint32> unitOf;
        for (int r = 0; r < units.rowCount(); ++r) {
            const QString name = units.text(r, 1);
            qsizetype index = names.indexOf(name);
            if (index < 0) {
                index = names.size();
                names.append(name);
            }
            unitOf.insert(units.value(r, 0).toLongLong(), quint32(index));
        }
        m_unitNames.swap(names);
        m_unitOf.swap(unitOf);
        m_stage = Stage::NoCode;
    }
    if (m_stage == Stage::NoCode) {
        // Rarely any: all in one step.
        const db::Recordset rs =
            conn.query(QString::fromLatin1(kColumns) + QStringLiteral("WHERE stamp_code IS NULL ORDER BY stamp_id"));
        for (int r = 0; r < rs.rowCount(); ++r)
            append(rs.value(r, 0).toLongLong(), QString(), rs.text(r, 2), rs.value(r, 3).toLongLong());
        m_stage = Stage::Coded;
        return true;
    }
    if (m_stage == Stage::Complete) return false;
    // The code index holds (code, id) in this order, so each step seeks to where the last ended.
    const db::Recordset rs =
        m_lastCode.isValid()
            ? conn.query(QString::fromLatin1(kColumns) +
                             QStringLiteral("WHERE stamp_code >= ?1 AND (stamp_code, stamp_id) > (?1, ?2) "
                                            "ORDER BY stamp_code, stamp_id LIMIT ?3"),
                         {m_lastCode, m_lastId, maxRows})
            : conn.query(QString::fromLatin1(kColumns) +
                             QStringLiteral("WHERE stamp_code IS NOT NULL ORDER BY stamp_code, stamp_id LIMIT ?1"),
                         {maxRows});
    const int rows = rs.rowCount();
    for (int r = 0; r < rows; ++r)
        append(rs.value(r, 0).toLongLong(), rs.text(r, 1), rs.text(r, 2), rs.value(r, 3).toLongLong());
    if (rows > 0) {
        m_lastCode = rs.value(rows - 1, 1);
        m_lastId = rs.value(rows - 1, 0).toLongLong();
    }
    if (rows < maxRows) {
        m_stage = Stage::Complete;
        // Only the last block has room left over.
        if (!m_blocks.empty()) m_blocks.back().squeeze();
        m_blocks.shrink_to_fit();
        return false;
    }
    return true;
}

void StampChoices::Block::trimArrays() {
    ids.shrink_to_fit();
    units.shrink_to_fit();
    textStart.shrink_to_fit();
    foldedStart.shrink_to_fit();
}

void StampChoices::Block::squeeze() {
    trimArrays();
    text.squeeze();
    folded.squeeze();
}

void StampChoices::append(qint64 id, const QString& code, const QString& name, qint64 unitCode) {
    // The most either form of the row can take: three bytes a UTF-16 unit (a pair takes four),
    // and the two ends. A row that may not fit starts a new block, so no block's texts ever grow;
    // its arrays grow as vectors do, and are trimmed when the next block starts.
    const qsizetype most = 3 * (code.size() + name.size()) + 2;
    if (m_blocks.empty() || m_blocks.back().text.size() + most >= m_blocks.back().text.capacity() ||
        m_blocks.back().folded.size() + most >= m_blocks.back().folded.capacity()) {
        // The full block's texts have less room left than one row.
        if (!m_blocks.empty()) m_blocks.back().trimArrays();
        Block b;
        b.firstRow = m_rows;
        const qsizetype bytes = std::max(qsizetype(m_blockBytes), most + 1);
        b.text.reserve(bytes);
        b.folded.reserve(bytes);
        m_blocks.push_back(std::move(b));
    }
    Block& b = m_blocks.back();
    const qsizetype textWas = b.text.size(), foldedWas = b.folded.size();
    appendText(&b.text, b.folded, code);
    appendText(&b.text, b.folded, name);
    // The offsets are 32 bits: 4 GB of names is beyond any catalogue, but refused, not wrapped.
    if (quint64(b.text.size()) > std::numeric_limits<quint32>::max() ||
        quint64(b.folded.size()) > std::numeric_limits<quint32>::max()) {
        b.text.truncate(textWas);
        b.folded.truncate(foldedWas);
        throw AppError(7, QStringLiteral("The stamp names are too long to be listed."));
    }
    b.ids.push_back(id);
    b.units.push_back(m_unitOf.value(unitCode, 0));
    b.textStart.push_back(quint32(b.text.size()));
    b.foldedStart.push_back(quint32(b.folded.size()));
    ++m_rows;
}

const StampChoices::Block& StampChoices::blockOf(int row) const {
    const auto after =
        std::upper_bound(m_blocks.begin(), m_blocks.end(), row, [](int r, const Block& b) { return r < b.firstRow; });
    return *(after - 1);
}

StampRef StampChoices::at(int row) const {
    return at(row, std::numeric_limits<int>::max());
}

StampRef StampChoices::at(int row, int most) const {
    const Block& b = blockOf(row);
    const size_t r = size_t(row - b.firstRow);
    const char* begin = b.text.constData() + b.textStart[r];
    const size_t length = b.textStart[r + 1] - b.textStart[r];
    const char* codeEnd = static_cast<const char*>(std::memchr(begin, kEnd, length));
    const char* nameEnd = begin + length - 1;
    return StampRef{b.ids[r], utf8Start(begin, codeEnd, most), utf8Start(codeEnd + 1, nameEnd, most),
                    m_unitNames.value(qsizetype(b.units[r]))};
}

size_t StampChoices::heldBytes() const {
    size_t bytes = m_blocks.capacity() * sizeof(Block);
    for (const Block& b : m_blocks)
        bytes += size_t(b.text.capacity() + b.folded.capacity()) + b.ids.capacity() * sizeof(qint64) +
                 (b.units.capacity() + b.textStart.capacity() + b.foldedStart.capacity()) * sizeof(quint32);
    for (const QString& name : m_unitNames)
        bytes += size_t(name.capacity()) * sizeof(QChar);
    return bytes;
}

std::vector<int> StampChoices::filter(const QString& text, int fromRow) const {
    std::vector<int> hits;
    fromRow = std::max(0, fromRow);
    if (text.isEmpty() || fromRow >= size()) return hits;
    const QByteArray key = foldedUtf8(text);
    for (auto b = m_blocks.begin() + (&blockOf(fromRow) - m_blocks.data()); b != m_blocks.end(); ++b) {
        size_t row = size_t(std::max(0, fromRow - b->firstRow));
        const char* const block = b->folded.constData();
        const char* const end = block + b->folded.size();
        const char* from = block + b->foldedStart[row];
        while ((from = findKey(from, end, key)) < end) {
            const quint32 at = quint32(from - block);
            // The rows are in block order, so the row of each match lies at or after the last one.
            while (b->foldedStart[row + 1] <= at)
                ++row;
            hits.push_back(b->firstRow + int(row));
            from = block + b->foldedStart[row + 1];
        }
    }
    return hits;
}
