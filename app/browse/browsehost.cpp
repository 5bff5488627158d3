#include "app/browse/browsehost.h"

#include "app/core/apperror.h"
#include "app/core/clslangchs.h"

namespace {

AppError noObject() {
    return AppError(91, QStringLiteral("Object variable or With block variable not set"));
}

} // namespace

QString BrowseHost::navClassCode() {
    NavigatorPane* nav = navPane();
    if (!nav) throw noObject();
    return nav->classCode();
}

bool BrowseHost::navIsClassNode() {
    NavigatorPane* nav = navPane();
    if (!nav) throw noObject();
    return nav->IsClassNode();
}

bool BrowseHost::itemHasRecord() {
    ItemPane* item = itemPane();
    if (!item) throw noObject();
    return item->hasRecord();
}

bool confirmItemDelete(const QString& refusal) {
    if (!refusal.isEmpty()) {
        Msg::warning(refusal);
        return false;
    }
    return Msg::question(gLang().Q_ITEM_DELETE_CONFIRM, Msg::Buttons::OkCancel) == Msg::Answer::Ok;
}
