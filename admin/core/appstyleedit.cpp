/*
 * Keeps the appearance editor's tables and steps as free functions over a clsAppStyle. settings()
 * is the one table the other functions walk through member pointers; the templates and pick lists
 * feed the window's controls. prepareForEditing first brings stored looks into the controls'
 * ranges, setColor and applyTemplate change the edited copy, and save copies its differences into
 * the looks in use. fileHoldsLooks and g_looksUnsaved track whether those looks reached the
 * settings file.
 */
#include "admin/core/appstyleedit.h"

#include "app/core/toolslib.h"

#include <algorithm>

namespace AppStyleEdit {

namespace {

// This is the colour the style colour's cascade gives the odd rows, and also the mask that keeps a
// colour's low three bytes.
constexpr qint32 kWhite = 0xFFFFFF;

} // namespace

const QList<StyleTemplate>& templates() {
    // Built once, on the first call; a template's index is its position here, and applyTemplate
    // skips index 0.
    static const QList<StyleTemplate> list = {
        {QStringLiteral("无"), -1},
        {QStringLiteral("蓝色魅力"), 0xFFE1C4},
        {QStringLiteral("紫罗兰"), 0xFFC8E3},
        {QStringLiteral("绿草葱葱"), 0xACFFD6},
        {QStringLiteral("灰色地带"), 0xCACACA},
        {QStringLiteral("粉红心情"), 0xA4A4FF},
        {QStringLiteral("淡黄"), 0xBBFFFF},
        {QStringLiteral("青涩岁月"), 0xFFFFAC},
        {QStringLiteral("咖啡情怀"), 0xAFAFD8},
        {QStringLiteral("白雪皑皑"), 0xFFFFFF},
    };
    return list;
}

QStringList tabAppearanceItems() {
    return {QStringLiteral("Flat"), QStringLiteral("3D"), QStringLiteral("3D light"), QStringLiteral("XP Themes")};
}

QStringList tabCaptionStyleItems() {
    // The trailing blanks and the spelling are the items as users have always seen them.
    return {QStringLiteral("Flat text"), QStringLiteral("Raised text "), QStringLiteral("Inset text "),
            QStringLiteral("Rased light text "), QStringLiteral("Inset light text")};
}

QStringList tabPositionItems() {
    return {QStringLiteral("Top"),     QStringLiteral("Bottom"),   QStringLiteral("Left"),     QStringLiteral("Right"),
            QStringLiteral("RightIn"), QStringLiteral("LeftHorz"), QStringLiteral("RightHorz")};
}

QStringList tabStyleItems() {
    return {QStringLiteral("Standard"), QStringLiteral("Rounded"),   QStringLiteral("Chamfered"),
            QStringLiteral("Straight"), QStringLiteral("CutCorner"), QStringLiteral("Buttons"),
            QStringLiteral("Toolbar")};
}

QStringList marqueeItems() {
    return {QStringLiteral("Dotted Cell Border"),
            QStringLiteral("Solid Cell Border"),
            QStringLiteral("Highlight Cell"),
            QStringLiteral("Highlight Row"),
            QStringLiteral("Highlight Row, Raise Cell"),
            QStringLiteral("No Marquee"),
            QStringLiteral("Dotted Row Border")};
}

const QList<Setting>& settings() {
    // clang-format off
#define QV_SET(name, kind, max) Setting{#name, &clsAppStyle::name, Kind::kind, max}
    // Each entry binds a name to a member pointer. prepareForEditing reads max only for List and
    // Marquee entries, where it is the highest index allowed, e.g. 6 for the seven tab positions.
    static const QList<Setting> list = {
        QV_SET(StyleColor, Colour, 0),
        QV_SET(NeedBackColor, Colour, 0),
        QV_SET(OptionalBackColor, Colour, 0),
        QV_SET(TabAppearance, List, 3),
        QV_SET(TabBoldCurr, Flag, 1),
        QV_SET(TabCaptionStyle, List, 4),
        QV_SET(TabPosition, List, 6),
        QV_SET(TabShowFocusRect, Flag, 1),
        QV_SET(TabStyle, List, 6),
        QV_SET(TdgAlternatingRowStyle, Flag, 1),
        QV_SET(TdgEmptyRows, Flag, 1),
        QV_SET(TdgEvenBackColor, Colour, 0),
        QV_SET(TdgMarqueeStyle, Marquee, 7),
        QV_SET(TdgOddBackColor, Colour, 0),
        QV_SET(TdgStampDiffType, DiffType, 1),
        QV_SET(TdgStampHasYesBackColor, Colour, 0),
        QV_SET(TdgStampHasNoBackColor, Colour, 0),
        QV_SET(TdgStampHasYesForeColor, Colour, 0),
        QV_SET(TdgStampHasNoForeColor, Colour, 0),
        QV_SET(TdgHistoryDiffType, DiffType, 1),
        QV_SET(TdgHistoryInBackColor, Colour, 0),
        QV_SET(TdgHistoryOutBackColor, Colour, 0),
        QV_SET(TdgHistoryInForeColor, Colour, 0),
        QV_SET(TdgHistoryOutForeColor, Colour, 0),
    };
#undef QV_SET
    // clang-format on
    return list;
}

QStringList prepareForEditing(clsAppStyle& looks) {
    QStringList clamped;
    // A note reads, for example, "TabPosition: 9 → 6" when a stored 9 is clamped to the last of
    // the seven positions.
    auto note = [&](const Setting& s, qint32 from, qint32 to) {
        clamped << QStringLiteral("%1: %2 → %3").arg(QString::fromLatin1(s.name)).arg(from).arg(to);
    };
    for (const Setting& s : settings()) {
        qint32& value = looks.*s.member;
        const qint32 stored = value;
        switch (s.kind) {
        case Kind::List:
        case Kind::Marquee:
            value = std::clamp(value, 0, s.max);
            // The note comes before the marquee mapping, so a style 6 shown as style 7 gives no
            // warning line.
            if (value != stored) note(s, stored, value);
            // Style 6 belongs to the editable grids and has no item; its item stands for 7.
            if (s.kind == Kind::Marquee) value = modCommon::indexToMarqueeStyle(modCommon::marqueeStyleToIndex(value));
            break;
        // A flag is on at any value but 0, as the looks read it; the tick box shows it so.
        case Kind::Flag:
        case Kind::DiffType:
            // Gives no note: a stored 5 becomes 1 without a warning line.
            value = value != 0 ? 1 : 0;
            break;
        case Kind::Colour:
            // -1 is the theme's own colour, which a swatch shows as such.
            if (value < -1 || value > kWhite) {
                // For example, -5 becomes 0xFFFFFB and 0x1000001 becomes 1; -1 lies inside the
                // tested range and stays.
                value &= kWhite;
                note(s, stored, value);
            }
            break;
        }
    }
    return clamped;
}

bool setColor(clsAppStyle& looks, const QString& swatch, qint32 colour) {
    // This is handled before the table walk, which would otherwise match ceStyleColor and set
    // StyleColor alone.
    if (swatch == QLatin1String("ceStyleColor")) {
        looks.StyleColor = colour;
        looks.NeedBackColor = colour;
        // Odd rows, stamp-no rows and history-out rows go white while their counterparts take the
        // colour.
        looks.TdgOddBackColor = kWhite;
        looks.TdgEvenBackColor = colour;
        looks.TdgStampHasYesBackColor = colour;
        looks.TdgStampHasNoBackColor = kWhite;
        looks.TdgHistoryInBackColor = colour;
        looks.TdgHistoryOutBackColor = kWhite;
        return true;
    }
    // Only Colour entries match, so a name such as ceTabStyle answers false.
    for (const Setting& s : settings())
        if (s.kind == Kind::Colour && swatch == QLatin1String("ce") + QLatin1String(s.name)) {
            looks.*s.member = colour;
            return true;
        }
    return false;
}

void applyTemplate(clsAppStyle& looks, int index) {
    // Index 0 holds colour -1 and never reaches setColor; negative and too-large indexes are
    // skipped too.
    if (index <= 0 || index >= templates().size()) return;
    setColor(looks, QStringLiteral("ceStyleColor"), templates().at(index).colour);
}

bool save(const clsAppStyle& edited, clsAppStyle& target) {
    bool changed = false;
    for (const Setting& s : settings()) {
        // The comparison is per member, so a setting that already matches is neither written nor
        // counted in changed.
        if (target.*s.member == edited.*s.member) continue;
        target.*s.member = edited.*s.member;
        changed = true;
        // Lists with alternating rows off show the plain colour; it follows the even rows.
        if (s.member == &clsAppStyle::TdgEvenBackColor) target.TdgStyleColor = edited.TdgEvenBackColor;
    }
    return changed;
}

namespace {
// Process-wide and false at start; only setLooksUnsaved changes it.
bool g_looksUnsaved = false;
}

bool fileHoldsLooks(const clsAppStyle& looks) {
    const clsAppStyle::Key* keys = clsAppStyle::keys();
    // Each of the first kLookKeyCount keys must read, trimmed, as the member's decimal number, so
    // " 16 " matches 16 but "0x10" does not; the first mismatch answers false.
    for (int i = 0; i < clsAppStyle::kLookKeyCount; ++i)
        if (iniGet(looks.ConfigFileName, QStringLiteral("Style"), QString::fromLatin1(keys[i].name)).trimmed() !=
            QString::number(looks.*keys[i].member))
            return false;
    return true;
}

bool looksUnsaved() {
    return g_looksUnsaved;
}

void setLooksUnsaved(bool unsaved) {
    g_looksUnsaved = unsaved;
}

} // namespace AppStyleEdit
