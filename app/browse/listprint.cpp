/*
 * Prepares a browse window's list print-out on the shared connection and turns any std::exception
 * into a reported error and a null document.
 */
#include "app/browse/listprint.h"

#include "app/core/errortail.h"
#include "app/db/modcommondb.h"
#include "app/print/listreport.h"
#include "app/ui/waitcursor.h"

namespace report {

std::shared_ptr<Document> prepareListPrint(Definition def, const SqlText& sql, const QDate& printDate,
                                           std::shared_ptr<db::Recordset> listed) {
    WaitCursor wait;
    // Built before the try because def is moved into prepareList.
    const QString context = def.name + QStringLiteral(".Init()");
    try {
        return prepareList(modCommonDB::gConn(), std::move(def), sql.text, sql.params, printDate, std::move(listed));
    } catch (const std::exception& e) {
        // The cursor comes back before the error window opens.
        wait.release();
        modCommon::reportError(context, e);
        return nullptr;
    }
}

} // namespace report
