// Readable GoogleTest output for Qt texts and byte strings.
#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Escapes only CR, LF and NUL, so a failed line-end comparison shows exactly where "\r\n" and "\n"
// differ; every other byte, UTF-8 included, goes out raw.
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"';
    for (char c : b) {
        if (c == '\r')
            *os << "\\r";
        else if (c == '\n')
            *os << "\\n";
        else if (c == '\0')
            *os << "\\0";
        else
            *os << c;
    }
    *os << '"';
}
