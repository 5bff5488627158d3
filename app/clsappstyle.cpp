#include "clsappstyle.h"

#include "apperror.h"
#include "clsappinfo.h"
#include "errortail.h"
#include "toolslib.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace {

const char* const kContext = "clsAppStyle.LoadData()";
const QString kSection = QStringLiteral("Style");

// clang-format off
#define QV_KEY(name) {#name, &clsAppStyle::name}
// clang-format on
const clsAppStyle::Key kKeys[] = {
    QV_KEY(StyleColor),
    QV_KEY(NeedBackColor),
    QV_KEY(OptionalBackColor),
    QV_KEY(TabAppearance),
    QV_KEY(TabBoldCurr),
    QV_KEY(TabCaptionStyle),
    QV_KEY(TabPosition),
    QV_KEY(TabShowFocusRect),
    QV_KEY(TabStyle),
    QV_KEY(TdgAlternatingRowStyle),
    QV_KEY(TdgEmptyRows),
    QV_KEY(TdgEvenBackColor),
    QV_KEY(TdgMarqueeStyle),
    QV_KEY(TdgOddBackColor),
    QV_KEY(TdgStyleColor),
    QV_KEY(TdgStampDiffType),
    QV_KEY(TdgStampHasYesBackColor),
    QV_KEY(TdgStampHasNoBackColor),
    QV_KEY(TdgStampHasYesForeColor),
    QV_KEY(TdgStampHasNoForeColor),
    QV_KEY(TdgHistoryDiffType),
    QV_KEY(TdgHistoryInBackColor),
    QV_KEY(TdgHistoryOutBackColor),
    QV_KEY(TdgHistoryDelBackColor),
    QV_KEY(TdgHistoryInForeColor),
    QV_KEY(TdgHistoryOutForeColor),
    QV_KEY(TdgHistoryDelForeColor),
    QV_KEY(StampNavWidth),
    QV_KEY(OrderNavWidth),
    QV_KEY(ContactNavWidth),
};
#undef QV_KEY
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == clsAppStyle::keyCount(), "one entry per Style key");

void writeKeys(clsAppStyle& style, int first, int last) {
    const clsAppStyle::Key* keys = clsAppStyle::keys();
    for (int i = first; i < last; ++i)
        iniSet(style.ConfigFileName, kSection, QString::fromLatin1(keys[i].name),
               QString::number(style.*keys[i].member));
}

} // namespace

const clsAppStyle::Key* clsAppStyle::keys() {
    return kKeys;
}

void clsAppStyle::LoadData() {
    // Each key on its own: a damaged line keeps that one look at its shipped default and the
    // rest still load, instead of leaving black colours and zero-width panes behind.
    for (int i = 0; i < keyCount(); ++i) {
        const QString key = QString::fromLatin1(kKeys[i].name);
        try {
            const QString text = iniGet(ConfigFileName, kSection, key);
            if (SettingsText::toLong(text, this->*kKeys[i].member)) continue;
            const QString where = kSection + QLatin1Char('/') + key;
            const QString why = text.trimmed().isEmpty()
                                    ? where + QStringLiteral(" is missing or empty; the default is kept")
                                    : where + QStringLiteral(" is not a whole number in range: \"") + text +
                                          QStringLiteral("\"; the default is kept");
            modCommon::logError(kContext, AppError(13, QStringLiteral("Type mismatch")), why);
        } catch (const std::exception& e) {
            modCommon::logError(kContext, e);
        }
    }
}

void clsAppStyle::SaveData() {
    writeKeys(*this, 0, kLookKeyCount);
}

void clsAppStyle::SaveDetails() {
    writeKeys(*this, kLookKeyCount, keyCount());
}

QColor clsAppStyle::toQColor(qint32 bgr) {
    if (bgr < 0) return QColor();
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

qint32 clsAppStyle::fromQColor(const QColor& colour) {
    if (!colour.isValid()) return -1;
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

clsAppStyle& gAppStyle() {
    static clsAppStyle instance;
    return instance;
}

namespace modCommon {

int marqueeStyleToIndex(int style) {
    return style == 7 ? 6 : style;
}

int indexToMarqueeStyle(int index) {
    return index == 6 ? 7 : index;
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
    const QColor base = clsAppStyle::toQColor(alternate ? s.TdgEvenBackColor : s.TdgStyleColor);
    const QColor odd = clsAppStyle::toQColor(s.TdgOddBackColor);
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
