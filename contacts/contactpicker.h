// The contact picker as one call, for the windows that name a contact (the order window).
#pragma once

#include "contacts/core/contactpick.h"

#include <optional>

class AppEvents;
class QString;
class QWidget;

// The contact picker over parent, shown modal and already searched with searchText when that is
// not empty; the contact picked, or nothing when it closed without a pick.
// events, when given, carries the class changes made in the picker to the other windows.
std::optional<ContactPick> pickContact(QWidget* parent, const QString& searchText, AppEvents* events = nullptr);
