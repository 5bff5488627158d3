/*
 * Loads the tools shared library once, resolves its object-creation and box-handler functions, and
 * hands out the log and settings-file objects it makes, with do-nothing objects in their place
 * when it cannot be loaded. Every box the library raises comes to routeBox. While a SettingsSave
 * is open, routeBox only sets g_boxHeldBack. iniSet reads that flag to record the refused file and
 * skip later writes. The outermost SettingsSave destructor then shows one warning. g_saveDepth,
 * g_boxHeldBack and g_refusedFile are the state these pieces share.
 */
#include "app/core/toolslib.h"

#include "app/core/messageservice.h"

#include <QCoreApplication>
#include <QLibrary>
#include <memory>
#include <utility>

namespace {

// Set only after a successful load and never unloaded or deleted, so the library stays mapped
// while created objects are in use.
QLibrary* g_lib = nullptr;
// Non-null exactly when load succeeded; load and create test it to skip loading again.
TelvonCreateObjectFn g_create = nullptr;

// Answers false or empty to every call; gLog returns it when the library cannot create a log
// object.
class NullLog : public _clsLog {
public:
    bool Enabled() const override { return false; }
    void setEnabled(bool) override {}
    QString Path() const override { return QString(); }
    void setPath(const QString&) override {}
    bool Info(QString, QString) override { return false; }
    bool Error(QString, QString) override { return false; }
    bool Warning(QString, QString) override { return false; }
};

class NullFile : public _clsFile {
public:
    QString getINIData(QString&, QString&, QString&) override { return QString(); }
    QString setINIData(QString&, QString&, QString&, QString&) override { return QString(); }
    // Clears path so a caller reading it after a failed selection sees an empty path.
    bool SelectPath(QString, QWidget*, QString& path) override {
        path.clear();
        return false;
    }
    bool MakeDir(QString) override { return false; }
};

// The settings saves under way (SettingsSave) and what the library refused inside them.
int g_saveDepth = 0;
bool g_boxHeldBack = false;
QString g_refusedFile;

// Every box of the library goes through the program's message service.
void routeBox(int icon, const QString& title, const QString& text) {
    if (g_saveDepth > 0) {
        g_boxHeldBack = true;
        return;
    }
    // Any icon value other than critical or information is shown as a warning.
    Msg::Icon i = icon == TelvonBoxCritical      ? Msg::Icon::Critical
                  : icon == TelvonBoxInformation ? Msg::Icon::Information
                                                 : Msg::Icon::Warning;
    Msg::service().box(i, title.isEmpty() ? Msg::appTitle() : title, text, Msg::Buttons::Ok);
}

} // namespace

namespace ToolsLib {

bool load(const QString& folder, QString* error) {
    // A later call returns true without looking at folder again.
    if (g_create) return true;
    QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    auto* lib = new QLibrary(dir + QStringLiteral("/libTelvonTools.so"));
    if (!lib->load()) {
        if (error) *error = lib->errorString();
        delete lib;
        return false;
    }
    auto create = reinterpret_cast<TelvonCreateObjectFn>(lib->resolve(TELVON_CREATE_FN));
    auto setBox = reinterpret_cast<TelvonSetBoxHandlerFn>(lib->resolve(TELVON_SET_BOX_HANDLER_FN));
    // A library missing either function is unloaded and rejected, so g_create is never set without
    // the box handler being installed.
    if (!create || !setBox) {
        if (error) *error = QStringLiteral("libTelvonTools.so lacks its creation function");
        lib->unload();
        delete lib;
        return false;
    }
    g_lib = lib;
    g_create = create;
    setBox(&routeBox);
    return true;
}

void* create(const char* clsid) {
    // The first create loads from the program folder; a failure returns nullptr and its error text
    // is dropped.
    if (!g_create && !load()) return nullptr;
    return g_create(clsid);
}

} // namespace ToolsLib

_clsLog* gLog() {
    // A failed creation is not cached: obj stays empty, so each later call tries to load the
    // library again.
    static std::unique_ptr<_clsLog> obj;
    if (!obj) {
        auto* p = static_cast<_clsLog*>(ToolsLib::create(TELVON_CLSID_CLSLOG));
        if (!p) {
            static NullLog none;
            return &none;
        }
        obj.reset(p);
    }
    return obj.get();
}

_clsFile* gFile() {
    static std::unique_ptr<_clsFile> obj;
    if (!obj) {
        auto* p = static_cast<_clsFile*>(ToolsLib::create(TELVON_CLSID_CLSFILE));
        if (!p) {
            static NullFile none;
            return &none;
        }
        obj.reset(p);
    }
    return obj.get();
}

QString iniGet(const QString& file, const QString& section, const QString& key) {
    // Copies because the library's methods take non-const references.
    QString f = file, s = section, k = key;
    return gFile()->getINIData(f, s, k);
}

void iniSet(const QString& file, const QString& section, const QString& key, const QString& value) {
    // Once a write inside the current save was refused, the rest of that save writes nothing.
    if (g_saveDepth > 0 && !g_refusedFile.isEmpty()) return;
    QString f = file, s = section, k = key, v = value;
    // Cleared first so only a box raised by this very write marks it refused.
    g_boxHeldBack = false;
    gFile()->setINIData(f, s, k, v);
    // The library answers nothing either way: its box is the only sign of a refused write.
    if (g_saveDepth > 0 && g_boxHeldBack) g_refusedFile = file;
}

SettingsSave::SettingsSave() {
    // Only the outermost save starts with no refused file; nested ones keep what the outer has
    // seen.
    if (g_saveDepth++ == 0) g_refusedFile.clear();
}

SettingsSave::~SettingsSave() {
    // Inner saves, and saves with nothing refused, return; the refused file is taken out before
    // the warning, so a save started from within it begins clean.
    if (--g_saveDepth > 0 || g_refusedFile.isEmpty()) return;
    const QString file = std::exchange(g_refusedFile, QString());
    try {
        Msg::warning(refusedText(file));
    } catch (...) {
        // A destructor must not throw; the settings stay as the file holds them.
    }
}

QString SettingsSave::refusedText(const QString& file) {
    return QStringLiteral("设置未能保存：磁盘空间不足，或设置文件不能写入。\r\n\r\n") + file +
           QStringLiteral("\r\n\r\n请腾出磁盘空间，或检查该文件是否可写，然后再保存设置。");
}
