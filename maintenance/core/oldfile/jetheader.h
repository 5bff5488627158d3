// The first page of a Jet file: its version, its code page and the stored database password.
// libmdb opens protected files without asking, so the password check is ours; the password is
// obfuscation (a fixed RC4 mask, in Jet 4 also a mask from the creation date), not encryption.
#pragma once

#include <QByteArray>
#include <QString>

namespace oldfile {

inline constexpr int kJetHeaderBytes = 0x98; // everything the header fields below need

struct JetHeader {
    bool valid = false;  // page 0 of a Jet 3 or Jet 4 file
    int jetVersion = -1; // 0 Jet 3, 1 Jet 4
    int pageSize = 0;
    quint16 codePage = 0;
    // The stored password bytes after unmasking, up to the first zero: UTF-16LE for Jet 4,
    // the file's code page for Jet 3. Empty when the file has no password.
    QByteArray passwordBytes;
};

// Reads the header from the first bytes of a file (at least kJetHeaderBytes of them).
JetHeader readJetHeader(const QByteArray& firstBytes);

// The charset (iconv name) for the texts of a Jet 3 file. The older versions were Chinese
// programs, so a file labelled with a western or unknown code page holds GBK all the same.
QByteArray jet3Charset(quint16 codePage);

// The stored password as text (Jet 3 through the charset).
QString storedPassword(const JetHeader& header);

// The RC4 keystream, also used by the tests to check the fixture writer's masking.
QByteArray rc4Keystream(const QByteArray& key, int length);

} // namespace oldfile
