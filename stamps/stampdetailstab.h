// The first tab of the stamp item pane, 详细信息: the catalogue fields in rows, and beside them the
// small picture, the class box and the theme grid with its tick boxes. The pane makes the small
// picture and the lookup boxes' side buttons (they are its own) and hands them to layOut.
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/recordid.h"

#include <QScrollArea>

class ListGrid;
class LongTextBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class MemoBox;
class QToolButton;
class TelvonPictureBox;

class StampDetailsTab : public QScrollArea {
    Q_OBJECT
public:
    // The four lookup boxes, in the order of their tables: the class ("tStampClass"), the type
    // ("tTypeClass"), the unit ("tUnitClass") and the face value's currency ("tMoneyClass").
    static constexpr int kLookups = 4;
    static const char* const kLookupTables[kLookups];

    explicit StampDetailsTab(QWidget* parent);

    // The page the boxes stand on, where the pane makes its small picture.
    QWidget* page() const { return m_page; }
    QLineEdit* lookupBox(int i) const;
    // Places the boxes, the picture and the side buttons (in the order of kLookupTables) and
    // sets the order Tab walks them in.
    void layOut(TelvonPictureBox* picture, QToolButton* const (&sideButtons)[kLookups]);

    // The theme grid's columns and its rows, one a theme.
    void initThemes();
    // The theme grid's look: ticked rows and the others in the appearance settings' colours.
    void styleThemes();
    // Ticks the themes of the stamp ("" none) and takes them as the ones loaded; the rows are the
    // themes as they are now.
    void loadThemes(RecordId stampId);
    // No theme ticked, without reading.
    void clearThemes();
    // The ticks now are the ones loaded.
    void markThemesSaved();

    // The theme tick array and its copy as loaded.
    XArrayPtr themes;
    XArrayPtr themesLoaded;

    QLabel* lblStampName = nullptr;
    QLabel* lblStampCode = nullptr;
    LongTextBox* txtStampName = nullptr; // a name may be of any length
    QLineEdit* txtStampCode = nullptr;
    QDoubleSpinBox* txtPriceOri = nullptr;
    QLineEdit* txtValueMoney = nullptr;
    QLineEdit* txtPublishDate = nullptr;
    QDoubleSpinBox* txtPriceMarketNew = nullptr;
    QLineEdit* txtUnit = nullptr;
    QDoubleSpinBox* txtPriceMarketCancel = nullptr;
    QLineEdit* txtStampType = nullptr;
    QDoubleSpinBox* txtPriceMarketSum = nullptr;
    MemoBox* txtDescription = nullptr;
    QLineEdit* txtClass = nullptr;
    ListGrid* tdgTheme = nullptr;

private:
    QWidget* m_page = nullptr;
};
