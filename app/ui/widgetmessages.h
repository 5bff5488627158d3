// The program's message service: Qt message boxes with Chinese button captions, and the
// system-error window for sysError.
#pragma once

#include "app/core/messageservice.h"

class WidgetMessages : public Msg::MessageService {
public:
    Msg::Answer box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) override;
    void sysError(const QString& title, const QString& errorText) override;
};

// Makes the widget service the default one; called once at start-up after the QApplication.
void installWidgetMessages();
