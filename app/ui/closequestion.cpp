/*
 * Turns the message service's yes/no/cancel answer into whether the caller closes the window now.
 */
#include "app/ui/closequestion.h"

#include "app/core/messageservice.h"

bool askSaveBeforeClose(const QString& question, const std::function<bool()>& save,
                        const std::function<void()>& discard) {
    switch (Msg::question(question, Msg::Buttons::YesNoCancel)) {
    case Msg::Answer::Yes:
        return save();
    case Msg::Answer::No:
        if (discard) discard();
        return true;
    // Cancel, or any other answer, keeps the window open.
    default:
        return false;
    }
}
