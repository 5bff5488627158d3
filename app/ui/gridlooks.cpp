#include "app/ui/gridlooks.h"

#include "app/core/clsappstyle.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace modCommon {

QColor toQColor(qint32 bgr) {
    if (bgr < 0) return QColor();
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

qint32 fromQColor(const QColor& colour) {
    if (!colour.isValid()) return -1;
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

void setTabStyle(QTabWidget* tab) {
    if (!tab) return;
    const clsAppStyle& s = gAppStyle();
    // Caption styles (raised or inset text) have no counterpart here and are left to the theme.
    static const QTabWidget::TabPosition positions[] = {
        QTabWidget::North, QTabWidget::South, QTabWidget::West, QTabWidget::East,
        QTabWidget::East,  QTabWidget::West,  QTabWidget::East};
    const int pos = s.TabPosition >= 0 && s.TabPosition <= 6 ? s.TabPosition : 0;
    tab->setTabPosition(positions[pos]);
    // Chamfered and cut-corner tabs come nearest to the triangular shape; straight, button and
    // tool-bar tabs to the flat document mode, as does the flat appearance.
    tab->setTabShape(s.TabStyle == 2 || s.TabStyle == 4 ? QTabWidget::Triangular : QTabWidget::Rounded);
    tab->setDocumentMode(s.TabAppearance == 0 || s.TabStyle == 3 || s.TabStyle == 5 || s.TabStyle == 6);
    tab->tabBar()->setStyleSheet(
        s.TabBoldCurr != 0 ? QStringLiteral("QTabBar::tab:selected { font-weight: bold; }") : QString());
    // The focus rectangle shows only while the tab bar holds the focus; Ctrl+Tab still switches.
    tab->tabBar()->setFocusPolicy(s.TabShowFocusRect != 0 ? Qt::TabFocus : Qt::NoFocus);
}

namespace {

void applyGridLook(QTableView* grid, int marqueeStyle) {
    const clsAppStyle& s = gAppStyle();
    grid->setShowGrid(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setSelectionMode(marqueeStyle == 5 ? QAbstractItemView::NoSelection
                                             : QAbstractItemView::SingleSelection);
    const bool rows = marqueeStyle == 3 || marqueeStyle == 4 || marqueeStyle == 7;
    grid->setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);

    const bool alternate = s.TdgAlternatingRowStyle != 0;
    grid->setAlternatingRowColors(alternate);
    QPalette pal = grid->palette();
    // Row 0 counts as even: the even-row colour is the base and the odd rows alternate.
    const QColor base = toQColor(alternate ? s.TdgEvenBackColor : s.TdgStyleColor);
    const QColor odd = toQColor(s.TdgOddBackColor);
    if (base.isValid()) pal.setColor(QPalette::Base, base);
    if (odd.isValid()) pal.setColor(QPalette::AlternateBase, odd);
    grid->setPalette(pal);
}

} // namespace

void setGridStyle(QTableView* grid, int marqueeStyle) {
    if (!grid) return;
    if (marqueeStyle == -1) marqueeStyle = gAppStyle().TdgMarqueeStyle;
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    applyGridLook(grid, marqueeStyle);
}

void setEditGridStyle(QTableView* grid) {
    if (!grid) return;
    // Locked columns are refused by the model's item flags; the owning window handles each value.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    applyGridLook(grid, 6);
}

} // namespace modCommon
