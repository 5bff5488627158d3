#include "stamps/frmquotationbatchupdate.h"

#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "stamps/core/modquotation.h"
#include "stamps/core/quotationsets.h"
#include "stamps/core/stampquery.h"

#include <QMdiSubWindow>

frmQuotationBatchUpdate::frmQuotationBatchUpdate(QWidget* parent)
    : BatchGridWindow(QStringLiteral("frmQuotationBatchUpdate"), StampQuery::kFunctionQuotationBatchUpdate, parent) {
    setPane(new QuotationList(this));
    mixList->setObjectName(QStringLiteral("mixList"));
    Form_Load(QStringLiteral("批量修改当前行情"));
    connect(&currentQuotation(), &CurrentQuotation::currentQuotationChanged, this,
            &frmQuotationBatchUpdate::currentQuotationChanged);
}

void frmQuotationBatchUpdate::currentQuotationChanged() {
    try {
        if (!modQuotation::hasCurrQuotation()) {
            mixList->save();
            Msg::warning(QStringLiteral("当前没有行情，批量修改当前行情窗口将关闭。"));
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                sub->close();
            else
                close();
            return;
        }
        // The navigator reads the current set afresh; the pending row goes to the set it was
        // typed in before the list changes. A pane that follows the notices of the run has been
        // told already.
        if (!mixList->followsNotices()) mixList->RefreshList(true, ActionMode::View);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("currentQuotationChanged()"), e);
    }
}
