// The program's looks: colour scheme, tab-panel and grid looks, the row colours that tell held
// from not-held stamps and purchases from sales, and the navigator widths. All of them live in
// section Style of the settings file as whole numbers; colours are Windows colour numbers
// 0x00BBGGRR (red in the low byte) written as decimal text.
#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

class QTabWidget;
class QTableView;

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
    struct Key {
        const char* name;
        qint32 clsAppStyle::*member;
    };
    static constexpr int kLookKeyCount = 27;
    static const Key* keys();
    static constexpr int keyCount() { return 30; }

    // Reads all 30 keys. A key that is missing or not a number keeps its current value and is
    // written to the log as an error line; the load goes on with the next key. Never throws.
    void LoadData();
    // Writes the 27 look keys (not the navigator widths).
    void SaveData();
    // Writes the three navigator widths.
    void SaveDetails();

    // Colour number 0x00BBGGRR to QColor and back. Negative numbers (the platform's system
    // colours) have no fixed value and give an invalid QColor.
    static QColor toQColor(qint32 bgr);
    static qint32 fromQColor(const QColor& colour);
    // Twips (1/1440 inch) to pixels and back at the standard 96 dots per inch: 15 to a pixel.
    // The print-outs measure in twips too and reach points (20 to a point) and the dots of any
    // device through the same constants.
    static constexpr int kTwipsPerInch = 1440;
    static constexpr int kTwipsPerPixel = kTwipsPerInch / 96;
    static constexpr int kTwipsPerPoint = kTwipsPerInch / 72;
    static int twipsToPixels(qint32 twips) { return static_cast<int>(twips / kTwipsPerPixel); }
    static qint32 pixelsToTwips(int pixels) { return static_cast<qint32>(pixels) * kTwipsPerPixel; }
    static constexpr double pointsToTwips(double points) { return points * kTwipsPerPoint; }
    static constexpr double twipsToPoints(double twips) { return twips / kTwipsPerPoint; }
    // Device dots (printer, PDF or screen pixels) for a length in twips at dpi dots per inch.
    static constexpr double twipsToDots(double twips, double dpi) { return twips * dpi / kTwipsPerInch; }
};

clsAppStyle& gAppStyle();

namespace modCommon {

// The appearance editor lists seven marquee styles for eight grid styles: style 6 belongs to
// editable grids and has no item, so item 6 stands for style 7.
int marqueeStyleToIndex(int style);
int indexToMarqueeStyle(int index);

// Gives a tab panel the six tab looks of gAppStyle.
void setTabStyle(QTabWidget* tab);
// Gives a browse grid the list look: read-only, the row colours of gAppStyle and the marquee
// style (-1 takes TdgMarqueeStyle).
void setGridStyle(QTableView* grid, int marqueeStyle = -1);
// Gives an editable grid the edit look: the list look, cells typed into where the columns
// allow it, and always marquee style 6.
void setEditGridStyle(QTableView* grid);

} // namespace modCommon
