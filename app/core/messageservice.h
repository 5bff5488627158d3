// The one way the program shows message boxes, asks questions and shows the error window.
// Windows and routines never call QMessageBox themselves; tests install a service that records
// each box and answers it without a window.
#pragma once

#include <QString>

namespace Msg {

enum class Icon { None, Information, Warning, Critical, Question };
// YesNo opens on Yes and OkCancel on OK; YesNoDefaultNo opens on No and OkCancelDefaultCancel on
// Cancel, so that Enter answers No or Cancel: every question before data is deleted, destroyed or
// replaced is asked so.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo, OkCancelDefaultCancel };
enum class Answer { Ok, Cancel, Yes, No };

class MessageService {
public:
    virtual ~MessageService() = default;
    // A modal box; returns the button the user chose (closing the box counts as Cancel or No).
    virtual Answer box(Icon icon, const QString& title, const QString& text, Buttons buttons) = 0;
    // The modal system-error window with the error text in its details.
    virtual void sysError(const QString& title, const QString& errorText) = 0;
};

// The service in use; the widget one unless a test has installed another.
MessageService& service();
// Installs a service (not owned); nullptr puts the widget service back.
void setService(MessageService* service);
// The widget service's factory, set by the part of the program that owns the widgets.
void setDefaultService(MessageService* service);

// The application title every box bears; "Quorvel" until start-up sets the catalogue's name.
QString appTitle();
void setAppTitle(const QString& title);

// Shorthands that put the application title on the box.
Answer warning(const QString& text, Buttons buttons = Buttons::Ok);
Answer information(const QString& text);
Answer question(const QString& text, Buttons buttons);
Answer critical(const QString& text);

} // namespace Msg
