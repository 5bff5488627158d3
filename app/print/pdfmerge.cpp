/*
 * Joins several PDF files, each with one flat page tree, into a single file. Part first reads and
 * checks each file: its classic cross-reference table, trailer, catalog, Pages node and pages.
 * Anything beyond that narrow form is refused with a reason. mergePdf then copies, part by part,
 * every object reachable from the pages and from the first part's catalog and information
 * dictionary. Objects are renumbered in the order met, and each reference is rewritten through the
 * Lexer's tokens. A new Pages node numbered 1 lists all pages, then a fresh cross-reference table
 * and trailer are written from the offsets Output counted.
 */
#include "app/print/pdfmerge.h"

#include <QIODevice>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace report {

namespace {

// More objects than any print-out has: a cross-reference table claiming more is not trusted.
constexpr qint64 kMaxObjects = 50000000;
// The joined file's Pages node: the parts' own Pages nodes all become this one.
constexpr int kPagesNode = 1;

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// strchr also matches the terminating NUL, hence the explicit check for '\0'.
bool isDelimiter(char c) {
    return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr;
}

enum class Tok { Word, Name, String, Open, Close, End, Bad };

struct Token {
    Tok kind = Tok::End;
    qsizetype begin = 0;
    qsizetype end = 0;
};

// PDF's tokens from a place in the file: words (numbers, keywords, R), names, strings taken
// whole (so nothing inside a string is ever read as a reference), and the brackets of
// dictionaries and arrays.
class Lexer {
public:
    Lexer(const QByteArray& data, qsizetype pos) : m_d(data), m_pos(pos) {}

    qsizetype pos() const { return m_pos; }

    // Whitespace and comments are skipped first; at the end of the data an End token is returned.
    Token next() {
        const qsizetype n = m_d.size();
        while (m_pos < n) {
            if (isSpace(m_d[m_pos])) {
                ++m_pos;
            } else if (m_d[m_pos] == '%') {
                while (m_pos < n && m_d[m_pos] != '\n' && m_d[m_pos] != '\r')
                    ++m_pos;
            } else {
                break;
            }
        }
        Token t;
        t.begin = m_pos;
        if (m_pos >= n) return t;
        const char c = m_d[m_pos];
        if (c == '(') {
            // Depth starts at 0 and the opening '(' raises it to 1, so the string ends at its
            // matching ')'. For example, "(a(b)c)" ends after the last ')'. A backslash skips the
            // byte after it, so escaped parentheses do not count.
            int depth = 0;
            for (; m_pos < n; ++m_pos) {
                const char s = m_d[m_pos];
                if (s == '\\') {
                    ++m_pos;
                } else if (s == '(') {
                    ++depth;
                } else if (s == ')' && --depth == 0) {
                    ++m_pos;
                    return finish(t, Tok::String);
                }
            }
            // An unterminated string is Bad, with the position left at the end of the data.
            return finish(t, Tok::Bad);
        }
        if (c == '<' && m_pos + 1 < n && m_d[m_pos + 1] == '<') {
            m_pos += 2;
            return finish(t, Tok::Open);
        }
        if (c == '>' && m_pos + 1 < n && m_d[m_pos + 1] == '>') {
            m_pos += 2;
            return finish(t, Tok::Close);
        }
        // A hex string runs to the first '>' after it.
        if (c == '<') {
            const qsizetype close = m_d.indexOf('>', m_pos);
            if (close < 0) return finish(t, Tok::Bad);
            m_pos = close + 1;
            return finish(t, Tok::String);
        }
        if (c == '[' || c == ']') {
            ++m_pos;
            return finish(t, c == '[' ? Tok::Open : Tok::Close);
        }
        if (c == '/') {
            ++m_pos;
            while (m_pos < n && !isSpace(m_d[m_pos]) && !isDelimiter(m_d[m_pos]))
                ++m_pos;
            return finish(t, Tok::Name);
        }
        // Only a lone ')', '>', '{' or '}' reaches here, since the other delimiters were handled
        // above.
        if (isDelimiter(c)) {
            ++m_pos;
            return finish(t, Tok::Bad);
        }
        // Anything else runs to the next space or delimiter: numbers, and keywords such as obj, R
        // and endobj.
        while (m_pos < n && !isSpace(m_d[m_pos]) && !isDelimiter(m_d[m_pos]))
            ++m_pos;
        return finish(t, Tok::Word);
    }

private:
    Token finish(Token t, Tok kind) {
        t.kind = kind;
        t.end = m_pos;
        return t;
    }

    const QByteArray& m_d;
    qsizetype m_pos;
};

bool is(const QByteArray& d, const Token& t, const char* text) {
    const qsizetype len = qsizetype(std::strlen(text));
    return t.end - t.begin == len && std::memcmp(d.constData() + t.begin, text, size_t(len)) == 0;
}

// A word of digits as a number; -1 for anything else.
qint64 number(const QByteArray& d, const Token& t) {
    // At most fifteen digits, so the value cannot overflow qint64. Signs, decimal points and empty
    // words give -1.
    if (t.kind != Tok::Word || t.end == t.begin || t.end - t.begin > 15) return -1;
    qint64 v = 0;
    for (qsizetype i = t.begin; i < t.end; ++i) {
        if (d[i] < '0' || d[i] > '9') return -1;
        v = v * 10 + (d[i] - '0');
    }
    return v;
}

// An object's value as tokens and, for a stream, where its bytes lie.
struct Object {
    std::vector<Token> tokens;
    qsizetype begin = 0; // the value, from its first token to its last
    qsizetype end = 0;
    bool stream = false;
    qsizetype dataBegin = 0;
    qsizetype dataEnd = 0;
};

// The reference at tokens i..i+2 ("N 0 R"): its object number, -1 where there is none, -2 for a
// reference of another generation (which this engine never writes).
qint64 refAt(const QByteArray& d, const std::vector<Token>& tokens, size_t i) {
    // The bounds check keeps i+1 and i+2 inside the token list.
    if (i + 2 >= tokens.size() || !is(d, tokens[i + 2], "R")) return -1;
    const qint64 n = number(d, tokens[i]);
    const qint64 gen = number(d, tokens[i + 1]);
    if (n < 0 || gen < 0) return -1;
    return gen == 0 ? n : -2;
}

// Where the value of a key of the outermost dictionary starts, or -1 without the key.
qint64 keyAt(const QByteArray& d, const std::vector<Token>& tokens, const char* key) {
    // Depth counts arrays as well as dictionaries, so only keys sitting directly in the outermost
    // dictionary match. The index returned may equal tokens.size() when the key is the last token,
    // so callers check it.
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Tok::Open) ++depth;
        if (tokens[i].kind == Tok::Close) --depth;
        if (depth == 1 && tokens[i].kind == Tok::Name && is(d, tokens[i], key)) return qint64(i) + 1;
    }
    return -1;
}

qint64 refOf(const QByteArray& d, const std::vector<Token>& tokens, const char* key) {
    const qint64 at = keyAt(d, tokens, key);
    return at < 0 ? -1 : refAt(d, tokens, size_t(at));
}

bool nameIs(const QByteArray& d, const std::vector<Token>& tokens, const char* key, const char* name) {
    const qint64 at = keyAt(d, tokens, key);
    return at >= 0 && size_t(at) < tokens.size() && is(d, tokens[size_t(at)], name);
}

class Part {
public:
    explicit Part(const QByteArray& data) : m_d(data) {}

    const QByteArray& data() const { return m_d; }
    int root() const { return m_root; }
    int info() const { return m_info; }
    int pages() const { return m_pages; }
    const std::vector<int>& kids() const { return m_kids; }
    bool has(qint64 n) const { return n >= 0 && n < qint64(m_offsets.size()) && m_offsets[size_t(n)] >= 0; }

    // Reads the cross-reference table, the trailer, the catalog and the Pages node; answers ""
    // or what is not as expected.
    QString read() {
        if (!m_d.startsWith("%PDF-")) return QStringLiteral("not a PDF");
        // The last startxref is the one that ends the file; the number after it starts 9 bytes on,
        // the keyword's length.
        const qsizetype start = m_d.lastIndexOf("startxref");
        if (start < 0) return QStringLiteral("no startxref");
        Lexer at(m_d, start + 9);
        const qint64 xref = number(m_d, at.next());
        if (xref < 0 || xref >= m_d.size()) return QStringLiteral("startxref out of the file");
        QString why = readXref(xref);
        if (!why.isEmpty()) return why;
        // Every entry in use must point at "n 0 obj" with its own number, so object() can later
        // skip those three tokens unchecked.
        for (size_t n = 0; n < m_offsets.size(); ++n) {
            if (m_offsets[n] < 0) continue;
            Lexer obj(m_d, m_offsets[n]);
            const Token num = obj.next();
            const Token gen = obj.next();
            if (number(m_d, num) != qint64(n) || number(m_d, gen) != 0 || !is(m_d, obj.next(), "obj"))
                return QStringLiteral("object %1 is not where the table says").arg(n);
        }
        Object catalog;
        // A missing /Root leaves m_root at -1 and another generation leaves -2; has() refuses
        // both.
        if (!has(m_root) || !(why = object(m_root, catalog)).isEmpty()) return QStringLiteral("no catalog ") + why;
        m_pages = int(refOf(m_d, catalog.tokens, "/Pages"));
        if (!nameIs(m_d, catalog.tokens, "/Type", "/Catalog") || !has(m_pages)) return QStringLiteral("bad catalog");
        return readPages();
    }

    // Object n's value, and its stream's bytes; answers "" or what is wrong. A stream's length
    // object is read with withStream false: a stream there is refused, never followed round.
    QString object(qint64 n, Object& o, bool withStream = true) const {
        if (!has(n)) return QStringLiteral("no object %1").arg(n);
        Lexer at(m_d, m_offsets[size_t(n)]);
        at.next();
        at.next();
        at.next(); // "N 0 obj", checked when the table was read
        int depth = 0;
        for (;;) {
            const Token t = at.next();
            if (t.kind == Tok::End || t.kind == Tok::Bad) return QStringLiteral("object %1 unreadable").arg(n);
            if (t.kind == Tok::Open) ++depth;
            if (t.kind == Tok::Close && --depth < 0) return QStringLiteral("object %1 unbalanced").arg(n);
            // A stream or endobj keyword at depth 0 ends the value. Because strings are single
            // tokens, a keyword inside one never matches.
            if (depth == 0 && (is(m_d, t, "endobj") || is(m_d, t, "stream"))) {
                o.stream = is(m_d, t, "stream");
                o.dataBegin = t.end;
                break;
            }
            o.tokens.push_back(t);
        }
        if (o.tokens.empty()) return QStringLiteral("object %1 empty").arg(n);
        o.begin = o.tokens.front().begin;
        o.end = o.tokens.back().end;
        if (!o.stream) return QString();
        if (!withStream) return QStringLiteral("object %1 is a stream").arg(n);

        qint64 length = -1;
        // /Length is either a direct number or a reference to an object holding a single number. A
        // reference of another generation leaves the length at -1, and the stream is refused.
        const qint64 lengthAt = keyAt(m_d, o.tokens, "/Length");
        if (lengthAt >= 0 && size_t(lengthAt) < o.tokens.size()) {
            const qint64 ref = refAt(m_d, o.tokens, size_t(lengthAt));
            if (ref >= 0) {
                Object len;
                if (object(ref, len, false).isEmpty() && len.tokens.size() == 1)
                    length = number(m_d, len.tokens.front());
            } else if (ref == -1) {
                length = number(m_d, o.tokens[size_t(lengthAt)]);
            }
        }
        if (length < 0) return QStringLiteral("stream %1 without a length").arg(n);
        qsizetype data = o.dataBegin;
        // Data starts after the CRLF or LF that follows the keyword; a lone CR or no line end at
        // all is refused.
        if (data + 1 < m_d.size() && m_d[data] == '\r' && m_d[data + 1] == '\n')
            data += 2;
        else if (data < m_d.size() && m_d[data] == '\n')
            ++data;
        else
            return QStringLiteral("stream %1 badly started").arg(n);
        o.dataBegin = data;
        o.dataEnd = data + length;
        if (o.dataEnd > m_d.size()) return QStringLiteral("stream %1 past the end").arg(n);
        // The length is trusted only when endstream and endobj follow the data directly.
        Lexer after(m_d, o.dataEnd);
        if (!is(m_d, after.next(), "endstream") || !is(m_d, after.next(), "endobj"))
            return QStringLiteral("stream %1 of another length").arg(n);
        return QString();
    }

private:
    QString readXref(qint64 pos) {
        Lexer at(m_d, pos);
        if (!is(m_d, at.next(), "xref")) return QStringLiteral("no xref table");
        for (;;) {
            const Token t = at.next();
            if (is(m_d, t, "trailer")) break;
            const qint64 first = number(m_d, t);
            const qint64 count = number(m_d, at.next());
            // Bounding first + count by kMaxObjects keeps a claimed table from growing the offsets
            // vector without limit.
            if (first < 0 || count < 0 || first + count > kMaxObjects) return QStringLiteral("bad xref section");
            // Slots added for a later section start free (-1), so gaps between sections count as
            // missing objects.
            if (qint64(m_offsets.size()) < first + count) m_offsets.resize(size_t(first + count), -1);
            for (qint64 i = 0; i < count; ++i) {
                const qint64 offset = number(m_d, at.next());
                const qint64 gen = number(m_d, at.next());
                const Token kind = at.next();
                if (offset < 0 || gen < 0) return QStringLiteral("bad xref entry");
                if (is(m_d, kind, "n")) {
                    // Only generation 0 is accepted for objects in use, matching refAt, which
                    // treats any other generation as unusable.
                    if (gen != 0 || offset >= m_d.size()) return QStringLiteral("bad xref entry");
                    m_offsets[size_t(first + i)] = offset;
                } else if (!is(m_d, kind, "f")) {
                    return QStringLiteral("bad xref entry");
                }
            }
        }
        std::vector<Token> trailer;
        int depth = 0;
        // The trailer is read as one balanced dictionary: the first token opens it, and the loop
        // stops once the depth is back at 0.
        do {
            const Token t = at.next();
            if (t.kind == Tok::End || t.kind == Tok::Bad) return QStringLiteral("bad trailer");
            if (t.kind == Tok::Open) ++depth;
            if (t.kind == Tok::Close) --depth;
            trailer.push_back(t);
        } while (depth > 0);
        // Updates appended to a file, cross-reference streams and encryption: never written here.
        for (const char* key : {"/Prev", "/XRefStm", "/Encrypt"})
            if (keyAt(m_d, trailer, key) >= 0) return QStringLiteral("trailer with ") + QLatin1String(key);
        m_root = int(refOf(m_d, trailer, "/Root"));
        if (keyAt(m_d, trailer, "/Info") >= 0) {
            // /Info is optional, but when present it must be a reference to an object that exists.
            m_info = int(refOf(m_d, trailer, "/Info"));
            if (!has(m_info)) return QStringLiteral("bad /Info");
        }
        return QString();
    }

    QString readPages() {
        Object pages;
        QString why = object(m_pages, pages);
        if (!why.isEmpty()) return why;
        if (!nameIs(m_d, pages.tokens, "/Type", "/Pages")) return QStringLiteral("bad Pages node");
        // What pages inherit from the node would be lost with it.
        for (const char* key : {"/Parent", "/Resources", "/MediaBox", "/CropBox", "/Rotate"})
            if (keyAt(m_d, pages.tokens, key) >= 0) return QStringLiteral("Pages node with ") + QLatin1String(key);
        const qint64 kids = keyAt(m_d, pages.tokens, "/Kids");
        if (kids < 0 || size_t(kids) >= pages.tokens.size() || !is(m_d, pages.tokens[size_t(kids)], "["))
            return QStringLiteral("Pages node without kids");
        // Kids are read three tokens at a time as "N 0 R" until the closing ']'. Anything else
        // fails refAt and then has().
        size_t i = size_t(kids) + 1;
        for (; i < pages.tokens.size() && pages.tokens[i].kind != Tok::Close; i += 3) {
            const qint64 kid = refAt(m_d, pages.tokens, i);
            if (!has(kid)) return QStringLiteral("bad kid");
            m_kids.push_back(int(kid));
        }
        const qint64 count = keyAt(m_d, pages.tokens, "/Count");
        // i at the end of the tokens means the array never closed. /Count must equal the number of
        // kids read.
        if (i >= pages.tokens.size() || count < 0 || size_t(count) >= pages.tokens.size() ||
            number(m_d, pages.tokens[size_t(count)]) != qint64(m_kids.size()))
            return QStringLiteral("page count differs from the kids");
        for (int kid : m_kids) {
            Object page;
            if (!(why = object(kid, page)).isEmpty()) return why;
            // Each kid must be a leaf Page whose /Parent is this node, so nested Pages nodes are
            // refused and the joined tree stays flat.
            if (!nameIs(m_d, page.tokens, "/Type", "/Page") || refOf(m_d, page.tokens, "/Parent") != m_pages)
                return QStringLiteral("kid %1 is not a page of the node").arg(kid);
        }
        return QString();
    }

    const QByteArray& m_d;
    std::vector<qint64> m_offsets; // by object number; -1 for a free one
    int m_root = -1;
    int m_info = -1;
    int m_pages = -1;
    std::vector<int> m_kids;
};

// Writes the joined file, counting the bytes for the cross-reference table.
class Output {
public:
    explicit Output(QIODevice& out) : m_out(out) {}
    void put(const char* data, qsizetype size) {
        // The position keeps counting after a failed write, so offsets stay consistent; the
        // failure appears only through ok() at the end.
        if (m_ok && m_out.write(data, size) != size) m_ok = false;
        m_pos += size;
    }
    void put(const QByteArray& b) { put(b.constData(), b.size()); }
    qint64 pos() const { return m_pos; }
    bool ok() const { return m_ok; }

private:
    QIODevice& m_out;
    qint64 m_pos = 0;
    bool m_ok = true;
};

QByteArray ref(int n) {
    return QByteArray::number(n) + " 0 R";
}

} // namespace

QString mergePdf(const std::vector<QByteArray>& parts, QIODevice& out) {
    if (parts.empty()) return QStringLiteral("no parts");
    std::vector<Part> read;
    read.reserve(parts.size());
    // Every part is read and checked before anything is written, so a bad part leaves out
    // untouched.
    for (size_t k = 0; k < parts.size(); ++k) {
        read.emplace_back(parts[k]);
        const QString why = read.back().read();
        if (!why.isEmpty()) return QStringLiteral("part %1: %2").arg(k + 1).arg(why);
    }

    Output o(out);
    const QByteArray& first = parts.front();
    // The first part's header line, then a comment line of four bytes above 127 marking the file
    // as binary.
    o.put(first.left(first.indexOf('\n')).trimmed() + "\n%\xE2\xE3\xCF\xD3\n");
    // Slot 0 is the free entry and slot 1 the Pages node written last, so copied objects are
    // numbered from 2.
    std::vector<qint64> offsets(kPagesNode + 1, -1); // by the joined file's object numbers
    std::vector<int> kids;
    int root = -1, info = -1;
    for (size_t k = 0; k < read.size(); ++k) {
        const Part& part = read[k];
        const QByteArray& d = part.data();
        // Each object the part's pages (and the first part's catalog and information) lead to,
        // numbered anew in the order met; the part's Pages node is the joined file's.
        std::unordered_map<int, int> renumbered{{part.pages(), kPagesNode}};
        std::deque<int> waiting;
        bool dangling = false;
        // An object gets its new number the first time it is seen and is queued to be copied. A
        // reference to an object the part lacks sets dangling and gets 0.
        auto numberOf = [&](qint64 old) {
            if (!part.has(old)) {
                dangling = true;
                return 0;
            }
            auto [it, added] = renumbered.emplace(int(old), int(offsets.size()));
            if (added) {
                offsets.push_back(-1);
                waiting.push_back(int(old));
            }
            return it->second;
        };
        // Only the first part's catalog and information go into the joined file; the catalog's
        // /Pages then maps to node 1.
        if (k == 0) {
            root = numberOf(part.root());
            if (part.info() >= 0) info = numberOf(part.info());
        }
        for (int kid : part.kids())
            kids.push_back(numberOf(kid));
        // A breadth-first copy: each new reference met queues its object, so everything reachable
        // is written once per part. The map is per part, so parts never share objects.
        while (!waiting.empty()) {
            const int old = waiting.front();
            waiting.pop_front();
            Object obj;
            const QString why = part.object(old, obj);
            if (!why.isEmpty()) return QStringLiteral("part %1: %2").arg(k + 1).arg(why);
            const int now = renumbered.at(old);
            offsets[size_t(now)] = o.pos();
            o.put(QByteArray::number(now) + " 0 obj\n");
            // The value's bytes are copied unchanged between references, and each reference is
            // written with its new number. For example, "/Parent 3 0 R" in a part whose Pages node
            // is 3 becomes "/Parent 1 0 R".
            qsizetype copied = obj.begin;
            for (size_t i = 0; i < obj.tokens.size(); ++i) {
                const qint64 r = refAt(d, obj.tokens, i);
                if (r == -2)
                    return QStringLiteral("part %1: object %2 refers to another generation").arg(k + 1).arg(old);
                if (r < 0) continue;
                o.put(d.constData() + copied, obj.tokens[i].begin - copied);
                o.put(ref(numberOf(r)));
                copied = obj.tokens[i + 2].end;
                i += 2;
            }
            o.put(d.constData() + copied, obj.end - copied);
            // Stream bytes are copied verbatim. A /Length given as a reference was renumbered
            // above and its object is queued like any other.
            if (obj.stream) {
                o.put("\nstream\n", 8);
                o.put(d.constData() + obj.dataBegin, obj.dataEnd - obj.dataBegin);
                o.put("\nendstream", 10);
            }
            o.put("\nendobj\n", 8);
            // Checked only after the object is written, so the output is left half-written when
            // this fails.
            if (dangling) return QStringLiteral("part %1: object %2 refers to a missing object").arg(k + 1).arg(old);
        }
    }

    offsets[kPagesNode] = o.pos();
    QByteArray pages = QByteArray::number(kPagesNode) + " 0 obj\n<<\n/Type /Pages\n/Kids [";
    for (size_t i = 0; i < kids.size(); ++i)
        pages += (i % 16 == 0 ? "\n" : " ") + ref(kids[i]);
    pages += "\n]\n/Count " + QByteArray::number(qsizetype(kids.size())) + "\n>>\nendobj\n";
    o.put(pages);

    const qint64 xref = o.pos();
    // Entry 0 heads the free list with generation 65535. Each entry, with its trailing space and
    // line end, is 20 bytes.
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t n = 1; n < offsets.size(); ++n)
        table += QByteArray::number(offsets[n]).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<<\n/Size " + QByteArray::number(qsizetype(offsets.size())) + "\n/Root " + ref(root) + "\n";
    // Written only when the first part had an information dictionary.
    if (info > 0) table += "/Info " + ref(info) + "\n";
    table += ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    o.put(table);
    // Only write failures are found here; every structural check has already passed.
    return o.ok() ? QString() : QStringLiteral("the file cannot be written");
}

} // namespace report
