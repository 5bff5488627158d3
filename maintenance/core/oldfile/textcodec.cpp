/*
 * Turns Jet text bytes into QString. decodeCharset runs a named charset through iconv into UTF-8
 * in 1024-byte chunks. decodeJet4Text reads plain UTF-16LE, or the compressed form behind FF FE.
 */
#include "maintenance/core/oldfile/textcodec.h"

#include <iconv.h>

namespace oldfile {

QString decodeCharset(const QByteArray& bytes, const QByteArray& charset) {
    // An empty non-null QString, so empty text stays distinct from NULL, which is an invalid
    // QVariant.
    if (bytes.isEmpty()) return QString(QLatin1String(""));
    iconv_t cd = iconv_open("UTF-8", charset.constData());
    // An unknown charset name falls back to one Latin-1 character per byte.
    if (cd == iconv_t(-1)) return QString::fromLatin1(bytes);
    QByteArray out;
    out.reserve(bytes.size() * 2 + 8);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char buf[1024];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, int(o - buf));
        // E2BIG only means the buffer filled: it is flushed and the loop goes on. Any other error,
        // including a truncated sequence at the end, writes U+FFFD and skips one byte.
        if (r == size_t(-1) && errno != E2BIG) {
            // An invalid or truncated sequence: keep the rest of the text going.
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

QString decodeJet4Text(const uchar* b, int n) {
    QString s;
    // Example: FF FE 41 00 3A 4E gives 'A', then the zero switches to two bytes, giving U+4E3A.
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        s.reserve(n);
        bool oneByte = true;
        for (int i = 2; i < n;) {
            if (b[i] == 0) {
                oneByte = !oneByte;
                ++i;
            } else if (oneByte) {
                s.append(QChar(char16_t(b[i])));
                ++i;
            } else {
                // A lone last byte in two-byte mode is dropped.
                if (i + 1 >= n) break;
                s.append(QChar(char16_t(b[i] | b[i + 1] << 8)));
                i += 2;
            }
        }
        return s;
    }
    // An odd trailing byte is ignored.
    s.resize(n / 2);
    for (int i = 0; i < n / 2; ++i)
        s[i] = QChar(char16_t(b[2 * i] | b[2 * i + 1] << 8));
    return s;
}

} // namespace oldfile
