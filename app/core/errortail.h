// The error tail every procedure that can fail ends in: build the error text, show it in the
// system-error window (reporting procedures) and write it to the log (nearly all).
//
//   static const char* ctx = "frmLogin.cmdOK_Click()";
//   try { ... }
//   catch (const std::exception& e) { modCommon::reportError(ctx, e); return false; }
#pragma once

#include <QString>
#include <exception>

namespace modCommon {

// "Define:" + explanation + TAB + "Sys:" + systemPart when the explanation has text after
// trimming spaces; else systemPart unchanged.
QString formatErrorText(const QString& explanation, const QString& systemPart);
// Shows the modal system-error window with the text, titled with the application title.
void showSysError(const QString& errorText);
// One information line in the daily log.
void logInfo(const QString& caller, const QString& message);

// The main text of the error window when the disk is full.
inline const QString kDiskFullText = QStringLiteral("磁盘空间不足");
// The notice the system-error window shows above its details for an error text: for a full
// disk, that the disk is full and what to do (the log it would ask for cannot be written either);
// else the catalogue's ERR_REPORT.
QString sysErrorNotice(const QString& errorText);
// True when the failure is a full disk, as the engine ("database or disk is full") or the system
// ("No space left on device") reports it.
bool isDiskFull(const std::exception& e);

// The error text of a caught failure: AppError gives its number and description; any other
// exception is number 0 with its what() text. A full disk is said in the explanation, the part
// the error window shows first, ahead of any explanation of the caller's.
QString errorText(const std::exception& e, const QString& explanation = QString());
// Reporting tail: error window, then error line. A refusal in the program's own words (an AppError
// of Voice::Own that is no failure kind) is shown as those words in a warning box instead.
void reportError(const QString& context, const std::exception& e, const QString& explanation = QString());
// Silent tail: error line only.
void logError(const QString& context, const std::exception& e, const QString& explanation = QString());
// Window only, no log line (the few procedures that say so).
void showErrorOnly(const std::exception& e, const QString& explanation = QString());

} // namespace modCommon
