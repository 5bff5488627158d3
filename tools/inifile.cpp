#include "tools/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace IniFile {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArray trimmedBytes(const QByteArray& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool sameName(const QByteArray& inFile, const QString& wanted) {
    return QString::fromUtf8(inFile).compare(wanted, Qt::CaseInsensitive) == 0;
}

// One line of the file: [begin, end) is its text without the line end, next where the following
// line starts.
struct Line {
    qsizetype begin;
    qsizetype end;
    qsizetype next;
};

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    QByteArray name;  // section or key name, trimmed
    QByteArray value; // key value, trimmed
};

class Lines {
public:
    explicit Lines(const QByteArray& content) : m_content(content) {
        m_pos = content.startsWith(kBom) ? kBom.size() : 0;
    }
    bool next(Line& line) {
        if (m_pos >= m_content.size()) return false;
        qsizetype nl = m_content.indexOf('\n', m_pos);
        line.begin = m_pos;
        line.next = nl < 0 ? m_content.size() : nl + 1;
        line.end = nl < 0 ? m_content.size() : nl;
        if (line.end > line.begin && m_content[line.end - 1] == '\r') --line.end;
        m_pos = line.next;
        return true;
    }

private:
    const QByteArray& m_content;
    qsizetype m_pos;
};

Parsed parse(const QByteArray& content, const Line& line) {
    Parsed p;
    const QByteArray text = trimmedBytes(content.mid(line.begin, line.end - line.begin));
    if (text.startsWith('[')) {
        const qsizetype close = text.lastIndexOf(']');
        if (close > 0) {
            p.kind = Kind::Section;
            p.name = trimmedBytes(text.mid(1, close - 1));
            return p;
        }
    }
    if (text.startsWith(';')) return p;
    // The first "=" ends the name; any later one belongs to the value.
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) return p;
    p.kind = Kind::Key;
    p.name = trimmedBytes(text.left(eq));
    p.value = trimmedBytes(text.mid(eq + 1));
    return p;
}

// Cuts at most MaxValueBytes, stepping back to the start of a character cut in half.
QByteArray cutValue(const QByteArray& value) {
    if (value.size() <= MaxValueBytes) return value;
    qsizetype n = MaxValueBytes;
    for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80; ++back)
        --n;
    return value.left(n);
}

QByteArray lineEndOf(const QByteArray& content) {
    const qsizetype nl = content.indexOf('\n');
    if (nl > 0 && content[nl - 1] == '\r') return "\r\n";
    if (nl >= 0) return "\n";
    return "\r\n";
}

bool storable(const QString& s) {
    return !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')) && !s.contains(QChar(0));
}

// A name that holds no regular file (a folder, a pipe, a device) is unreadable: a pipe would
// block the open until something writes into it, and the start with it, and neither is replaced by
// a write. The type is asked of the open file, opened without waiting, so nothing put in its place
// in between is read either.
bool readFile(const QString& fileName, QByteArray& content, bool& exists) {
    content.clear();
    exists = QFileInfo::exists(fileName);
    if (!exists) return true;
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    content = file.readAll();
    return file.error() == QFileDevice::NoError;
}

} // namespace

QString findValue(const QByteArray& content, const QString& section, const QString& key) {
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    if (wantedSection.isEmpty() || wantedKey.isEmpty()) return QString();

    Lines lines(content);
    Line line;
    bool inSection = false;
    while (lines.next(line)) {
        const Parsed p = parse(content, line);
        if (p.kind == Kind::Section) {
            // Only the first section of a name counts, as with the Windows functions.
            if (inSection) return QString();
            inSection = sameName(p.name, wantedSection);
        } else if (inSection && p.kind == Kind::Key && sameName(p.name, wantedKey)) {
            QByteArray value = p.value;
            if (value.size() > 1 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
                value = value.mid(1, value.size() - 2);
            return QString::fromUtf8(cutValue(value));
        }
    }
    return QString();
}

bool setValue(QByteArray& content, const QString& section, const QString& key, const QString& value) {
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    // A line break would split the entry and plant whatever follows it as lines of its own.
    if (wantedSection.isEmpty() || wantedKey.isEmpty() || !storable(wantedSection) || !storable(wantedKey) ||
        !storable(value))
        return false;

    const QByteArray eol = lineEndOf(content);
    const QByteArray newValue = value.toUtf8();

    Lines lines(content);
    Line line;
    bool inSection = false;
    Line lastFilled{}; // last non-blank line of the section, its header included
    while (lines.next(line)) {
        const Parsed p = parse(content, line);
        if (p.kind == Kind::Section) {
            if (inSection) break;
            inSection = sameName(p.name, wantedSection);
            if (inSection) lastFilled = line;
            continue;
        }
        if (!inSection) continue;
        if (p.kind == Kind::Key && sameName(p.name, wantedKey)) {
            // Replace only the value; name, spacing and line end stay as they were.
            qsizetype start = content.indexOf('=', line.begin) + 1;
            while (start < line.end && (content[start] == ' ' || content[start] == '\t'))
                ++start;
            content.replace(start, line.end - start, newValue);
            return true;
        }
        if (!trimmedBytes(content.mid(line.begin, line.end - line.begin)).isEmpty()) lastFilled = line;
    }

    const QByteArray entry = wantedKey.toUtf8() + '=' + newValue + eol;
    if (inSection) {
        // New keys go after the section's last entry, ahead of the blank lines that part it from
        // the next section.
        QByteArray insert = entry;
        if (content[lastFilled.next - 1] != '\n') insert.prepend(eol);
        content.insert(lastFilled.next, insert);
        return true;
    }
    if (!content.isEmpty() && !content.endsWith('\n') && content != kBom) content += eol;
    content += '[' + wantedSection.toUtf8() + ']' + eol + entry;
    return true;
}

namespace {

// Every value of a file, by section and key (case-folded), under the rules of findValue: only
// the first section of a name and the first key of a name in it count.
class Index {
public:
    explicit Index(const QByteArray& content) {
        Lines lines(content);
        Line line;
        QHash<QString, QByteArray>* current = nullptr;
        while (lines.next(line)) {
            const Parsed p = parse(content, line);
            if (p.kind == Kind::Section) {
                const QString name = QString::fromUtf8(p.name).toCaseFolded();
                current = m_sections.contains(name) ? nullptr : &m_sections[name];
            } else if (current && p.kind == Kind::Key) {
                const QString name = QString::fromUtf8(p.name).toCaseFolded();
                if (!current->contains(name)) current->insert(name, p.value);
            }
        }
    }
    QString value(const QString& section, const QString& key) const {
        const auto s = m_sections.constFind(section.trimmed().toCaseFolded());
        if (s == m_sections.constEnd()) return QString();
        const auto k = s->constFind(key.trimmed().toCaseFolded());
        if (k == s->constEnd()) return QString();
        QByteArray value = *k;
        if (value.size() > 1 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(cutValue(value));
    }

private:
    QHash<QString, QHash<QString, QByteArray>> m_sections;
};

// The settings are read key by key, dozens at a start; parsing the whole file for each would
// make a large file cost its size times the number of keys. The index of the last file read is
// kept while the file's size and time stay the same; every write through here drops it.
// What tells one state of a file from the next: its identity, size and times to the nanosecond
// (a millisecond is long enough for two rewrites of the same size).
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const Stamp& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

Stamp stampOf(const QString& fileName) {
    Stamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

struct IndexCache {
    QMutex mutex;
    QString fileName;
    Stamp stamp;
    std::unique_ptr<Index> index;
    void drop() {
        QMutexLocker lock(&mutex);
        index.reset();
        fileName.clear();
    }
};

IndexCache& indexCache() {
    static IndexCache cache;
    return cache;
}

} // namespace

QString readValue(const QString& fileName, const QString& section, const QString& key) {
    if (fileName.isEmpty() || section.trimmed().isEmpty() || key.trimmed().isEmpty()) return QString();
    const Stamp stamp = stampOf(fileName);
    if (!stamp.exists) return QString();
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    IndexCache& cache = indexCache();
    QMutexLocker lock(&cache.mutex);
    if (!cache.index || cache.fileName != absolute || !(cache.stamp == stamp)) {
        QByteArray content;
        bool exists = false;
        cache.index.reset();
        if (!readFile(fileName, content, exists)) return QString();
        // Changed while it was read: use what was read, but do not keep it.
        if (!(stampOf(fileName) == stamp)) return Index(content).value(section, key);
        cache.index = std::make_unique<Index>(content);
        cache.fileName = absolute;
        cache.stamp = stamp;
    }
    return cache.index->value(section, key);
}

bool writeValue(const QString& fileName, const QString& section, const QString& key, const QString& value) {
    if (fileName.isEmpty()) return false;
    QByteArray content;
    bool exists = false;
    // A file that exists but cannot be read must not be replaced by one holding a single entry.
    if (!readFile(fileName, content, exists)) return false;
    if (!setValue(content, section, key, value)) return false;

    indexCache().drop();
    // Not through SafeFile, which lives above this library; the same steps: written beside the old
    // file and renamed over it, so a failure half-way leaves the old file.
    // write() only fills a buffer; a full disk shows when the buffer goes out, and commit() has
    // been seen to rename a short file over the old one regardless. So the buffer is flushed and
    // checked first.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) return false;
    // The rename itself lives in the folder: flushed too, so a power cut right after the write
    // finds the new file under the name, not the old one or none.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace IniFile
