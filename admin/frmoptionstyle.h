// The appearance editor "界面风格设置": colours, tab and grid looks and the row colours of the
// stamp and trades lists, on five pages, with a demo tab panel and three demo grids that show the
// looks being edited. OK copies what changed into the appearance settings, writes section Style
// and lets the open windows apply the looks; Cancel and the close box drop every change.
#pragma once

#include "app/core/clsappstyle.h"
#include "app/core/columnsettings.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <array>
#include <functional>

class ColourSwatch;
class ListGrid;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmOptionStyle : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionStyle(QWidget* parent = nullptr);
    ~frmOptionStyle() override;

    QTabWidget* tabMain = nullptr;
    QComboBox* cboStyleTemplet = nullptr;
    QComboBox* cboTabAppearance = nullptr;
    QComboBox* cboTabCaptionStyle = nullptr;
    QComboBox* cboTabPosition = nullptr;
    QComboBox* cboTabStyle = nullptr;
    QCheckBox* chkTabBoldCurr = nullptr;
    QCheckBox* chkTabShowFocusRect = nullptr;
    QTabWidget* tabDemo = nullptr;
    QCheckBox* chkTdgAlternatingRowStyle = nullptr;
    QCheckBox* chkTdgEmptyRows = nullptr;
    QComboBox* cboTdgMarqueeStyle = nullptr;
    QRadioButton* optTdgStampDiffType[2] = {};
    QRadioButton* optTdgHistoryDiffType[2] = {};
    ListGrid* tdgDemoCommon = nullptr;
    ListGrid* tdgDemoStamp = nullptr;
    ListGrid* tdgDemoHistory = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The colour a swatch shows (-1 for the theme's own), by its name ("ceStyleColor" ...).
    qint32 swatchColour(const QString& name) const;
    // The swatch's click: the colour picker, then setColor. Cancelling the picker changes nothing.
    void pickColor(const QString& name);
    // Gives a swatch a colour, with the cascade of the style colour, and shows it in the demos.
    void setColor(const QString& name, qint32 colour);
    // The looks as edited so far.
    const clsAppStyle& edited() const { return m_edit; }

    // Copies the changed settings into the appearance settings; answers whether any changed.
    bool SaveStyle();
    void cmdOk_Click();

    // Answers the chosen colour, or an invalid one when the user cancels; the colour dialog
    // unless a test puts another in.
    std::function<QColor(const QColor& initial)> colourPicker;
    // Asked after OK wrote changed looks, so the open windows apply them.
    void setRestyler(std::function<void()> restyler) { m_restyler = std::move(restyler); }

private:
    void Form_Load();
    QWidget* initGeneralPage();
    QWidget* initTabPage();
    QWidget* initTdgCommonPage();
    QWidget* initTdgStampPage();
    QWidget* initTdgHistoryPage();
    // A page of row colours (stamps held or not, trades bought or sold): the option-button pair,
    // the four swatches, and a demo grid whose rows of the first kind take the first colours.
    struct RowColours {
        const char* optionName;
        const char* gridName;
        std::array<const char*, 4> labels; // back first, back second, text first, text second
        std::array<const char*, 4> keys;   // the settings of the four swatches, in that order
        std::array<qint32 clsAppStyle::*, 4> colours;
        qint32 clsAppStyle::*diffType;
        std::function<bool(const XArray& rows, int row)> isFirstKind;
    };
    QWidget* initRowColourPage(const RowColours& c, QRadioButton* (&opt)[2], ListGrid*& grid);
    ColourSwatch* addSwatch(const QString& name);
    void showValues();
    void refreshDemos();
    void applyTdgStyle(ListGrid* grid, const clsAppStyle& looks);

    clsAppStyle m_edit;
    QHash<QString, ColourSwatch*> m_swatches;
    XArrayPtr m_demoRows;
    QColor m_lastPicked;
    bool m_loading = false;
    std::function<void()> m_restyler;
};
