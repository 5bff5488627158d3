#include "maintenance/core/oldfile/oldfile.h"

#include "maintenance/core/oldfile/jetfile.h"

#include "app/db/datafilekeys.h"

namespace oldfile {

QString formatPassword(OldFormat format) {
    switch (format) {
    case OldFormat::V5:
        return db::currentFormatPassword();
    case OldFormat::V4:
        return db::legacy4xPassword();
    case OldFormat::V35:
        return db::legacy35Password();
    }
    return QString();
}

QVariant OldTable::field(const QString& name) const {
    const int col = fieldIndex(name);
    if (col < 0)
        throw OldFileError(OldFileError::NoField, QStringLiteral("表 %1 中没有字段 %2。").arg(this->name(), name));
    return field(col);
}

std::unique_ptr<OldFile> openOldFile(const QString& path, OldFormat format) {
    JetOpenSettings s;
    s.password = formatPassword(format);
    switch (format) {
    case OldFormat::V5:
        s.formatName = QStringLiteral("5.x");
        break;
    case OldFormat::V4:
        s.formatName = QStringLiteral("4.x");
        break;
    case OldFormat::V35:
        s.formatName = QStringLiteral("3.5");
        break;
    }
    return openJetFile(path, s);
}

} // namespace oldfile
