/*
 * Stacks a banner edge to edge above an inset body box.
 */
#include "app/ui/bannerlayout.h"

#include <QVBoxLayout>

QVBoxLayout* layOutUnderBanner(QWidget* dialog, QWidget* banner, const QMargins& bodyMargins) {
    auto* layout = new QVBoxLayout(dialog);
    // Only the bottom keeps a margin, so the banner meets the dialog's edges.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(banner);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(bodyMargins);
    layout->addLayout(body);
    return body;
}
