// The stamp item pane: one stamp with its catalogue fields, pictures, themes, trades, price
// history and statistics, shown read-only in the stamp window and the picker, and editable in
// the stamp dialog.
//
// Four tabs: the details with the small picture and the theme grid, the big picture, the price
// history with its chart, and the trades with the holdings statistics and the collector's note.
// Every box keeps the value it was loaded with in its tag; the four lookup boxes (class, unit,
// type, face-value currency) keep the code in the tag and show its name.
//
// Loading and arithmetic live in stampitemdata.h; this class only shows what they give.
#pragma once

#include "app/browse/browsehost.h"
#include "app/core/columnsettings.h"
#include "app/db/recordset.h"
#include "app/ui/inputlooks.h"
#include "app/ui/recordform.h"
#include "classes/frmclass.h"
#include "stamps/core/stampedit.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class ListGrid;
class PriceChart;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TelvonPictureBox;

class StampItemTab : public QWidget, public ClassPickHost, public ItemPane, public InputLooks {
    Q_OBJECT
public:
    explicit StampItemTab(QWidget* parent = nullptr);
    ~StampItemTab() override;

    // Sets the pane up once: labels, the read-only switch, the theme, trades, quotations and
    // statistics grids and the chart. readOnly: the browse windows show the pane read-only; the
    // stamp dialog edits in it. Loads no stamp.
    void Init(bool readOnly);
    // Takes the appearance settings: tab and grid looks, row colours, input colours.
    void SetStyle();
    // Loads the stamp with that id and fills every tab; "" clears the pane. An id without a row
    // in the current quotation set clears it too, and empties IDCurr. Failures are reported.
    void setItem(const QString& id);
    // The details tab in front and its first box, 名称, focused: where a new stamp is typed.
    void focusFirstField();

    // Plain stored values: the list pane sets them after each refresh.
    bool HasRecord = false;
    bool hasRecord() const override { return HasRecord; }
    QString IDCurr;
    bool HasValidate = false;
    // The item action mode: 0 new, 1 modify, 2 saved, 3 deleted, 4 view, 9 idle after a save.
    qint16 ActionMode = 0;
    // Copies held (opening stock and current), as loaded.
    qint16 CountNewInit = 0;
    qint16 CountCancelInit = 0;
    qint16 CountNew = 0;
    qint16 CountCancel = 0;

    // --- The read-only switch and the input colours (0x00BBGGRR) -------------------------------
    bool readOnly() const override { return m_readOnly; }
    void setReadOnly(bool readOnly);
    void setItemReadOnly(bool isReadOnly) { setReadOnly(isReadOnly); }

    // 0 details, 1 picture, 2 price history, 3 trades.
    int CurrTab() const;
    void setCurrTab(int tab);

    // --- The record ----------------------------------------------------------------------------
    QString StampCode() const;
    void setStampCode(const QString& code);
    QString StampName() const;
    void setStampName(const QString& name);
    // The class box's tag.
    QString classCode() const override;
    // The class box takes the code in its tag and the class's name as its text; with
    // isSetOriValue the code also counts as the one loaded.
    void setClassCode(const QString& code, bool isSetOriValue = true) override;
    QString ClassName() const override;
    QString TypeCode() const;
    void setTypeCode(const QString& code);
    QString UnitCode() const;
    void setUnitCode(const QString& code);
    QString UnitName() const;
    QString ValueMoneyCode() const;
    void setValueMoneyCode(const QString& code);
    // "yyyy", "yyyy-mm" or "yyyy-mm-dd" of the digits the date box holds; "" for any other count.
    QString PublishDate() const;
    void setPublishDate(const QString& date);
    QString Description() const;
    void setDescription(const QString& text);
    QString Memo() const;
    void setMemo(const QString& text);
    qint16 HasScattered() const;
    void setHasScattered(int value);
    QString PictureFileName() const;
    bool HasPicture() const { return !PictureFileName().isEmpty(); }
    // Sums of the two 16-bit counts, in 32 bits.
    qint32 CountInitSum() const { return qint32(CountNewInit) + qint32(CountCancelInit); }
    qint32 CountSum() const { return qint32(CountNew) + qint32(CountCancel); }
    double PriceOri() const;
    void setPriceOri(double value);
    // The numbers as shown (two decimals).
    double PriceMarketNew() const;
    void setPriceMarketNew(double value);
    double PriceMarketCancel() const;
    void setPriceMarketCancel(double value);
    double PriceMarketSum() const { return m_priceMarketSum; }
    void setPriceMarketSum(double value);

    // --- The other tabs ------------------------------------------------------------------------
    // Rebuild the trades / quotations grid's columns after their column settings changed.
    void RefreshHistoryColumnHeader();
    void RefreshQuotationColumnHeader();
    // Fill the trades tab, the price history with its chart, and the statistics; "" empties
    // them. Each reports its own failure and leaves its tab as far as it got.
    void GetStampHistory(const QString& stampId);
    void GetStampQuotation(const QString& stampId);
    void GetStampStat(const QString& stampId);

    // Picture actions: "init" shows the bytes loaded with the stamp under the name given (no
    // file is written), "new" takes the picture of a file, "delete" and "no" remove it (marked
    // changed or not). Any other action only renews the captions.
    void setImage(const QString& actionType, const QString& fileName);
    QByteArray pictureData() const { return m_picData; }

    // The order window opened by the trades tab's button (orders subsystem); without one the
    // button does nothing.
    using OrderViewer = std::function<void(QWidget* parent, qint32 orderClass, const QString& orderNo)>;
    static void setOrderViewer(OrderViewer viewer);
    // The side buttons of the lookup boxes: the class dialog in pick mode for the class box, the
    // reference list of "tTypeClass", "tUnitClass" or "tMoneyClass" for the others. A read-only
    // pane opens the lists for editing and takes no pick.
    void openLookup(const QString& table);

    // --- Editing (the stamp dialog's pane) -----------------------------------------------------
    // A new stamp: mode 0, the pane cleared unless isHoldData (then everything stays, picture and
    // themes included, for another stamp with the same data), the details tab, focus on the name.
    void ItemNew(bool isHoldData);
    // A new stamp as a copy of itemId (loaded with its picture and themes); mode 0.
    void ItemNewCopy(const QString& itemId);
    // Changing stamp itemId; mode 1.
    void ItemModify(const QString& itemId);
    // Checks and saves the stamp with its prices in the current set and its theme links in one
    // transaction. True when saved, also when nothing needed writing. A refusal or failure keeps
    // every value and the mode; failures are reported.
    bool ItemSave();
    // Deletes the shown stamp after its refusals and the question; raises ItemChange(false, 3).
    void ItemDelete();
    // A field of the stamp row differs from its loaded value (prices, themes and the picture
    // not counted). The field argument does not narrow the test.
    bool ItemChanged(const QString& field = QStringLiteral("ALL")) const;
    // A market price differs from its loaded value: "txtPriceMarketNew", "txtPriceMarketCancel"
    // or "ALL".
    bool QuotationChanged(const QString& field = QStringLiteral("ALL")) const;
    // Writes the picture into the images folder of the program folder (the built-in
    // administrator only; checked here).
    void ImageExport();
    // The bound fields of the record.
    const RecordForm& form() const { return m_form; }
    // What a save would store, as the pane holds it now.
    stampEdit::StampInput editInput() const;
    QString pictureExt() const { return m_picExt; }

    // The theme tick array and its copy as loaded.
    XArrayPtr themeArray() const { return m_xTheme; }
    XArrayPtr themeArrayOri() const { return m_xThemeOri; }

signals:
    // Something was saved (reGet: the list must be read again) or deleted.
    void ItemChange(bool reGet, int actionMode);
    // "edit_has" when the pane now shows a picture, "edit_no" when not.
    void PictureChange(const QString& status);
    // A mouse button released over either picture, with the picture box's own arguments.
    void MouseUp(int button, int shift, float x, float y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDetailsTab();
    void buildPictureTab();
    void buildQuotationTab();
    void buildTradesTab();
    void applyReadOnlyLook() override;
    void clearItem();
    void reloadTabs(const QString& stampId);
    void getStampTheme(const QString& stampId);
    void initThemeColumns();
    void initThemeArray();
    void fitStatHeight();
    void updatePictureCaptions();
    void openOrder();
    void normalizePublishDate();
    void bindForm();
    void focusBox(stampEdit::Focus focus);

    double m_priceMarketSum = 0;
    // The record's fields; the lookup boxes' codes as loaded are kept here.
    RecordForm m_form;
    QByteArray m_picData;
    QString m_picExt;

    XArrayPtr m_xTheme;
    XArrayPtr m_xThemeOri;
    std::shared_ptr<db::Recordset> m_history;
    std::shared_ptr<db::Recordset> m_quotations;

    QTabWidget* tabMain = nullptr;
    // Details
    QLabel* lblStampName = nullptr;
    QLabel* lblStampCode = nullptr;
    QLineEdit* txtStampName = nullptr;
    QLineEdit* txtStampCode = nullptr;
    QDoubleSpinBox* txtPriceOri = nullptr;
    QLineEdit* txtValueMoney = nullptr;
    QLineEdit* txtPublishDate = nullptr;
    QDoubleSpinBox* txtPriceMarketNew = nullptr;
    QLineEdit* txtUnit = nullptr;
    QDoubleSpinBox* txtPriceMarketCancel = nullptr;
    QLineEdit* txtStampType = nullptr;
    QDoubleSpinBox* txtPriceMarketSum = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    QLineEdit* txtClass = nullptr;
    TelvonPictureBox* imgSmall = nullptr;
    ListGrid* tdgTheme = nullptr;
    QToolButton* m_lookupButtons[4] = {};
    // Picture
    TelvonPictureBox* imgBig = nullptr;
    // Price history
    PriceChart* chart2DQuotation = nullptr;
    QComboBox* cboChartType = nullptr;
    ListGrid* tdgQuotation = nullptr;
    // Trades
    QPushButton* cmdOrderView = nullptr;
    ListGrid* tdgHistory = nullptr;
    ListGrid* tdgStat = nullptr;
    QCheckBox* chkHasScattered = nullptr;
    QPlainTextEdit* txtMemo = nullptr;
};
