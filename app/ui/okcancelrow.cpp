/*
 * Creates the two named buttons on parent and lines them up at the right end of a new row layout.
 */
#include "app/ui/okcancelrow.h"

#include <QHBoxLayout>
#include <QPushButton>

OkCancelRow okCancelRow(QWidget* parent, const QString& okText, const QString& cancelText) {
    OkCancelRow row;
    row.ok = new QPushButton(okText, parent);
    row.ok->setObjectName(QStringLiteral("cmdOk"));
    row.ok->setDefault(true);
    row.cancel = new QPushButton(cancelText, parent);
    row.cancel->setObjectName(QStringLiteral("cmdCancel"));
    // The layout is made without a parent: the caller adds it to the dialog's layout, which then
    // holds it.
    row.layout = new QHBoxLayout;
    row.layout->addStretch();
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    return row;
}
