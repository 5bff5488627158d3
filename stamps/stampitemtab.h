// The stamp item pane: the view half (StampItemView) with the edit half the stamp dialog uses,
// the change tests and what a save or delete of the stamp stores. The stamp window and the picker
// show it read-only. The checks and writes themselves live in stampedit.h; this class only
// gathers what the pane shows and puts the result back.
#pragma once

#include "app/ui/recordform.h"
#include "stamps/core/stampedit.h"
#include "stamps/stampitemview.h"

#include <QString>

class StampItemTab : public StampItemView {
    Q_OBJECT
public:
    explicit StampItemTab(QWidget* parent = nullptr);
    ~StampItemTab() override;

    // --- Editing (the stamp dialog's pane; new, copy, change, save and delete are the base's) --
    // A field of the stamp row differs from its loaded value (prices, themes and the picture
    // not counted). The field argument does not narrow the test.
    bool ItemChanged(const QString& field = QStringLiteral("ALL")) const;
    // A market price differs from its loaded value: "txtPriceMarketNew", "txtPriceMarketCancel"
    // or "ALL".
    bool QuotationChanged(const QString& field = QStringLiteral("ALL")) const;
    // Whether anything a save would write differs from the record as loaded: its boxes, prices,
    // picture or themes. A box the program itself rewrote (a reference renamed) is none.
    bool anythingChanged() const;
    // Writes the picture into the images folder of the program folder (the built-in
    // administrator only; checked here).
    void ImageExport();
    // The bound fields of the record.
    const RecordForm& form() const { return m_form; }
    // What a save would store, as the pane holds it now.
    stampEdit::StampInput editInput() const;

protected:
    SaveOutcome saveRecord() override;
    db::RowSnapshot readStored(RecordId id) const override;
    void markSaved() override;
    QString deleteRefusal(RecordId id) const override;
    void deleteRecord(RecordId id) override;

private:
    void focusBox(stampEdit::Focus focus);
};
