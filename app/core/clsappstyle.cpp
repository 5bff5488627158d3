#include "app/core/clsappstyle.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/toolslib.h"

namespace {

const char* const kContext = "clsAppStyle.LoadData()";
const QString kSection = QStringLiteral("Style");

// clang-format off
#define QV_KEY(name) {#name, &clsAppStyle::name}
// clang-format on
const clsAppStyle::Key kKeys[] = {
    QV_KEY(StyleColor),
    QV_KEY(NeedBackColor),
    QV_KEY(OptionalBackColor),
    QV_KEY(TabAppearance),
    QV_KEY(TabBoldCurr),
    QV_KEY(TabCaptionStyle),
    QV_KEY(TabPosition),
    QV_KEY(TabShowFocusRect),
    QV_KEY(TabStyle),
    QV_KEY(TdgAlternatingRowStyle),
    QV_KEY(TdgEmptyRows),
    QV_KEY(TdgEvenBackColor),
    QV_KEY(TdgMarqueeStyle),
    QV_KEY(TdgOddBackColor),
    QV_KEY(TdgStyleColor),
    QV_KEY(TdgStampDiffType),
    QV_KEY(TdgStampHasYesBackColor),
    QV_KEY(TdgStampHasNoBackColor),
    QV_KEY(TdgStampHasYesForeColor),
    QV_KEY(TdgStampHasNoForeColor),
    QV_KEY(TdgHistoryDiffType),
    QV_KEY(TdgHistoryInBackColor),
    QV_KEY(TdgHistoryOutBackColor),
    QV_KEY(TdgHistoryDelBackColor),
    QV_KEY(TdgHistoryInForeColor),
    QV_KEY(TdgHistoryOutForeColor),
    QV_KEY(TdgHistoryDelForeColor),
    QV_KEY(StampNavWidth),
    QV_KEY(OrderNavWidth),
    QV_KEY(ContactNavWidth),
};
#undef QV_KEY
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == clsAppStyle::keyCount(), "one entry per Style key");

void writeKeys(clsAppStyle& style, int first, int last) {
    const clsAppStyle::Key* keys = clsAppStyle::keys();
    for (int i = first; i < last; ++i)
        iniSet(style.ConfigFileName, kSection, QString::fromLatin1(keys[i].name),
               QString::number(style.*keys[i].member));
}

} // namespace

const clsAppStyle::Key* clsAppStyle::keys() {
    return kKeys;
}

void clsAppStyle::LoadData() {
    // Each key on its own: a damaged line keeps that one look at its shipped default and the
    // rest still load, instead of leaving black colours and zero-width panes behind.
    for (int i = 0; i < keyCount(); ++i) {
        const QString key = QString::fromLatin1(kKeys[i].name);
        try {
            const QString text = iniGet(ConfigFileName, kSection, key);
            if (SettingsText::toLong(text, this->*kKeys[i].member)) continue;
            const QString where = kSection + QLatin1Char('/') + key;
            const QString why = text.trimmed().isEmpty()
                                    ? where + QStringLiteral(" is missing or empty; the default is kept")
                                    : where + QStringLiteral(" is not a whole number in range: \"") + text +
                                          QStringLiteral("\"; the default is kept");
            modCommon::logError(kContext, AppError(13, QStringLiteral("Type mismatch")), why);
        } catch (const std::exception& e) {
            modCommon::logError(kContext, e);
        }
    }
}

void clsAppStyle::SaveData() {
    writeKeys(*this, 0, kLookKeyCount);
}

void clsAppStyle::SaveDetails() {
    writeKeys(*this, kLookKeyCount, keyCount());
}

clsAppStyle& gAppStyle() {
    static clsAppStyle instance;
    return instance;
}

namespace modCommon {

int marqueeStyleToIndex(int style) {
    return style == 7 ? 6 : style;
}

int indexToMarqueeStyle(int index) {
    return index == 6 ? 7 : index;
}

} // namespace modCommon
