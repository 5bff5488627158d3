#include "app/browse/resultlist.h"

#include "app/ui/listgrid.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace resultList {

void build(QWidget* pane, QTabWidget*& tabMain, ListGrid*& tdgList) {
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    tabMain = new QTabWidget(pane);
    layout->addWidget(tabMain);
    tdgList = new ListGrid(tabMain);
    tdgList->setObjectName(QStringLiteral("tdgList"));
    tabMain->addTab(tdgList, caption(0));
}

QString caption(qint32 count) {
    return QStringLiteral("查询结果(") + QString::number(count) + QLatin1Char(')');
}

int rowOfKey(const db::Recordset& rows, int field, const QString& key, Qt::CaseSensitivity cs) {
    if (key.isEmpty() || field < 0) return 0;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, field).compare(key, cs) == 0) return r;
    return 0;
}

} // namespace resultList
