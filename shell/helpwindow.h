// The help window over the HTML pages shipped in help/html.
#pragma once

#include <QString>

class QWidget;

namespace HelpWindow {
// Shows the page (one help window for the run, brought to the front when open); a missing page
// is said in a warning box.
void showPage(const QString& file, QWidget* owner);
} // namespace HelpWindow
