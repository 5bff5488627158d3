/*
 * Builds the detail tab of the stamp pane: a scrollable page of text, lookup and amount boxes,
 * laid out beside the picture, class box and theme grid, plus the theme tick arrays behind that
 * grid. The constructor makes the boxes and empty arrays. layOut creates tdgTheme, so it must run
 * before initThemes and styleThemes, which both use the grid. themes is the array the grid shows.
 * themesLoaded is a separate copy taken by markThemesSaved after each load or clear, so comparing
 * the two shows which ticks changed. loadThemes rebuilds the rows only when the theme list itself
 * differs.
 */
#include "stamps/stampdetailstab.h"

#include "app/core/clsappstyle.h"
#include "app/core/modcommon.h"
#include "app/ui/amountbox.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/longtextbox.h"
#include "app/ui/paneboxes.h"
#include "app/ui/telvonpicturebox.h"
#include "app/ui/widgethelpers.h"
#include "classes/core/modclass.h"
#include "stamps/core/stampitemdata.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An amount box: what the data file holds is shown as the lists show it, and saved as loaded
// while it is left alone.
QDoubleSpinBox* numberBox(QWidget* parent, const char* name, int decimals, const QString& caption) {
    auto* box = new AmountBox(parent);
    box->setCaption(caption);
    box->setObjectName(QString::fromLatin1(name));
    // Without arrow buttons the box is used as a plain amount field.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A point and "," between thousands, as the lists show money, whatever the desktop's language.
    QLocale numbers = QLocale::c();
    // QLocale::c() omits group separators by default; resetting its options lets
    // setGroupSeparatorShown take effect, so 1234.5 with two decimals shows as 1,234.50.
    numbers.setNumberOptions(QLocale::DefaultNumberOptions);
    box->setLocale(numbers);
    box->setGroupSeparatorShown(true);
    box->setDecimals(decimals);
    // A QDoubleSpinBox clamps to its range, which defaults to 0 through 99.99, so without this any
    // larger price would be cut down.
    box->setRange(-1e12, 1e12);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // valueChanged then fires only on Enter or when the box loses focus, not on each keystroke.
    box->setKeyboardTracking(false);
    return box;
}

using paneBoxes::addPair;
using paneBoxes::label;
using paneBoxes::textBox;

// The same alignment serves the cells and the header; the width is in twips.
GridColumn themeColumn(const char* field, const QString& caption, int alignment, GridColumn::Format format,
                       bool visible, int width, bool locked) {
    GridColumn c;
    c.dataField = QString::fromLatin1(field);
    c.caption = caption;
    c.alignment = alignment;
    c.headerAlignment = alignment;
    c.format = format;
    c.visible = visible;
    c.widthTwips = width;
    c.locked = locked;
    return c;
}

} // namespace

// Index i names the table behind lookupBox(i), so the two orders must stay the same.
const char* const StampDetailsTab::kLookupTables[kLookups] = {"tStampClass", "tTypeClass", "tUnitClass", "tMoneyClass"};

StampDetailsTab::StampDetailsTab(QWidget* parent) : QScrollArea(parent) {
    // The fields keep a readable size and scroll when the pane is small, instead of shrinking to
    // slivers and drawing over one another.
    setObjectName(QStringLiteral("detailsScroll"));
    // The page follows the area's size but never shrinks below its minimum; below that, scroll
    // bars appear.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    m_page = new QWidget(this);
    QWidget* page = m_page;
    page->setMinimumWidth(560);

    lblStampName = label(page, QString());
    lblStampCode = label(page, QString());
    txtStampName = new LongTextBox(page);
    txtStampName->setObjectName(QStringLiteral("txtStampName"));
    txtStampCode = textBox(page, "txtStampCode");
    txtPriceOri = numberBox(page, "txtPriceOri", 3, QStringLiteral("面值"));
    txtValueMoney = textBox(page, "txtValueMoney");
    txtPublishDate = textBox(page, "txtPublishDate");
    txtPriceMarketNew = numberBox(page, "txtPriceMarketNew", 2, QStringLiteral("新票行情"));
    txtUnit = textBox(page, "txtUnit");
    txtPriceMarketCancel = numberBox(page, "txtPriceMarketCancel", 2, QStringLiteral("盖销行情"));
    txtStampType = textBox(page, "txtStampType");
    txtPriceMarketSum = numberBox(page, "txtPriceMarketSum", 2, QStringLiteral("收藏市值"));
    // Only shows the market value held; nothing is typed into it, in either kind of pane.
    modCommon::setReadOnly(txtPriceMarketSum, true, palette().color(QPalette::Button));
    txtDescription = new MemoBox(page);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtClass = textBox(page, "txtClass");

    // Empty arrays with three columns (tick, id, name), so themes is never null before initThemes;
    // the row styler and loadThemes dereference it.
    themes = std::make_shared<XArray>(0, 3);
    themesLoaded = std::make_shared<XArray>(0, 3);
}

// i must lie in 0..3, in the order of kLookupTables.
QLineEdit* StampDetailsTab::lookupBox(int i) const {
    QLineEdit* const boxes[kLookups] = {txtClass, txtStampType, txtUnit, txtValueMoney};
    return boxes[i];
}

void StampDetailsTab::layOut(TelvonPictureBox* picture, QToolButton* const (&sideButtons)[kLookups]) {
    QWidget* page = m_page;
    // The theme grid is created only here, which is why initThemes and styleThemes must come after
    // layOut.
    tdgTheme = new ListGrid(page);
    tdgTheme->setObjectName(QStringLiteral("tdgTheme"));
    tdgTheme->horizontalHeader()->setStretchLastSection(true);
    tdgTheme->verticalHeader()->hide();

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(4);
    // The face value takes three parts of the row's width and its currency box two.
    valueRow->addWidget(txtPriceOri, 3);
    valueRow->addWidget(txtValueMoney, 2);

    grid->addWidget(lblStampName, 0, 0);
    grid->addWidget(txtStampName, 0, 1, 1, 3);
    grid->addWidget(lblStampCode, 1, 0);
    grid->addWidget(txtStampCode, 1, 1);
    addPair(grid, 1, 1, QStringLiteral("发行日期:"), txtPublishDate);
    grid->addWidget(label(page, QStringLiteral("面值:")), 2, 0);
    grid->addLayout(valueRow, 2, 1);
    addPair(grid, 2, 1, QStringLiteral("单位:"), txtUnit);
    addPair(grid, 3, 0, QStringLiteral("新票行情:"), txtPriceMarketNew);
    addPair(grid, 3, 1, QStringLiteral("盖销行情:"), txtPriceMarketCancel);
    addPair(grid, 4, 0, QStringLiteral("品种:"), txtStampType);
    addPair(grid, 4, 1, QStringLiteral("收藏市值:"), txtPriceMarketSum);
    const int row = 5;
    auto* descriptionLabel = label(page, QStringLiteral("介绍:"));
    descriptionLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(descriptionLabel, row, 0);
    grid->addWidget(txtDescription, row, 1, 1, 3);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(picture, 0, Qt::AlignHCenter);
    right->addWidget(txtClass);
    right->addWidget(tdgTheme, 1);
    auto* rightBox = new QWidget(page);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(180);
    right->setContentsMargins(0, 0, 0, 0);
    // The right column spans rows 0 through 5 (row + 1 rows) in column 4, beside both pairs of
    // field columns.
    grid->addWidget(rightBox, 0, 4, row + 1, 1);

    // Row by row, then the column beside the rows; each lookup box's button right after its box.
    paneBoxes::tabChain({txtStampName, txtStampCode, txtPublishDate, txtPriceOri, txtValueMoney, sideButtons[3],
                         txtUnit, sideButtons[2], txtPriceMarketNew, txtPriceMarketCancel, txtStampType, sideButtons[1],
                         txtPriceMarketSum, txtDescription, txtClass, sideButtons[0], tdgTheme});

    // The picture, the class and at least a few theme rows always fit beside the fields.
    tdgTheme->setMinimumHeight(tdgTheme->verticalHeader()->defaultSectionSize() * 4);
    // The minimum height is the picture, plus the class box, plus four theme rows, plus 24 for
    // margins and spacing; a shorter pane scrolls instead of crushing the grid.
    page->setMinimumHeight(picture->height() + txtClass->sizeHint().height() + tdgTheme->minimumHeight() + 24);
    // The page is handed to the scroll area only once its layout is complete.
    setWidget(page);
}

void StampDetailsTab::initThemes() {
    std::vector<GridColumn> columns;
    columns.push_back(themeColumn("tick", QString(), 2, GridColumn::Format::CheckBox, true, 350, false));
    columns.push_back(themeColumn("theme_id", QStringLiteral("id"), 0, GridColumn::Format::None, false, 600, false));
    columns.push_back(
        themeColumn("theme_name", QStringLiteral("题材/专题"), 0, GridColumn::Format::None, true, 600, true));
    tdgTheme->setGridColumns(std::move(columns));

    // The rows come from gxTheme as it is now. themesLoaded is a new array filled by copying, so
    // later ticks in themes never reach it.
    themes = stampItem::makeThemeArray(*gxTheme);
    themesLoaded = std::make_shared<XArray>();
    modXArrayDB::copyXArray(*themes, *themesLoaded);
    // The grid holds the same pointer as themes; loadThemes replaces the contents in place so the
    // grid keeps showing them.
    tdgTheme->setArray(themes);
}

void StampDetailsTab::styleThemes() {
    const clsAppStyle& s = gAppStyle();
    modCommon::setGridStyle(tdgTheme, 5);
    tdgTheme->setAlternatingRowColors(false);
    const QColor hasYes = modCommon::toQColor(s.TdgStampHasYesBackColor);
    const QColor hasNo = modCommon::toQColor(s.TdgStampHasNoBackColor);
    // Setting the palette's Base colour to the unticked colour makes the empty space below the
    // rows match unticked rows.
    if (hasNo.isValid()) {
        QPalette pal = tdgTheme->palette();
        pal.setColor(QPalette::Base, hasNo);
        tdgTheme->setPalette(pal);
    }
    // Column 0 is the tick: a non-zero value paints the row hasYes, zero paints it hasNo. A row
    // past the end of the array answers false, leaving the grid's own style; the same happens when
    // themes is null.
    tdgTheme->setRowStyler([this, hasYes, hasNo](int row, CellStyle& style) {
        if (!themes || row >= themes->rowCount()) return false;
        style.background = themes->valueOr(row, 0).toInt() != 0 ? hasYes : hasNo;
        return true;
    });
}

void StampDetailsTab::loadThemes(RecordId stampId) {
    // A theme added, renamed or deleted since the rows were made: they are made again from the
    // themes as they are now (in place, so every holder of the array sees them).
    const XArrayPtr now = stampItem::makeThemeArray(*gxTheme);
    // Only count, id and name are compared; ticks in column 0 are reset by tickThemes right after.
    // For example, 12 rows now against 13 shown forces a rebuild.
    bool same = now->rowCount() == themes->rowCount();
    for (int r = 0; same && r < now->rowCount(); ++r)
        same = now->value(r, 1) == themes->value(r, 1) && now->value(r, 2) == themes->value(r, 2);
    if (!same) *themes = std::move(*now);
    // The stamp's theme ids are read on the shared connection, then the matching rows are ticked.
    stampItem::tickThemes(*themes, stampItem::stampThemeIds(modCommonDB::gConn(), stampId));
    tdgTheme->refresh();
    // The copy is taken after ticking, so a freshly loaded stamp shows no changed themes.
    markThemesSaved();
}

void StampDetailsTab::clearThemes() {
    // An empty id set unticks every row.
    stampItem::tickThemes(*themes, {});
    tdgTheme->refresh();
    markThemesSaved();
}

void StampDetailsTab::markThemesSaved() {
    // The values are copied into the existing themesLoaded rather than sharing the pointer, so the
    // two arrays stay independent.
    modXArrayDB::copyXArray(*themes, *themesLoaded);
}
