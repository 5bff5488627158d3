// Text conversions for Jet files: code-page bytes through iconv (Jet 3), and Jet 4's UCS-2
// with its compressed form.
#pragma once

#include <QByteArray>
#include <QString>

namespace oldfile {

// Bytes in the named charset to text; undecodable bytes become U+FFFD rather than cutting
// the text short.
QString decodeCharset(const QByteArray& bytes, const QByteArray& charset);

// A Jet 4 text value: UTF-16LE, or, behind the FF FE prefix, the compressed form in which a
// zero byte switches between one byte per character and two. Decoded here rather than by
// libmdb, whose conversion turns characters outside the BMP into one '?' per half.
QString decodeJet4Text(const uchar* bytes, int length);

} // namespace oldfile
