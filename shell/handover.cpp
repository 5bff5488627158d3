#include "shell/handover.h"

namespace HandOver {
namespace {

std::function<void()>& slot(Step step) {
    static std::function<void()> steps[3];
    return steps[static_cast<int>(step)];
}

} // namespace

void set(Step step, std::function<void()> next) {
    slot(step) = std::move(next);
}

void run(Step step) {
    // A copy, so a step that sets the hand-overs again does not pull the running one away.
    const std::function<void()> next = slot(step);
    if (next) next();
}

} // namespace HandOver
