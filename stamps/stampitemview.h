// The view half of the stamp item pane: one stamp with its catalogue fields, pictures, themes,
// trades, price history and statistics, shown read-only in the stamp window and the picker; the
// stamp dialog edits in the same pane (StampItemTab, the edit half on top of this).
//
// Four tabs: the details with the small picture and the theme grid (StampDetailsTab), the big
// picture, the price history with its chart (StampQuotationTab), and the trades with the holdings
// statistics and the collector's note (StampTradesTab). Every box keeps the value it was loaded
// with in its tag; the four lookup boxes (class, unit, type, face-value currency) keep the code
// in the tag and show its name.
//
// Loading and arithmetic live in stampitemdata.h; this class only shows what they give.
#pragma once

#include "app/browse/itempanebase.h"
#include "classes/frmclass.h"
#include "stamps/stampdetailstab.h"

#include <QString>

class StampQuotationTab;
class StampTradesTab;
class QLineEdit;
class QToolButton;

class StampItemView : public ItemPaneBase, public ClassPickHost {
    Q_OBJECT
public:
    ~StampItemView() override;

    // Sets the pane up once: labels, the read-only switch, the theme, trades, quotations and
    // statistics grids and the chart. readOnly: the browse windows show the pane read-only; the
    // stamp dialog edits in it. Loads no stamp.
    void Init(bool readOnly);
    // Takes the appearance settings: tab and grid looks, row colours, input colours.
    void SetStyle();

    // Copies held (opening stock and current), as loaded.
    qint16 CountNewInit = 0;
    qint16 CountCancelInit = 0;
    qint16 CountNew = 0;
    qint16 CountCancel = 0;

    // --- The read-only switch and the input colours (0x00BBGGRR) -------------------------------
    bool readOnly() const override { return m_readOnly; }
    void setReadOnly(bool readOnly);
    void setItemReadOnly(bool isReadOnly) { setReadOnly(isReadOnly); }

    // Tabs: 0 details, 1 picture, 2 price history, 3 trades.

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
    // them. Each throws what its reading throws.
    void GetStampHistory(RecordId stampId);
    void GetStampQuotation(RecordId stampId);
    void GetStampStat(RecordId stampId);

    // The order window opened by the trades tab's button (orders subsystem); without one the
    // button does nothing.
    static void setOrderViewer(OrderViewer viewer);
    // The side buttons of the lookup boxes: the class dialog in pick mode for the class box, the
    // reference list of "tTypeClass", "tUnitClass" or "tMoneyClass" for the others. A read-only
    // pane opens the lists for editing and takes no pick.
    void openLookup(const QString& table);
    // After the reference-list dialog of table closed: box names the row as it is now, or nothing
    // (said) when the row was deleted there.
    void followLookup(const QString& table, QLineEdit* box);

    // The theme tick array and its copy as loaded.
    XArrayPtr themeArray() const { return m_details->themes; }
    XArrayPtr themeArrayOri() const { return m_details->themesLoaded; }

protected:
    explicit StampItemView(QWidget* parent);

    // The stamp with that id in every tab; "" clears the pane. An id without a row in the current
    // quotation set clears it too, and empties IDCurr.
    void loadItem(RecordId id) override;
    void emptyPane() override;
    QWidget* firstField() const override;
    QString pictureCaption() const override;
    void storedPictureShown(const QString& fileName) override;

    // The form's names of the two market prices, which a save stores apart from the stamp row.
    static inline const QString kFieldMintPrice = QStringLiteral("priceMarketNew");
    static inline const QString kFieldUsedPrice = QStringLiteral("priceMarketCancel");

    StampDetailsTab* m_details = nullptr;
    StampQuotationTab* m_quotation = nullptr;
    StampTradesTab* m_trades = nullptr;
    // The quotation set whose prices the pane read and shows; a change of them goes there.
    RecordId m_priceSet = kNoRecord;

private:
    void buildDetailsTab();
    void bindForm();
    void applyReadOnlyLook() override;
    void clearItem();
    void reloadTabs(RecordId stampId);
    void copiedAsNew() override;

    double m_priceMarketSum = 0;
    QToolButton* m_lookupButtons[StampDetailsTab::kLookups] = {};
};
