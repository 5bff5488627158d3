/*
 * Switches the class, item and picture tools of a host's action bar on and off from status words.
 * Each routine fetches the bar through requireBar, pairs its tool keys with on/off states and sets
 * them one at a time through enable. A missing bar or key stops the routine with an AppError,
 * which its catch hands to modCommon::reportError under the routine's name. setToolStatus derives
 * the class and item words from the navigator's class code and the list's record, then runs the
 * class routine before the item routine.
 */
#include "app/ui/toolstates.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/ui/actionbar.h"

#include <initializer_list>

namespace modStamp {

namespace {

// A missing host and a host without a bar give the same objectNotSet error.
ActionBar* requireBar(ToolHost* host) {
    if (!host) throw AppError::objectNotSet();
    ActionBar* bar = host->abMain();
    if (!bar) throw AppError::objectNotSet();
    return bar;
}

// A host that lacks a key of the routine's table fails at that key, as a missing tool did.
void enable(ActionBar* bar, const QString& key, bool enabled) {
    if (!bar->hasTool(key)) throw AppError(35601, QStringLiteral("Element not found: ") + key);
    bar->setToolEnabled(key, enabled);
}

// Keys and states pair by position: the first key takes the first state, and so on. There must be
// at least as many states as keys.
void enableAll(ActionBar* bar, std::initializer_list<QString> keys, std::initializer_list<bool> states) {
    auto state = states.begin();
    for (const QString& key : keys)
        enable(bar, key, *state++);
}

} // namespace

void setClassToolStatus(ToolHost* host, const QString& status) {
    // Built once, on the first call, and used as the routine's name in any error report.
    static const QString ctx = QStringLiteral("modStamp.setClassToolStatus()");
    try {
        ActionBar* bar = requireBar(host);
        const std::initializer_list<QString> keys{QStringLiteral("miClassNew"), QStringLiteral("miClassModify"),
                                                  QStringLiteral("miClassDelete"), QStringLiteral("miClassMove")};
        if (status == QLatin1String("Disabled"))
            enableAll(bar, keys, {false, false, false, false});
        else if (status == QLatin1String("New"))
            enableAll(bar, keys, {true, false, false, false});
        else if (status == QLatin1String("Level1"))
            enableAll(bar, keys, {true, true, true, true});
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void setItemToolStatus(ToolHost* host, const QString& status) {
    static const QString ctx = QStringLiteral("modStamp.setItemToolStatus()");
    try {
        ActionBar* bar = requireBar(host);
        const std::initializer_list<QString> keys{QStringLiteral("miItemNew"), QStringLiteral("miItemNewCopy"),
                                                  QStringLiteral("miItemModify"), QStringLiteral("miItemDelete"),
                                                  QStringLiteral("miItemSelect")};
        if (status == QLatin1String("Disabled")) {
            enableAll(bar, keys, {false, false, false, false, false});
        } else if (status == QLatin1String("UnEdit")) {
            // miItemNew is switched first and on its own, so it keeps its new state if a later key
            // turns out to be missing.
            enable(bar, QStringLiteral("miItemNew"), host->navIsClassNode());
            // Asked once, so the four record tools always agree with each other.
            const bool has = host->itemHasRecord();
            enableAll(bar,
                      {QStringLiteral("miItemNewCopy"), QStringLiteral("miItemModify"), QStringLiteral("miItemDelete"),
                       QStringLiteral("miItemSelect")},
                      {has, has, has, has});
        }
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void setPicToolStatus(ToolHost* host, const QString& status) {
    static const QString ctx = QStringLiteral("modStamp.setPicToolStatus()");
    try {
        ActionBar* bar = requireBar(host);
        const std::initializer_list<QString> keys{QStringLiteral("miPicImport"), QStringLiteral("miPicDelete"),
                                                  QStringLiteral("miPicView")};
        if (status == QLatin1String("edit_has"))
            enableAll(bar, keys, {true, true, true});
        else if (status == QLatin1String("edit_no"))
            enableAll(bar, keys, {true, false, false});
        else if (status == QLatin1String("unedit_has"))
            enableAll(bar, keys, {false, false, true});
        else if (status == QLatin1String("unedit_no"))
            enableAll(bar, keys, {false, false, false});
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void setToolStatus(ToolHost* host) {
    // Only this null check and the host calls made here throw to the caller; the two routines
    // below catch their own failures.
    if (!host) throw AppError::objectNotSet();
    const QString classCode = host->navClassCode();
    QString classStatus, itemStatus;
    // Example: code "" with a current record gives "Disabled" and "UnEdit"; "0" gives "New" and
    // "Disabled"; any other code, such as "12", gives "Level1" and "UnEdit".
    if (classCode.isEmpty()) {
        classStatus = QStringLiteral("Disabled");
        itemStatus = host->itemHasRecord() ? QStringLiteral("UnEdit") : QStringLiteral("Disabled");
    } else if (classCode == QLatin1String("0")) {
        classStatus = QStringLiteral("New");
        itemStatus = QStringLiteral("Disabled");
    } else {
        classStatus = QStringLiteral("Level1");
        itemStatus = QStringLiteral("UnEdit");
    }
    setClassToolStatus(host, classStatus);
    setItemToolStatus(host, itemStatus);
}

} // namespace modStamp
