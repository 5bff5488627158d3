// The help pages the windows open with F1 or their 帮助: the shell's help window puts its opener
// here, so a window below the shell opens a page without knowing the help window.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace helpPages {

// Opens topic (a page beside the help contents), or the help contents when topic is empty.
using Opener = std::function<void(QWidget* owner, const QString& topic)>;
void setOpener(Opener opener);
// Opens the page through the opener; without one it does nothing.
void open(QWidget* owner, const QString& topic = QString());

} // namespace helpPages
