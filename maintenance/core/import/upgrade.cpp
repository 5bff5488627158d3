/*
 * Turns the version text the user gives into an OldVersion and back, and sends each version to its
 * importer. The 5.x and 4.x files go to importJetFile with a table layout, an old file format and
 * the label its messages use; 3.5 files go to importV35, which is given the current time.
 */
#include "maintenance/core/import/upgrade.h"

#include "maintenance/core/import/upgrade35.h"
#include "maintenance/core/import/upgradejet.h"

namespace upgrade {

std::optional<OldVersion> parseVersion(const QString& text) {
    // Surrounding blanks are dropped, so " 5.0 " reads as 5.0; only 4.x also ignores case.
    const QString t = text.trimmed();
    if (t == QLatin1String("5.5")) return OldVersion::V55;
    if (t == QLatin1String("5.2")) return OldVersion::V52;
    if (t == QLatin1String("5.1")) return OldVersion::V51;
    if (t == QLatin1String("5.0")) return OldVersion::V50;
    if (t.compare(QLatin1String("4.x"), Qt::CaseInsensitive) == 0) return OldVersion::V4x;
    if (t == QLatin1String("3.5")) return OldVersion::V35;
    return std::nullopt;
}

QString versionText(OldVersion v) {
    switch (v) {
    case OldVersion::V55:
        return QStringLiteral("5.5");
    case OldVersion::V52:
        return QStringLiteral("5.2");
    case OldVersion::V51:
        return QStringLiteral("5.1");
    case OldVersion::V50:
        return QStringLiteral("5.0");
    case OldVersion::V4x:
        return QStringLiteral("4.x");
    case OldVersion::V35:
        return QStringLiteral("3.5");
    }
    // Reached only when v holds a value outside the enum, such as one made by a cast.
    return QString();
}

// 5.2 and 5.5 files carry the current format's password, 5.0 and 5.1 files the 4.x one.
ImportOutcome runImport(OldVersion v, db::Connection& current, const QString& oldPath, const ImportListener& listener) {
    switch (v) {
    case OldVersion::V55:
        // 5.5 and 5.2 are imported the same way and differ only in the label.
        return importJetFile(current, oldPath, JetLayout::V5, oldfile::OldFormat::V5, QStringLiteral("5.5"), listener);
    case OldVersion::V52:
        return importJetFile(current, oldPath, JetLayout::V5, oldfile::OldFormat::V5, QStringLiteral("5.2"), listener);
    case OldVersion::V51:
    case OldVersion::V50:
        // 5.0 and 5.1 use the 5 layout but the 4 format, and share one label.
        return importJetFile(current, oldPath, JetLayout::V5, oldfile::OldFormat::V4, QStringLiteral("5.0/5.1"),
                             listener);
    case OldVersion::V4x:
        return importJetFile(current, oldPath, JetLayout::V4, oldfile::OldFormat::V4, QStringLiteral("4.x"), listener);
    case OldVersion::V35:
        // The import time is taken once here and stamped as the creation time of every rebuilt
        // order.
        return importV35(current, oldPath, QDateTime::currentDateTime(), listener);
    }
    // A value outside the enum fails without being cancelled and without opening either file.
    return {false, false, QStringLiteral("Unknown version.")};
}

} // namespace upgrade
