/*
 * Keeps one opener in a function-local static; setOpener replaces it and open calls it only when
 * set.
 */
#include "app/ui/helppages.h"

#include <utility>

namespace helpPages {

namespace {

Opener& opener() {
    static Opener held;
    return held;
}

} // namespace

void setOpener(Opener o) {
    opener() = std::move(o);
}

void open(QWidget* owner, const QString& topic) {
    if (opener()) opener()(owner, topic);
}

} // namespace helpPages
