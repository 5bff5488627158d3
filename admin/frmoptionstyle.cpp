/*
 * Builds the look-and-feel dialog: five tabs of colour swatches, combo boxes, check boxes and
 * radio buttons that edit m_edit, a copy of the global clsAppStyle taken when the dialog opens.
 * Every control writes its field straight into m_edit and calls refreshDemos, which lays the edits
 * over a fresh copy of the global looks and restyles a demo tab widget and three demo grids
 * sharing two sample rows. Only OK copies m_edit into the global style, saves it and calls the
 * restyler; Cancel leaves the global style as it was. m_loading mutes the control handlers while
 * showValues fills the controls.
 */
#include "admin/frmoptionstyle.h"

#include "admin/core/appstyleedit.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/twips.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/okcancelrow.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// A small coloured panel that opens the colour picker when clicked.
class ColourSwatch : public QPushButton {
public:
    explicit ColourSwatch(QWidget* parent) : QPushButton(parent) {
        setFixedSize(56, 20);
        // The swatch is reached by Tab but does not take focus when clicked.
        setFocusPolicy(Qt::TabFocus);
    }
    // Takes a colour in the form modCommon::toQColor reads; a value it turns into a valid colour
    // paints the button and names it in the tooltip as upper-case hex such as "#FF8000", while an
    // invalid one clears both.
    void showColour(qint32 bgr) {
        const QColor c = modCommon::toQColor(bgr);
        // The theme's own colour (-1) shows as a plain button.
        setStyleSheet(
            c.isValid()
                ? QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }").arg(c.name())
                : QString());
        setToolTip(c.isValid() ? c.name().toUpper() : QString());
    }
};

namespace {

constexpr qint32 kBlack = 0;

QLabel* label(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

// The demo rows shared by the three demo grids: a held stamp bought, one not held sold.
XArrayPtr demoRows() {
    // One array serves all three grids, so row indexes in the row stylers refer to these two rows:
    // column 1 holds the count the stamp page tests (1 held, 0 not) and column 2 the item text the
    // history page tests.
    auto rows = std::make_shared<XArray>(2, 3);
    const char* cells[2][3] = {{"1", "1", "购入"}, {"2", "0", "售出"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            rows->setValue(r, c, QString::fromUtf8(cells[r][c]));
    return rows;
}

void initDemoColumns(ListGrid* grid) {
    std::vector<GridColumn> columns;
    const char* fields[3][2] = {{"demo_no", "No."}, {"demo_count", "收藏数量"}, {"demo_item", "项目"}};
    for (const auto& f : fields) {
        GridColumn c;
        c.dataField = QString::fromLatin1(f[0]);
        c.caption = QString::fromUtf8(f[1]);
        c.widthTwips = 1500;
        columns.push_back(c);
    }
    grid->setGridColumns(std::move(columns));
}

} // namespace

frmOptionStyle::frmOptionStyle(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptionStyle"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("界面风格设置"));
    // Held as a function, so pickColor calls whatever is stored there; the default opens the modal
    // QColorDialog, which returns an invalid colour when cancelled.
    colourPicker = [this](const QColor& initial) {
        return QColorDialog::getColor(initial, this, QStringLiteral("颜色"));
    };
    Form_Load();
}

frmOptionStyle::~frmOptionStyle() = default;

void frmOptionStyle::Form_Load() {
    // m_edit is a copy; the global style does not change until SaveStyle.
    m_edit = gAppStyle();
    // A damaged value must not keep the editor shut: it opens on the nearest valid value, and
    // OK stores that repair.
    const QStringList clamped = AppStyleEdit::prepareForEditing(m_edit);
    // The demo rows are made before the pages, since the grid pages bind them while being built.
    m_demoRows = demoRows();

    auto* ceMain = new QWidget(this);
    ceMain->setObjectName(QStringLiteral("ceMain"));
    tabMain = new QTabWidget(ceMain);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    tabMain->addTab(initGeneralPage(), QStringLiteral("常规"));
    tabMain->addTab(initTabPage(), QStringLiteral("选项卡"));
    tabMain->addTab(initTdgCommonPage(), QStringLiteral("通用列表"));
    tabMain->addTab(initTdgStampPage(), QStringLiteral("邮品列表"));
    tabMain->addTab(initTdgHistoryPage(), QStringLiteral("收藏历史列表"));
    modCommon::setTabStyle(tabMain);

    const OkCancelRow buttons = okCancelRow(ceMain);
    cmdOk = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* mainLayout = new QVBoxLayout(ceMain);
    mainLayout->addWidget(tabMain, 1);
    mainLayout->addLayout(buttons.layout);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ceMain);
    resize(twips::toPixels(6855) + 60, twips::toPixels(4830) + 40);

    connect(cmdOk, &QPushButton::clicked, this, &frmOptionStyle::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Order matters: showValues needs every control and refreshDemos every demo widget, so both
    // run only after all five pages exist; the warning about repaired values comes last, over a
    // filled dialog.
    showValues();
    refreshDemos();
    if (!clamped.isEmpty())
        Msg::warning(QStringLiteral("界面风格设置中有超出范围的值，已改为最接近的有效值（按“确定”保存）：\n") +
                     clamped.join(QLatin1Char('\n')));
}

// The swatch is registered under its object name, "ce" plus a setting's name, which is how
// swatchColour finds the colour it shows; a name matching no colour setting shows as the theme's
// plain button.
ColourSwatch* frmOptionStyle::addSwatch(const QString& name) {
    auto* swatch = new ColourSwatch(this);
    swatch->setObjectName(name);
    m_swatches.insert(name, swatch);
    connect(swatch, &QPushButton::clicked, this, [this, name] { pickColor(name); });
    return swatch;
}

QWidget* frmOptionStyle::initGeneralPage() {
    auto* page = new QWidget;
    auto* style = new QGroupBox(QStringLiteral("界面风格:"), page);
    cboStyleTemplet = new QComboBox(style);
    cboStyleTemplet->setObjectName(QStringLiteral("cboStyleTemplet"));
    for (const AppStyleEdit::StyleTemplate& t : AppStyleEdit::templates())
        cboStyleTemplet->addItem(t.name, t.colour);
    // The template box starts on its first item each time and is not set by showValues, so it does
    // not reflect the current colour.
    cboStyleTemplet->setCurrentIndex(0);
    auto* g1 = new QGridLayout(style);
    g1->addWidget(label("风格颜色:", style), 0, 0);
    g1->addWidget(addSwatch(QStringLiteral("ceStyleColor")), 0, 1);
    g1->addWidget(label("风格模板:", style), 1, 0);
    g1->addWidget(cboStyleTemplet, 1, 1);
    g1->setColumnStretch(2, 1);

    auto* input = new QGroupBox(QStringLiteral("输入项背景色"), page);
    auto* g2 = new QGridLayout(input);
    g2->addWidget(label("必填项背景:", input), 0, 0);
    g2->addWidget(addSwatch(QStringLiteral("ceNeedBackColor")), 0, 1);
    g2->addWidget(label("可选项背色:", input), 1, 0);
    g2->addWidget(addSwatch(QStringLiteral("ceOptionalBackColor")), 1, 1);
    g2->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(style);
    layout->addWidget(input);
    layout->addStretch();

    // A template only sets the style colour with its cascade; "无" sets nothing.
    connect(cboStyleTemplet, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // activated fires only on a user's choice, so setting the index in code never applies a
        // template; index 0 applies nothing, and choosing the same template again applies it
        // again.
        if (index > 0) setColor(QStringLiteral("ceStyleColor"), AppStyleEdit::templates().at(index).colour);
    });
    return page;
}

QWidget* frmOptionStyle::initTabPage() {
    auto* page = new QWidget;
    auto makeList = [this, page](QComboBox*& box, const char* name, const QStringList& items,
                                 qint32 clsAppStyle::*member) {
        box = new QComboBox(page);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        // The pointer to member lets one handler serve each list: the chosen index is stored as
        // the field's value, and showValues sets the index from the field, so each list's item
        // order must match the stored codes. Index -1, from a cleared box, is ignored.
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, member](int index) {
            if (m_loading || index < 0) return;
            m_edit.*member = index;
            refreshDemos();
        });
    };
    makeList(cboTabAppearance, "cboTabAppearance", AppStyleEdit::tabAppearanceItems(), &clsAppStyle::TabAppearance);
    makeList(cboTabCaptionStyle, "cboTabCaptionStyle", AppStyleEdit::tabCaptionStyleItems(),
             &clsAppStyle::TabCaptionStyle);
    makeList(cboTabPosition, "cboTabPosition", AppStyleEdit::tabPositionItems(), &clsAppStyle::TabPosition);
    makeList(cboTabStyle, "cboTabStyle", AppStyleEdit::tabStyleItems(), &clsAppStyle::TabStyle);
    auto makeFlag = [this, page](QCheckBox*& box, const char* name, const char* caption, qint32 clsAppStyle::*member) {
        box = new QCheckBox(QString::fromUtf8(caption), page);
        box->setObjectName(QString::fromLatin1(name));
        connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
            if (m_loading) return;
            // Check boxes store 1 or 0; showValues treats any non-zero value as checked.
            m_edit.*member = on ? 1 : 0;
            refreshDemos();
        });
    };
    makeFlag(chkTabBoldCurr, "chkTabBoldCurr", "当前标题粗体", &clsAppStyle::TabBoldCurr);
    makeFlag(chkTabShowFocusRect, "chkTabShowFocusRect", "显示焦点虚线框", &clsAppStyle::TabShowFocusRect);

    tabDemo = new QTabWidget(page);
    tabDemo->setObjectName(QStringLiteral("tabDemo"));
    // The demo tabs are empty pages; only their tab bar shows the chosen style.
    for (const char* caption : {"选项1", "选项2", "选项3"})
        tabDemo->addTab(new QWidget, QString::fromUtf8(caption));

    auto* grid = new QGridLayout;
    grid->addWidget(label("外观:", page), 0, 0);
    grid->addWidget(cboTabAppearance, 0, 1);
    grid->addWidget(label("标题样式:", page), 0, 2);
    grid->addWidget(cboTabCaptionStyle, 0, 3);
    grid->addWidget(label("位置:", page), 1, 0);
    grid->addWidget(cboTabPosition, 1, 1);
    grid->addWidget(label("样式:", page), 1, 2);
    grid->addWidget(cboTabStyle, 1, 3);
    grid->addWidget(chkTabBoldCurr, 2, 1);
    grid->addWidget(chkTabShowFocusRect, 2, 3);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(label("示例:", page));
    layout->addWidget(tabDemo, 1);
    return page;
}

QWidget* frmOptionStyle::initTdgCommonPage() {
    auto* page = new QWidget;
    auto* frame = new QGroupBox(QStringLiteral("通用"), page);
    chkTdgAlternatingRowStyle = new QCheckBox(QStringLiteral("奇偶行交替色"), frame);
    chkTdgAlternatingRowStyle->setObjectName(QStringLiteral("chkTdgAlternatingRowStyle"));
    chkTdgEmptyRows = new QCheckBox(QStringLiteral("显示空行"), frame);
    chkTdgEmptyRows->setObjectName(QStringLiteral("chkTdgEmptyRows"));
    cboTdgMarqueeStyle = new QComboBox(frame);
    cboTdgMarqueeStyle->setObjectName(QStringLiteral("cboTdgMarqueeStyle"));
    cboTdgMarqueeStyle->addItems(AppStyleEdit::marqueeItems());
    auto* g = new QGridLayout(frame);
    g->addWidget(chkTdgAlternatingRowStyle, 0, 0, 1, 2);
    g->addWidget(chkTdgEmptyRows, 0, 2, 1, 2);
    g->addWidget(label("偶数行背景:", frame), 1, 0);
    g->addWidget(addSwatch(QStringLiteral("ceTdgEvenBackColor")), 1, 1);
    g->addWidget(label("选取框样式:", frame), 1, 2);
    g->addWidget(cboTdgMarqueeStyle, 1, 3);
    g->addWidget(label("奇数行背景:", frame), 2, 0);
    g->addWidget(addSwatch(QStringLiteral("ceTdgOddBackColor")), 2, 1);
    g->setColumnStretch(3, 1);

    tdgDemoCommon = new ListGrid(page);
    tdgDemoCommon->setObjectName(QStringLiteral("tdgDemoCommon"));
    initDemoColumns(tdgDemoCommon);
    tdgDemoCommon->setArray(m_demoRows);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addWidget(label("示例:", page));
    layout->addWidget(tdgDemoCommon, 1);

    connect(chkTdgAlternatingRowStyle, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading) return;
        m_edit.TdgAlternatingRowStyle = on ? 1 : 0;
        refreshDemos();
    });
    connect(chkTdgEmptyRows, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading) return;
        m_edit.TdgEmptyRows = on ? 1 : 0;
        refreshDemos();
    });
    connect(cboTdgMarqueeStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (m_loading || index < 0) return;
        // The marquee list index is not the stored value: modCommon converts index to style here
        // and style to index in showValues.
        m_edit.TdgMarqueeStyle = modCommon::indexToMarqueeStyle(index);
        refreshDemos();
    });
    return page;
}

// Serves both the stamp and history pages: c names the controls, the four colour fields and the
// field that chooses between back and text colours, and isFirstKind decides which pair a demo row
// takes. The radio buttons and grid are handed back through opt and grid.
QWidget* frmOptionStyle::initRowColourPage(const RowColours& c, QRadioButton* (&opt)[2], ListGrid*& grid) {
    auto* page = new QWidget;
    auto* frame = new QGroupBox(QStringLiteral("列表风格"), page);
    opt[0] = new QRadioButton(QStringLiteral("按背景区分"), frame);
    opt[1] = new QRadioButton(QStringLiteral("按文字区分"), frame);
    auto* g = new QGridLayout(frame);
    for (int i = 0; i < 2; ++i) {
        opt[i]->setObjectName(QString::fromLatin1(c.optionName) + QString::number(i));
        g->addWidget(opt[i], 0, 2 * i, 1, 2);
    }
    // Back colours on the first line, text colours on the second; the first kind on the left.
    for (int i = 0; i < 4; ++i) {
        g->addWidget(label(c.labels[i], frame), 1 + i / 2, 2 * (i % 2));
        g->addWidget(addSwatch(QStringLiteral("ce") + QString::fromLatin1(c.keys[i])), 1 + i / 2, 2 * (i % 2) + 1);
    }
    g->setColumnStretch(4, 1);

    grid = new ListGrid(page);
    grid->setObjectName(QString::fromLatin1(c.gridName));
    initDemoColumns(grid);
    grid->setArray(m_demoRows);
    // c is captured by value because it is a local of the calling page builder. With difference
    // type 0 a row takes the first or second back colour on black text; otherwise it takes the
    // third or fourth text colour and keeps the grid's background. The styler reads m_edit, so the
    // demo rows follow each edit.
    grid->setRowStyler([this, c](int row, CellStyle& style) {
        const bool first = c.isFirstKind(*m_demoRows, row);
        if (m_edit.*c.diffType == 0) {
            style.background = modCommon::toQColor(m_edit.*(first ? c.colours[0] : c.colours[1]));
            style.foreground = modCommon::toQColor(kBlack);
        } else {
            style.foreground = modCommon::toQColor(m_edit.*(first ? c.colours[2] : c.colours[3]));
        }
        return true;
    });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addWidget(label("示例:", page));
    layout->addWidget(grid, 1);

    for (int i = 0; i < 2; ++i)
        connect(opt[i], &QRadioButton::toggled, this, [this, i, member = c.diffType](bool on) {
            if (m_loading || !on) return;
            m_edit.*member = i;
            refreshDemos();
        });
    return page;
}

QWidget* frmOptionStyle::initTdgStampPage() {
    RowColours c;
    c.optionName = "optTdgStampDiffType";
    c.gridName = "tdgDemoStamp";
    c.labels = {"已收藏背景:", "未收藏背景:", "已收藏文字:", "未收藏文字:"};
    c.keys = {"TdgStampHasYesBackColor", "TdgStampHasNoBackColor", "TdgStampHasYesForeColor", "TdgStampHasNoForeColor"};
    c.colours = {&clsAppStyle::TdgStampHasYesBackColor, &clsAppStyle::TdgStampHasNoBackColor,
                 &clsAppStyle::TdgStampHasYesForeColor, &clsAppStyle::TdgStampHasNoForeColor};
    c.diffType = &clsAppStyle::TdgStampDiffType;
    // A row with copies counts as held, as in the stamp list.
    c.isFirstKind = [](const XArray& rows, int row) { return rows.valueOr(row, 1).toDouble() > 0; };
    return initRowColourPage(c, optTdgStampDiffType, tdgDemoStamp);
}

QWidget* frmOptionStyle::initTdgHistoryPage() {
    RowColours c;
    c.optionName = "optTdgHistoryDiffType";
    c.gridName = "tdgDemoHistory";
    c.labels = {"购入项背景:", "售出项背景:", "购入项文字:", "售出项文字:"};
    c.keys = {"TdgHistoryInBackColor", "TdgHistoryOutBackColor", "TdgHistoryInForeColor", "TdgHistoryOutForeColor"};
    c.colours = {&clsAppStyle::TdgHistoryInBackColor, &clsAppStyle::TdgHistoryOutBackColor,
                 &clsAppStyle::TdgHistoryInForeColor, &clsAppStyle::TdgHistoryOutForeColor};
    c.diffType = &clsAppStyle::TdgHistoryDiffType;
    c.isFirstKind = [](const XArray& rows, int row) {
        // Row 0 ("购入") takes the first pair of colours, row 1 ("售出") the second.
        return rows.valueOr(row, 2).toString() == QStringLiteral("购入");
    };
    return initRowColourPage(c, optTdgHistoryDiffType, tdgDemoHistory);
}

void frmOptionStyle::showValues() {
    // m_loading stops the handlers of the controls set below from writing back into m_edit and
    // redrawing the demos for each one; it is cleared at the end so later edits register.
    m_loading = true;
    for (auto it = m_swatches.cbegin(); it != m_swatches.cend(); ++it)
        it.value()->showColour(swatchColour(it.key()));
    cboTabAppearance->setCurrentIndex(m_edit.TabAppearance);
    cboTabCaptionStyle->setCurrentIndex(m_edit.TabCaptionStyle);
    cboTabPosition->setCurrentIndex(m_edit.TabPosition);
    cboTabStyle->setCurrentIndex(m_edit.TabStyle);
    chkTabShowFocusRect->setChecked(m_edit.TabShowFocusRect != 0);
    chkTabBoldCurr->setChecked(m_edit.TabBoldCurr != 0);
    chkTdgAlternatingRowStyle->setChecked(m_edit.TdgAlternatingRowStyle != 0);
    chkTdgEmptyRows->setChecked(m_edit.TdgEmptyRows != 0);
    cboTdgMarqueeStyle->setCurrentIndex(modCommon::marqueeStyleToIndex(m_edit.TdgMarqueeStyle));
    // Any non-zero difference type checks the second button, so a stored 2 shows as text colours.
    optTdgStampDiffType[m_edit.TdgStampDiffType != 0 ? 1 : 0]->setChecked(true);
    optTdgHistoryDiffType[m_edit.TdgHistoryDiffType != 0 ? 1 : 0]->setChecked(true);
    m_loading = false;
}

// Looks up the colour setting whose name, prefixed with "ce", is the swatch's name; a name
// matching no colour setting gives -1, the theme's own colour.
qint32 frmOptionStyle::swatchColour(const QString& name) const {
    for (const AppStyleEdit::Setting& s : AppStyleEdit::settings())
        if (s.kind == AppStyleEdit::Kind::Colour && name == QLatin1String("ce") + QLatin1String(s.name))
            return m_edit.*s.member;
    return -1;
}

void frmOptionStyle::pickColor(const QString& name) {
    if (!m_swatches.contains(name) || !colourPicker) return;
    // The picker opens on the colour last chosen in this opening, at first on the swatch's own.
    const QColor initial = m_lastPicked.isValid() ? m_lastPicked : modCommon::toQColor(swatchColour(name));
    // An invalid start, such as the theme colour -1 with nothing picked yet, opens the picker on
    // white.
    const QColor chosen = colourPicker(initial.isValid() ? initial : QColor(Qt::white));
    if (!chosen.isValid()) return; // cancelled: the swatch keeps its colour
    m_lastPicked = chosen;
    setColor(name, modCommon::fromQColor(chosen));
}

void frmOptionStyle::setColor(const QString& name, qint32 colour) {
    // AppStyleEdit::setColor answers whether it took the colour; when it did, every swatch is
    // redrawn, since one colour can change others with it, as the style colour does through its
    // cascade.
    if (!AppStyleEdit::setColor(m_edit, name, colour)) return;
    for (auto it = m_swatches.cbegin(); it != m_swatches.cend(); ++it)
        it.value()->showColour(swatchColour(it.key()));
    refreshDemos();
}

void frmOptionStyle::applyTdgStyle(ListGrid* grid, const clsAppStyle& looks) {
    modCommon::setGridStyle(grid, -1, looks);
}

void frmOptionStyle::refreshDemos() {
    // The demos show what the lists will show once OK has saved the edited looks.
    clsAppStyle looks = gAppStyle();
    AppStyleEdit::save(m_edit, looks);

    modCommon::setTabStyle(tabDemo, looks);
    applyTdgStyle(tdgDemoCommon, looks);

    applyTdgStyle(tdgDemoStamp, looks);
    auto plainBase = [](ListGrid* grid, qint32 colour) {
        // Rows told apart by back colour: alternating colours would blur them.
        grid->setAlternatingRowColors(false);
        const QColor base = modCommon::toQColor(colour);
        if (!base.isValid()) return;
        QPalette pal = grid->palette();
        pal.setColor(QPalette::Base, base);
        grid->setPalette(pal);
    };
    // With back-colour difference, alternating rows go off and the grid base takes the second
    // kind's back colour; an invalid colour leaves the palette as it was.
    if (looks.TdgStampDiffType == 0) plainBase(tdgDemoStamp, looks.TdgStampHasNoBackColor);
    applyTdgStyle(tdgDemoHistory, looks);
    if (looks.TdgHistoryDiffType == 0) plainBase(tdgDemoHistory, looks.TdgHistoryOutBackColor);
    for (ListGrid* grid : {tdgDemoCommon, tdgDemoStamp, tdgDemoHistory}) {
        // Two rows only: a highlighted one would hide the row colours being chosen; a click
        // shows the marquee.
        if (grid->selectionModel()) grid->selectionModel()->clearSelection();
        grid->viewport()->update();
    }
}

bool frmOptionStyle::SaveStyle() {
    // AppStyleEdit::save copies m_edit into the global style and answers whether anything changed;
    // with no change and no looks left unsaved before, nothing is written and the answer is false.
    const bool changed = AppStyleEdit::save(m_edit, gAppStyle());
    // Looks a full disk refused earlier are saved again, changed since or not.
    if (!changed && !AppStyleEdit::looksUnsaved()) return false;
    gAppStyle().SaveData();
    // The save says nothing of a refusal but its message: the file itself tells.
    AppStyleEdit::setLooksUnsaved(!AppStyleEdit::fileHoldsLooks(gAppStyle()));
    // m_restyler, when set, is called only after a write.
    if (m_restyler) m_restyler();
    return true;
}

void frmOptionStyle::cmdOk_Click() {
    try {
        // SaveStyle's answer is not used; the dialog closes in every case, after any exception has
        // been reported.
        SaveStyle();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmOptionStyle.cmdOk_Click()"), e);
    }
    accept();
}
