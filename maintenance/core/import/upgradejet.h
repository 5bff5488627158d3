// The importer of the Jet data files of versions 5.x and 4.x (one routine, two layouts).
#pragma once

#include "maintenance/core/import/importsink.h"
#include "maintenance/core/import/upgrade.h"
#include "maintenance/core/oldfile/oldfile.h"

namespace upgrade {

enum class JetLayout {
    V5, // 5.0 to 5.5
    V4, // 4.x
};

// The tables and columns the importer reads of a layout; a file lacking one is not imported.
QList<TableLayout> jetLayout(JetLayout layout);

// Opens the older file with the format's password, checks it holds the layout, then runs the
// data reset and the import in one transaction on current.
ImportOutcome importJetFile(db::Connection& current, const QString& oldPath, JetLayout layout,
                            oldfile::OldFormat format, const QString& versionText,
                            const ImportListener& listener = ImportListener());

} // namespace upgrade
