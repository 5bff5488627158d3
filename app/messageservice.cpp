/*
 * Routes the program's message boxes through a replaceable MessageService. An installed service
 * wins over a default one, and when neither is set a built-in service of plain Qt message boxes is
 * used. The warning, information, question and critical helpers all title their boxes with the
 * application title, which setAppTitle can change.
 */
#include "messageservice.h"

#include <QApplication>
#include <QMessageBox>

namespace Msg {
namespace {

// Used only until the program's own service is set; shows plain Qt boxes.
class QtBoxes : public MessageService {
public:
    Answer box(Icon icon, const QString& title, const QString& text, Buttons buttons) override {
        // Parented to the active window, which is null when the program has none.
        QMessageBox mb(QApplication::activeWindow());
        mb.setWindowTitle(title);
        mb.setText(text);
        switch (icon) {
        case Icon::Information: mb.setIcon(QMessageBox::Information); break;
        case Icon::Warning: mb.setIcon(QMessageBox::Warning); break;
        case Icon::Critical: mb.setIcon(QMessageBox::Critical); break;
        case Icon::Question: mb.setIcon(QMessageBox::Question); break;
        case Icon::None: break;
        }
        switch (buttons) {
        case Buttons::Ok: mb.setStandardButtons(QMessageBox::Ok); break;
        case Buttons::OkCancel: mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Buttons::YesNo: mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoCancel:
            mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        // The Qt button pressed is mapped back to an Answer.
        switch (mb.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        // Any other result, such as a box closed without a button, answers No for a Yes/No box,
        // which has no Cancel, and Cancel otherwise.
        default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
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
    // The pointers are checked on every call, so setting or clearing a service takes effect at
    // once; this code never deletes them.
    if (g_installed) return *g_installed;
    if (g_default) return *g_default;
    // A function-local static, so it is built only when first needed.
    static QtBoxes fallback;
    return fallback;
}

void setService(MessageService* s) { g_installed = s; }
void setDefaultService(MessageService* s) { g_default = s; }

QString appTitle() { return g_title; }
void setAppTitle(const QString& title) { g_title = title; }

Answer warning(const QString& text, Buttons buttons) {
    return service().box(Icon::Warning, g_title, text, buttons);
}
Answer information(const QString& text) {
    return service().box(Icon::Information, g_title, text, Buttons::Ok);
}
Answer question(const QString& text, Buttons buttons) {
    return service().box(Icon::Question, g_title, text, buttons);
}
Answer critical(const QString& text) { return service().box(Icon::Critical, g_title, text, Buttons::Ok); }

} // namespace Msg
