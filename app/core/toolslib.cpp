#include "app/core/toolslib.h"

#include "app/core/messageservice.h"

#include <QCoreApplication>
#include <QLibrary>
#include <memory>

namespace {

QLibrary* g_lib = nullptr;
TelvonCreateObjectFn g_create = nullptr;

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
    bool SelectPath(QString, QWidget*, QString& path) override {
        path.clear();
        return false;
    }
    bool MakeDir(QString) override { return false; }
};

// Every box of the library goes through the program's message service.
void routeBox(int icon, const QString& title, const QString& text) {
    Msg::Icon i = icon == TelvonBoxCritical      ? Msg::Icon::Critical
                  : icon == TelvonBoxInformation ? Msg::Icon::Information
                                                 : Msg::Icon::Warning;
    Msg::service().box(i, title.isEmpty() ? Msg::appTitle() : title, text, Msg::Buttons::Ok);
}

} // namespace

namespace ToolsLib {

bool load(const QString& folder, QString* error) {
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
    if (!g_create && !load()) return nullptr;
    return g_create(clsid);
}

} // namespace ToolsLib

_clsLog* gLog() {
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
    QString f = file, s = section, k = key;
    return gFile()->getINIData(f, s, k);
}

void iniSet(const QString& file, const QString& section, const QString& key, const QString& value) {
    QString f = file, s = section, k = key, v = value;
    gFile()->setINIData(f, s, k, v);
}
