// The reader of Jet files (the 3.5, 4.x and 5.x formats all kept their data in them), over
// libmdb. The format decides only the password and, for Jet 3 files, the text charset.
#pragma once

#include "maintenance/core/oldfile/oldfile.h"

namespace oldfile {

struct JetOpenSettings {
    QString password;   // the format's setting; blank = the file must have none
    QString formatName; // for messages
};

std::unique_ptr<OldFile> openJetFile(const QString& path, const JetOpenSettings& settings);

} // namespace oldfile
