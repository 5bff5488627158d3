#include "app/core/messageservice.h"

#include <QtGlobal>

namespace Msg {
namespace {

// Used only until the program's own service is set (the widget one at start-up, a scripted one
// in tests): there is no window to show a box in, so the text goes to the log output and the
// answer is the one closing the box gives.
class NoBoxes : public MessageService {
public:
    Answer box(Icon, const QString& title, const QString& text, Buttons buttons) override {
        qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
        switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoDefaultNo:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }
    void sysError(const QString& title, const QString& errorText) override {
        box(Icon::Critical, title, errorText, Buttons::Ok);
    }
};

MessageService* g_installed = nullptr;
MessageService* g_default = nullptr;
QString g_title = QStringLiteral("Quorvel");

} // namespace

MessageService& service() {
    if (g_installed) return *g_installed;
    if (g_default) return *g_default;
    static NoBoxes fallback;
    return fallback;
}

void setService(MessageService* s) {
    g_installed = s;
}
void setDefaultService(MessageService* s) {
    g_default = s;
}

QString appTitle() {
    return g_title;
}
void setAppTitle(const QString& title) {
    g_title = title;
}

Answer warning(const QString& text, Buttons buttons) {
    return service().box(Icon::Warning, g_title, text, buttons);
}
Answer information(const QString& text) {
    return service().box(Icon::Information, g_title, text, Buttons::Ok);
}
Answer question(const QString& text, Buttons buttons) {
    return service().box(Icon::Question, g_title, text, buttons);
}
Answer critical(const QString& text) {
    return service().box(Icon::Critical, g_title, text, Buttons::Ok);
}

} // namespace Msg
