/*
 * BrowseHost passes questions on to its navigator and item panes and throws objectNotSet when a
 * pane is missing. confirmItemDelete shows a non-empty refusal as a warning and answers false.
 * Otherwise it answers true only when OK is chosen in the delete confirmation, where Cancel is the
 * default.
 */
#include "app/browse/browsehost.h"

#include "app/core/apperror.h"
#include "app/core/clslangchs.h"

QString BrowseHost::navClassCode() {
    NavigatorPane* nav = navPane();
    if (!nav) throw AppError::objectNotSet();
    return nav->classCode();
}

bool BrowseHost::navIsClassNode() {
    NavigatorPane* nav = navPane();
    if (!nav) throw AppError::objectNotSet();
    return nav->IsClassNode();
}

bool BrowseHost::itemHasRecord() {
    ItemPane* item = itemPane();
    if (!item) throw AppError::objectNotSet();
    return item->hasRecord();
}

bool confirmItemDelete(const QString& refusal) {
    if (!refusal.isEmpty()) {
        Msg::warning(refusal);
        return false;
    }
    return Msg::question(gLang().Q_ITEM_DELETE_CONFIRM, Msg::Buttons::OkCancelDefaultCancel) == Msg::Answer::Ok;
}
