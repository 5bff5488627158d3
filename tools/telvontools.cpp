/*
 * Exports the library's two C entry points: TelvonCreateObject compares an identifier with the
 * three class identifiers and returns a new object cast to its interface pointer, and
 * TelvonSetBoxHandler passes the handler on to TelvonBox.
 */
#include "tools/telvontools.h"

#include "tools/clsfile.h"
#include "tools/clslog.h"
#include "tools/clssystem.h"

#include <QByteArray>

namespace {

// Identifiers compare without braces, blanks or case, so "{26570b0b-...}" and "26570B0B-..." match.
QByteArray bareId(const char* id) {
    QByteArray s = QByteArray(id).trimmed();
    if (s.startsWith('{') && s.endsWith('}')) s = s.mid(1, s.size() - 2).trimmed();
    return s.toUpper();
}

} // namespace

extern "C" void* TelvonCreateObject(const char* clsid) {
    if (!clsid) return nullptr;
    // Any exception, a failed allocation among them, ends as nullptr instead of crossing the C
    // boundary.
    try {
        const QByteArray id = bareId(clsid);
        if (id == bareId(TELVON_CLSID_CLSLOG)) return static_cast<_clsLog*>(new clsLog);
        if (id == bareId(TELVON_CLSID_CLSFILE)) return static_cast<_clsFile*>(new clsFile);
        if (id == bareId(TELVON_CLSID_CLSSYSTEM)) return static_cast<_clsSystem*>(new clsSystem);
    } catch (...) {
    }
    return nullptr;
}

extern "C" void TelvonSetBoxHandler(TelvonBoxHandler handler) {
    TelvonBox::setHandler(handler);
}
