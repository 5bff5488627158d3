// The question a window with unsaved typing asks before it closes: 是 saves, 否 lets the typing go,
// 取消 keeps the window open.
#pragma once

#include <QString>

#include <functional>

// Asks question (是/否/取消) through the message service. 是 runs save, which answers whether
// the caller closes the window now (a window that closes itself after a successful save answers
// false); 否 runs discard and closes; 取消 keeps the window. True when the caller closes it now.
bool askSaveBeforeClose(const QString& question, const std::function<bool()>& save,
                        const std::function<void()>& discard = {});
