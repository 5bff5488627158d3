#include "app/core/clsappstyle.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/toolslib.h"
#include "app/core/twips.h"

#include <algorithm>
#include <limits>

namespace {

const char* const kContext = "clsAppStyle.LoadData()";
const QString kSection = QStringLiteral("Style");

// Colours are &HBBGGRR; -1 stands for "none" (the theme's own colour).
constexpr qint32 kColourMin = -1;
constexpr qint32 kColourMax = 0xFFFFFF;
// An on/off look and the two ways rows are told apart: off at 0, on at any other value, so every
// Long is one (a file edited by hand may hold -1 for on).
constexpr qint32 kFlagMin = std::numeric_limits<qint32>::min();
constexpr qint32 kFlagMax = std::numeric_limits<qint32>::max();
// Navigator widths in twips: any width a window can give its pane, the largest a settings file may
// give a window (twips::kSettingsMax); the window leaves the list beside it its share.
constexpr qint32 kWidthMax = twips::kSettingsMax;

// clang-format off
#define QV_KEY(name, min, max) {#name, &clsAppStyle::name, min, max}
#define QV_COLOUR(name) QV_KEY(name, kColourMin, kColourMax)
#define QV_FLAG(name) QV_KEY(name, kFlagMin, kFlagMax)
const clsAppStyle::Key kKeys[] = {
    QV_COLOUR(StyleColor),
    QV_COLOUR(NeedBackColor),
    QV_COLOUR(OptionalBackColor),
    QV_KEY(TabAppearance, 0, 3),
    QV_FLAG(TabBoldCurr),
    QV_KEY(TabCaptionStyle, 0, 4),
    QV_KEY(TabPosition, 0, 6),
    QV_FLAG(TabShowFocusRect),
    QV_KEY(TabStyle, 0, 6),
    QV_FLAG(TdgAlternatingRowStyle),
    QV_FLAG(TdgEmptyRows),
    QV_COLOUR(TdgEvenBackColor),
    QV_KEY(TdgMarqueeStyle, 0, 7),
    QV_COLOUR(TdgOddBackColor),
    QV_COLOUR(TdgStyleColor),
    QV_FLAG(TdgStampDiffType),
    QV_COLOUR(TdgStampHasYesBackColor),
    QV_COLOUR(TdgStampHasNoBackColor),
    QV_COLOUR(TdgStampHasYesForeColor),
    QV_COLOUR(TdgStampHasNoForeColor),
    QV_FLAG(TdgHistoryDiffType),
    QV_COLOUR(TdgHistoryInBackColor),
    QV_COLOUR(TdgHistoryOutBackColor),
    QV_COLOUR(TdgHistoryDelBackColor),
    QV_COLOUR(TdgHistoryInForeColor),
    QV_COLOUR(TdgHistoryOutForeColor),
    QV_COLOUR(TdgHistoryDelForeColor),
    QV_KEY(StampNavWidth, 0, kWidthMax),
    QV_KEY(OrderNavWidth, 0, kWidthMax),
    QV_KEY(ContactNavWidth, 0, kWidthMax),
};
#undef QV_FLAG
#undef QV_COLOUR
#undef QV_KEY
// clang-format on
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == clsAppStyle::keyCount(), "one entry per Style key");

void writeKeys(clsAppStyle& style, int first, int last) {
    const SettingsSave save;
    const clsAppStyle::Key* keys = clsAppStyle::keys();
    for (int i = first; i < last; ++i)
        iniSet(style.ConfigFileName, kSection, QString::fromLatin1(keys[i].name),
               QString::number(clsAppStyle::written(keys[i], style.*keys[i].member)));
}

} // namespace

const clsAppStyle::Key* clsAppStyle::keys() {
    return kKeys;
}

qint32 clsAppStyle::written(const Key& key, qint32 value) {
    return std::clamp(value, key.min, key.max);
}

void clsAppStyle::LoadData() {
    // Each key on its own: a damaged line keeps that one look at its shipped default and the
    // rest still load, instead of leaving black colours and zero-width panes behind.
    for (int i = 0; i < keyCount(); ++i) {
        const QString key = QString::fromLatin1(kKeys[i].name);
        try {
            const QString text = iniGet(ConfigFileName, kSection, key);
            qint32 value = 0;
            if (SettingsText::toLong(text, value) && value >= kKeys[i].min && value <= kKeys[i].max) {
                this->*kKeys[i].member = value;
                continue;
            }
            const QString where = kSection + QLatin1Char('/') + key;
            const QString why = text.trimmed().isEmpty()
                                    ? where + QStringLiteral(" is missing or empty; the default is kept")
                                    : where + QStringLiteral(" is not a whole number in range: \"") + text +
                                          QStringLiteral("\"; the default is kept");
            modCommon::logError(kContext, AppError::typeMismatch(), why);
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
