// The program's looks: colour scheme, tab-panel and grid looks, the row colours that tell held
// from not-held stamps and purchases from sales, and the navigator widths. All of them live in
// section Style of the settings file as whole numbers; colours are Windows colour numbers
// 0x00BBGGRR (red in the low byte) written as decimal text.
#pragma once

#include <QString>
#include <QtGlobal>

class clsAppStyle {
public:
    // Defaults equal the shipped settings file, so a missing or damaged key still leaves a
    // readable window rather than black fields and panes of width 0.
    qint32 StampNavWidth = 3600;
    qint32 OrderNavWidth = 3600;
    qint32 ContactNavWidth = 3600;
    QString ConfigFileName;

    qint32 StyleColor = 16769476; // light blue, the "蓝色魅力" template
    qint32 NeedBackColor = 16769476;
    qint32 OptionalBackColor = 16777215; // white
    qint32 TabAppearance = 3;
    qint32 TabBoldCurr = 1;
    qint32 TabCaptionStyle = 0;
    qint32 TabPosition = 0;
    qint32 TabShowFocusRect = 0;
    qint32 TabStyle = 0;
    qint32 TdgAlternatingRowStyle = 1;
    qint32 TdgEmptyRows = 0;
    qint32 TdgEvenBackColor = 16769476;
    qint32 TdgMarqueeStyle = 3; // highlighted row
    qint32 TdgOddBackColor = 16777215;
    qint32 TdgStyleColor = 16769476;
    qint32 TdgStampDiffType = 0;
    qint32 TdgStampHasYesBackColor = 16769476;
    qint32 TdgStampHasNoBackColor = 16777215;
    qint32 TdgStampHasYesForeColor = 9109504; // dark blue
    qint32 TdgStampHasNoForeColor = 8421504;  // grey
    qint32 TdgHistoryDiffType = 0;
    qint32 TdgHistoryInBackColor = 16769476;
    qint32 TdgHistoryOutBackColor = 16777215;
    qint32 TdgHistoryDelBackColor = 14737632;
    qint32 TdgHistoryInForeColor = 25600; // dark green
    qint32 TdgHistoryOutForeColor = 139;  // dark red
    qint32 TdgHistoryDelForeColor = 8421504;

    // One key of section Style and the property that holds it; keys() lists the 30 keys in the
    // order they are read: the 27 looks first, then the three navigator widths.
    // A key with the range of values its users can hold: the load keeps the default for a value
    // outside it, and the saves write a value inside it (written()), so what the program writes
    // it reads back at the next start.
    struct Key {
        const char* name;
        qint32 clsAppStyle::*member;
        qint32 min;
        qint32 max;
    };
    static constexpr int kLookKeyCount = 27;
    static const Key* keys();
    // What the saves write for value: the nearest value of the key's range.
    static qint32 written(const Key& key, qint32 value);
    static constexpr int keyCount() { return 30; }

    // Reads all 30 keys. A key that is missing or not a number keeps its current value and is
    // written to the log as an error line; the load goes on with the next key. Never throws.
    void LoadData();
    // Writes the 27 look keys (not the navigator widths).
    void SaveData();
    // Writes the three navigator widths.
    void SaveDetails();

    // The navigator widths are twips; app/core/twips.h converts them.
};

clsAppStyle& gAppStyle();

namespace modCommon {

// The appearance editor lists seven marquee styles for eight grid styles: style 6 belongs to
// editable grids and has no item, so item 6 stands for style 7.
int marqueeStyleToIndex(int style);
int indexToMarqueeStyle(int index);

} // namespace modCommon
