// The batch price window "批量修改当前行情": the prices of the current quotation set, typed into a
// grid stamp by stamp. When another set becomes current while it is open, the window writes the
// row being edited into the set it was typed in and lists the new set, so no later edit lands in
// the set that was current before; without a current set it closes.
#pragma once

#include "stamps/batchgridwindow.h"

class frmQuotationBatchUpdate : public BatchGridWindow {
    Q_OBJECT
public:
    explicit frmQuotationBatchUpdate(QWidget* parent = nullptr);

private:
    void currentQuotationChanged();
};
