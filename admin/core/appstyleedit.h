// The appearance editor without its window: the settings it shows, their pick lists, the style
// templates, the colour cascade from the style colour, and the comparison that decides whether OK
// writes anything. The editor keeps the looks being edited in a clsAppStyle of its own, so the
// preview and saving read one set of values.
#pragma once

#include "app/core/clsappstyle.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace AppStyleEdit {

struct StyleTemplate {
    QString name;
    qint32 colour; // -1 for "无", which sets nothing
};
// The ten templates in list order.
const QList<StyleTemplate>& templates();

QStringList tabAppearanceItems();
QStringList tabCaptionStyleItems();
QStringList tabPositionItems();
QStringList tabStyleItems();
// Seven items for eight marquee styles: item 6 stands for style 7 (modCommon::indexToMarqueeStyle).
QStringList marqueeItems();

enum class Kind { Colour, List, Flag, DiffType, Marquee };
struct Setting {
    const char* name; // the property, the settings key, and after "ce" the swatch's name
    qint32 clsAppStyle::*member;
    Kind kind;
    int max; // the last list index of a list
};
// The 24 settings the editor shows, in the order saving compares them.
const QList<Setting>& settings();

// Makes stored looks fit the editor's controls: a list index out of its range is clamped to the
// nearest end, a colour beyond 0xFFFFFF keeps its low three bytes; a flag or diff type other than
// 0 means on (1) and marquee style 6, which has no item, shows as item 6 (style 7).
// Answers one line per clamped value for the warning; the last two are no faults and give none.
QStringList prepareForEditing(clsAppStyle& looks);

// Gives the swatch named `swatch` ("ceStyleColor" ...) the colour; the style colour cascades to
// the required-field colour and the row colours. Answers false for a name that is no swatch.
bool setColor(clsAppStyle& looks, const QString& swatch, qint32 colour);
// The template's colour as the style colour, with its cascade; "无" and unknown indexes change
// nothing.
void applyTemplate(clsAppStyle& looks, int index);

// Copies each of the 24 settings that differs from target into it; a changed even-row colour
// becomes the grids' plain colour too. Answers whether anything changed.
bool save(const clsAppStyle& edited, clsAppStyle& target);

// Whether the settings file holds the look keys of looks as they are in use. A save a full disk
// refused leaves the looks in use but not in the file.
bool fileHoldsLooks(const clsAppStyle& looks);
// Whether the last save of the looks in use was refused: OK then writes them again though
// nothing changed since, and so does the exit. Set by the looks' editor after each save.
bool looksUnsaved();
void setLooksUnsaved(bool unsaved);

} // namespace AppStyleEdit
