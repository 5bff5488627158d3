// The reference-list dialog (单位, 品种, 币种 ...) as a stamp dialog's "…" opens it modal: a test
// handles it once it shows.
#pragma once

#include "app/ui/listgrid.h"
#include "classes/frmbaseinfo.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace stampTest {

// Runs handle on the reference-list dialog as soon as it shows, then closes it as 退出 does.
inline void onTheReferenceList(std::function<void(frmBaseInfo*)> handle) {
    QTimer::singleShot(0, [handle] {
        auto* d = qobject_cast<frmBaseInfo*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        handle(d);
        if (d->isVisible()) d->reject();
    });
}

// The dialog's list stands on the row of code.
inline void standOnCode(frmBaseInfo* d, qint64 code) {
    for (int r = 0; r < d->tdgList->rowCount(); ++r)
        if (d->tdgList->cellValue(r, QStringLiteral("class_code")).toLongLong() == code) d->tdgList->setCurrentRow(r);
    ASSERT_EQ(d->classCode().toLongLong(), code);
}

} // namespace stampTest
