// Public interface of the TelvonTools library.
//
// The library offers three classes, each behind one abstract interface whose members stand in
// the fixed order below. Objects are created by class identifier through the one exported
// creation function; the program resolves that function at run time (see app/toolslib.h).
#pragma once

#include <QString>

class QWidget;

#if defined(TELVONTOOLS_BUILD)
#define TELVON_EXPORT __attribute__((visibility("default")))
#else
#define TELVON_EXPORT
#endif

// Daily log writer.
class _clsLog {
public:
    virtual ~_clsLog() = default;
    virtual bool Enabled() const = 0;
    virtual void setEnabled(bool value) = 0;
    virtual QString Path() const = 0;
    virtual void setPath(const QString& value) = 0;
    virtual bool Info(QString strCaller, QString strMsg) = 0;
    virtual bool Error(QString strCaller, QString strMsg) = 0;
    virtual bool Warning(QString strCaller, QString strMsg) = 0;
};

// Settings-file access, folder picker and folder creation.
class _clsFile {
public:
    virtual ~_clsFile() = default;
    virtual QString getINIData(QString& strFileName, QString& strSection, QString& strEntry) = 0;
    virtual QString setINIData(QString& strFileName, QString& strSection, QString& strEntry,
                               QString& strEntryValue) = 0;
    virtual bool SelectPath(QString strTitle, QWidget* frm, QString& strPath) = 0;
    virtual bool MakeDir(QString strPath) = 0;
};

// The three message boxes.
class _clsSystem {
public:
    virtual ~_clsSystem() = default;
    virtual void MsgAppErr(QString strMsg) = 0;
    virtual void MsgSysErr(QString strMsg) = 0;
    virtual void MsgInfo(QString strMsg) = 0;
};

// Class identifiers, as text.
#define TELVON_CLSID_CLSLOG "{26570B0B-FD33-43CE-AFE2-1045A4C681D1}"
#define TELVON_CLSID_CLSFILE "{741EA2EA-34F8-496A-9D08-D2D656A14472}"
#define TELVON_CLSID_CLSSYSTEM "{DB359348-7152-4E24-B382-EFA331A2E0C5}"
// Interface identifiers, as text.
#define TELVON_IID_CLSLOG "{4C6DFC73-73A5-44DC-8A98-B239F9938964}"
#define TELVON_IID_CLSFILE "{19BAA677-EAE0-40F9-8E58-E4731E2B1695}"
#define TELVON_IID_CLSSYSTEM "{4D440752-75D2-4984-B2A0-CAFAC40BD885}"

// Icons of the library's message boxes.
enum TelvonBoxIcon { TelvonBoxWarning = 0, TelvonBoxCritical = 1, TelvonBoxInformation = 2 };

// Receives every message box the library would show. When none is set, the library shows a
// QMessageBox itself. The program points this at its own message service.
typedef void (*TelvonBoxHandler)(int icon, const QString& title, const QString& text);

extern "C" {
// Creates a new object of the class named by its identifier (case-insensitive, braces optional)
// and returns it as a pointer to its interface (_clsLog*, _clsFile* or _clsSystem*), owned by the
// caller; nullptr for an unknown identifier.
TELVON_EXPORT void* TelvonCreateObject(const char* clsid);
TELVON_EXPORT void TelvonSetBoxHandler(TelvonBoxHandler handler);
}

// Names of the exported functions, for run-time resolution.
#define TELVON_CREATE_FN "TelvonCreateObject"
#define TELVON_SET_BOX_HANDLER_FN "TelvonSetBoxHandler"
typedef void* (*TelvonCreateObjectFn)(const char*);
typedef void (*TelvonSetBoxHandlerFn)(TelvonBoxHandler);
