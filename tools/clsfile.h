// Settings-file access, the folder picker and folder creation.
#pragma once

#include "tools/telvontools.h"

// Each override forwards to IniFile, QFileDialog or QDir.
class clsFile : public _clsFile {
public:
    QString getINIData(QString& strFileName, QString& strSection, QString& strEntry) override;
    // Always returns an empty string; a failed write is reported only by a warning box.
    QString setINIData(QString& strFileName, QString& strSection, QString& strEntry, QString& strEntryValue) override;
    // Answers false when no QApplication exists or the dialog is cancelled.
    bool SelectPath(QString strTitle, QWidget* frm, QString& strPath) override;
    bool MakeDir(QString strPath) override;
};
