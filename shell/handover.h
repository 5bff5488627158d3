// The hand-over between the start-up windows: splash, tip, login, main window. Each window only
// says that its step is done; which window comes next is decided once, in modMain, so no start-up
// window names the one after it.
#pragma once

#include <functional>

namespace HandOver {

enum class Step { AfterSplash, AfterTip, AfterLogin };

// Sets what follows a step (modMain::installHandOvers sets all three).
void set(Step step, std::function<void()> next);
// Runs what follows the step; nothing when none was set. Throws what the next step throws.
void run(Step step);

} // namespace HandOver
