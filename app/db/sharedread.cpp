#include "app/db/sharedread.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sqlite3.h>

namespace db {

namespace {

// The engine's own file layer for this system: the one whose record of the process's locks every
// connection shares (the checked layer of pagecheck.h wraps it).
sqlite3_vfs* systemLayer() {
    static sqlite3_vfs* const layer = [] {
        (void)sqlite3_initialize();
        return sqlite3_vfs_find("unix");
    }();
    return layer;
}

} // namespace

SharedRead::SharedRead(const QString& path) {
    sqlite3_vfs* layer = systemLayer();
    if (!layer || path.isEmpty()) {
        m_errno = ENOENT;
        return;
    }
    // The layer reads a main file's name as the engine hands it: ended by several zeros.
    m_name = QFile::encodeName(path) + QByteArray(4, '\0');
    auto* file = static_cast<sqlite3_file*>(std::calloc(1, size_t(layer->szOsFile)));
    if (!file) {
        m_errno = ENOMEM;
        return;
    }
    int flags = 0;
    errno = 0;
    if (layer->xOpen(layer, m_name.constData(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) !=
        SQLITE_OK) {
        m_errno = errno ? errno : EIO;
        if (file->pMethods) file->pMethods->xClose(file);
        std::free(file);
        return;
    }
    m_file = file;
}

SharedRead::~SharedRead() {
    if (!m_file) return;
    // While the process holds a lock on the file, the layer keeps the descriptor open till the
    // lock goes.
    m_file->pMethods->xClose(m_file);
    std::free(m_file);
}

qint64 SharedRead::size() const {
    sqlite3_int64 bytes = -1;
    if (!m_file || m_file->pMethods->xFileSize(m_file, &bytes) != SQLITE_OK) return -1;
    return bytes;
}

qint64 SharedRead::read(qint64 offset, char* buffer, qint64 amount) {
    if (!m_file || amount < 0 || amount > (1 << 30)) {
        m_failed = true;
        return -1;
    }
    const qint64 total = size();
    if (total < 0) {
        m_failed = true;
        return -1;
    }
    const qint64 wanted = qMax<qint64>(0, qMin(amount, total - offset));
    if (wanted == 0) return 0;
    const int rc = m_file->pMethods->xRead(m_file, buffer, int(wanted), offset);
    // A short read (the file shrank meanwhile) fills the rest with zeros: no bytes of the file.
    if (rc != SQLITE_OK) {
        m_failed = true;
        return -1;
    }
    return wanted;
}

QByteArray SharedRead::read(qint64 offset, qint64 amount) {
    QByteArray bytes(int(std::clamp<qint64>(amount, 0, qint64(1) << 30)), Qt::Uninitialized);
    const qint64 got = read(offset, bytes.data(), bytes.size());
    bytes.resize(int(qMax<qint64>(0, got)));
    return bytes;
}

bool SharedRead::stillNamed() const {
    int moved = 1;
    return m_file && m_file->pMethods->xFileControl(m_file, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && !moved;
}

bool sameBytes(const QString& a, const QString& b) {
    SharedRead fa(a);
    SharedRead fb(b);
    const qint64 size = fa.size();
    if (!fa.isOpen() || !fb.isOpen() || size < 0 || size != fb.size()) return false;
    constexpr qint64 kChunk = 1 << 20;
    for (qint64 at = 0; at < size; at += kChunk) {
        const QByteArray x = fa.read(at, kChunk);
        if (x.isEmpty() || fa.failed() || x != fb.read(at, kChunk)) return false;
    }
    return true;
}

} // namespace db
