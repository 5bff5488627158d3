/*
 * Frames a stamp navigator on the left of a horizontal splitter and, once a subclass hands one to
 * setPane, a batch grid pane on the right. setPane must come before Form_Load and setAppEvents,
 * which dereference mixList; Form_Load initialises the navigator before the pane. Closing writes
 * the pending row once, then drops the window from the run's notices.
 */
#include "stamps/batchgridwindow.h"

#include "app/core/appevents.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/core/twips.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QVBoxLayout>

BatchGridWindow::BatchGridWindow(const QString& name, const QString& functionCode, QWidget* parent)
    : QWidget(parent), m_name(name), m_functionCode(functionCode) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ceMain = new QSplitter(Qt::Horizontal, this);
    ceMain->setChildrenCollapsible(false);
    layout->addWidget(ceMain);
    mixNav = new StampNavigator(ceMain);
    mixNav->setObjectName(QStringLiteral("mixNav"));
}

void BatchGridWindow::setPane(BatchListPane* pane) {
    mixList = pane;
    mixList->setParent(ceMain);
    ceMain->addWidget(mixList);
    // Index 0 is the navigator and index 1 the pane, so on resize only the pane grows.
    ceMain->setStretchFactor(0, 0);
    ceMain->setStretchFactor(1, 1);
}

QString BatchGridWindow::ctx(const char* procedure) const {
    return m_name + QLatin1Char('.') + QLatin1String(procedure);
}

void BatchGridWindow::Form_Load(const QString& caption) {
    try {
        setWindowTitle(caption);
        mixNav->Init(this, m_functionCode);
        mixList->Init(mixNav);
        SetStyle();
        // The navigator's width is the stamp window's; it is not stored back from here.
        const int nav = twips::toPixels(gAppStyle().StampNavWidth);
        // For example, a 200-pixel navigator in a 600-pixel window gives {200, 400}; in a
        // 300-pixel window max keeps the pane at 200.
        ceMain->setSizes({nav, std::max(width() - nav, nav)});
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("Form_Load()"), e);
    }
}

void BatchGridWindow::setAppEvents(AppEvents* events) {
    m_events = events;
    mixNav->setAppEvents(events);
    mixList->setAppEvents(events);
}

void BatchGridWindow::SetStyle() {
    try {
        mixNav->SetStyle();
        mixList->SetStyle();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("SetStyle()"), e);
    }
}

void BatchGridWindow::closeEvent(QCloseEvent* e) {
    // The flag keeps a repeated close event from writing again.
    if (!m_unloaded) {
        // An editor still open holds part of the row being written.
        mixList->commitOpenEditor();
        mixList->save();
        m_unloaded = true;
    }
    // After the last row was written and told: the closed window follows nothing more.
    if (m_events) m_events->forget(this);
    e->accept();
}
