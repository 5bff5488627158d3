/*
 * The view of one stamp builds four tabs in the order details, big picture, price history and
 * trades, then binds their boxes to m_form under the names the edit half tests. loadItem reads a
 * StampRecord for the current quotation set and writes each value through a setter that also
 * records it as loaded. reloadTabs then fills the themes, trades, quotations and statistics for
 * that id. The lookup boxes keep a code in their tag and show the name from the global class
 * arrays. m_readOnly decides the colours, which boxes can be edited, what clearing leaves behind
 * and what a lookup dialog may do.
 */
#include "stamps/stampitemview.h"

#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/datebox.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/longtextbox.h"
#include "app/ui/memobox.h"
#include "app/ui/picturepair.h"
#include "app/ui/telvonpicturebox.h"
#include "app/ui/widgethelpers.h"
#include "classes/core/modclass.h"
#include "classes/frmbaseinfo.h"
#include "stamps/core/modquotation.h"
#include "stamps/core/stampedit.h"
#include "stamps/core/stampitemdata.h"
#include "stamps/stampquotationtab.h"
#include "stamps/stamptradestab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// A function-local static shared by every pane, so setOrderViewer replaces the viewer for all of
// them at once.
ItemPaneBase::OrderViewer& orderViewer() {
    static ItemPaneBase::OrderViewer viewer;
    return viewer;
}

// The form calls the returned function to turn a lookup box's code into the name it shows.
RecordForm::NameOf nameIn(const XArrayPtr& classes) {
    // The global arrays are reloaded in place, so holding the pointer sees every reload.
    return [classes](const QString& code) { return modClass::getClassName(*classes, code); };
}

// The code of a class array's first row (arrays are in list order); "" for an empty list.
QString firstCode(const XArray& classes) {
    return classes.rowCount() > 0 ? classes.value(0, modClass::kClassCode).toString() : QString();
}

} // namespace

// --- Creation ----------------------------------------------------------------------------------

StampItemView::StampItemView(QWidget* parent) : ItemPaneBase(parent, "StampItemTab") {
    addTabPanel();

    // The order of these calls fixes the tab indexes: details 0, big picture 1, price history 2,
    // trades 3.
    buildDetailsTab();
    // Clicking back from the big picture returns to the details tab, and mouse releases on it go
    // to MouseUp.
    imgBig = picturePair::addBigTab(
        tabMain, QStringLiteral("原图欣赏"), [this] { setCurrTab(0); },
        [this](int button, int shift, float x, float y) { MouseUp(button, shift, x, y); });
    m_quotation = new StampQuotationTab(tabMain);
    m_trades = new StampTradesTab(tabMain);
    // The trades button opens the order of the history grid's row through the shared viewer.
    connect(m_trades->cmdOrderView, &QPushButton::clicked, this,
            [this] { openOrderOf(m_trades->tdgHistory, orderViewer()); });
    // Binding needs both the details and the trades tab, since memo and the scattered box live on
    // the trades tab.
    bindForm();
    tabMain->setCurrentIndex(0);
    // The pane starts with the look of the current m_readOnly value.
    applyReadOnlyLook();
}

StampItemView::~StampItemView() = default;

void StampItemView::buildDetailsTab() {
    m_details = new StampDetailsTab(tabMain);
    addSmallPicture(m_details->page(), 170, 150, 1);
    // The publish date box is watched under its caption.
    watchDateBox(m_details->txtPublishDate, QStringLiteral("发行日期"));
    // The lookup boxes' side buttons open the class or reference-list dialog.
    for (int i = 0; i < StampDetailsTab::kLookups; ++i) {
        // The table name is captured by value in each button's lambda, so every button opens its
        // own table.
        const QString table = QString::fromLatin1(StampDetailsTab::kLookupTables[i]);
        QToolButton* button = addSideButton(m_details->lookupBox(i), QStringLiteral("cmdLookup_") + table);
        connect(button, &QToolButton::clicked, this, [this, table] { openLookup(table); });
        m_lookupButtons[i] = button;
    }
    // Layout runs after all lookup buttons exist, since it receives the filled button array.
    m_details->layOut(imgSmall, m_lookupButtons);
    tabMain->addTab(m_details, QStringLiteral("详细信息"));
}

void StampItemView::setOrderViewer(OrderViewer viewer) {
    orderViewer() = std::move(viewer);
}

void StampItemView::openLookup(const QString& table) {
    static const QString ctx = QStringLiteral("StampItemTab.openLookup()");
    try {
        if (table == QLatin1String("tStampClass")) {
            frmClass dialog(window());
            // The class dialog picks with this pane as the ClassPickHost, so a chosen class
            // arrives through the host rather than after exec.
            dialog.setActionType(table, gxStampClass, frmClass::ModePick, nullptr, nullptr, this);
            dialog.exec();
            return;
        }
        // Any table other than tTypeClass or tUnitClass falls to the currency box.
        QLineEdit* box = table == QLatin1String("tTypeClass")   ? m_details->txtStampType
                         : table == QLatin1String("tUnitClass") ? m_details->txtUnit
                                                                : m_details->txtValueMoney;
        // A pick writes the box's text and tag and leaves the code kept at load, so the record
        // counts as changed.
        frmBaseInfo dialog(window());
        // An editable pane lets the list write its pick into the box.
        dialog.setTableName(table, !m_readOnly, box);
        dialog.exec();
        followLookup(table, box);
    } catch (const std::exception& e) {
        // Errors are reported with this method's context and not passed on.
        modCommon::reportError(ctx, e);
    }
}

void StampItemView::followLookup(const QString& table, QLineEdit* box) {
    // The picker writes its list as the 基础资料 window does: the box follows what it wrote, as a
    // window follows a write made elsewhere. A rename is shown and is no change of the record's.
    const QString field = box == m_details->txtStampType ? QStringLiteral("type")
                          : box == m_details->txtUnit    ? QStringLiteral("unit")
                                                         : QStringLiteral("money");
    // The field and caption follow the box's identity, and any box other than type or unit is
    // treated as the currency.
    const QString caption = box == m_details->txtStampType ? QStringLiteral("品种")
                            : box == m_details->txtUnit    ? QStringLiteral("单位")
                                                           : QStringLiteral("币种");
    const QString code = modCommon::tagOf(box);
    bool whole = false;
    // The tag must be a whole number once trimmed: " 7 " queries code 7, while an empty or
    // non-numeric tag returns without a query.
    const qint64 value = code.trimmed().toLongLong(&whole);
    if (!whole) return;
    const QVariant name = modCommonDB::gConn().scalar(
        QStringLiteral("SELECT class_name FROM ") + table + QStringLiteral(" WHERE class_code=?"), {value});
    // An invalid scalar means no row holds the code any more.
    if (!name.isValid()) {
        const QString gone = box->text();
        // An empty pick clears the box while leaving the loaded code, so the record counts as
        // changed. The old name is read first so the warning can show it.
        m_form.pick(field, QString());
        modCommon::msgWarning(QStringLiteral("%1“%2”已被删除，请重新选择%1!").arg(caption, gone));
        return;
    }
    // Only the text is rewritten; the tag and the loaded code stay, so the form's code comparison
    // is unchanged.
    if (box->text() != name.toString()) box->setText(name.toString());
}

void StampItemView::bindForm() {
    using Kind = RecordForm::Kind;
    // The four lookups compare codes and show names through nameIn. The other fields are typed, so
    // numbers, dates and check states compare by their kind.
    m_form.addLookup(QStringLiteral("class"), m_details->txtClass, nameIn(gxStampClass));
    m_form.addLookup(QStringLiteral("unit"), m_details->txtUnit, nameIn(gxUnitClass));
    m_form.addLookup(QStringLiteral("type"), m_details->txtStampType, nameIn(gxTypeClass));
    m_form.addLookup(QStringLiteral("money"), m_details->txtValueMoney, nameIn(gxMoneyClass));
    m_form.addField(QStringLiteral("stampName"), Kind::Text, m_details->txtStampName);
    m_form.addField(QStringLiteral("stampCode"), Kind::Text, m_details->txtStampCode);
    m_form.addField(QStringLiteral("publishDate"), Kind::Date, m_details->txtPublishDate);
    m_form.addField(QStringLiteral("priceOri"), Kind::Number, m_details->txtPriceOri);
    m_form.addField(QStringLiteral("description"), Kind::Text, m_details->txtDescription);
    m_form.addField(QStringLiteral("memo"), Kind::Text, m_trades->txtMemo);
    m_form.addField(QStringLiteral("hasScattered"), Kind::Check, m_trades->chkHasScattered);
    // The market prices are bound too so that QuotationChanged can see them; ItemChanged leaves
    // these two names out.
    m_form.addField(kFieldMintPrice, Kind::Number, m_details->txtPriceMarketNew);
    m_form.addField(kFieldUsedPrice, Kind::Number, m_details->txtPriceMarketCancel);
}

// --- Set-up ------------------------------------------------------------------------------------

void StampItemView::Init(bool readOnly) {
    // The code and name labels take their wording from the current language.
    m_details->lblStampCode->setText(modCommon::addColon(gLang().STAMP_CODE));
    m_details->lblStampName->setText(modCommon::addColon(gLang().NAME));
    // This also sets the theme grid's editability and the scattered box through applyReadOnlyLook.
    setItemReadOnly(readOnly);
    m_details->initThemes();
    m_trades->init();
    m_quotation->init();
}

void StampItemView::SetStyle() {
    static const QString ctx = QStringLiteral("StampItemTab.SetStyle()");
    // Errors are reported with this method's context and not passed on.
    try {
        const clsAppStyle& s = gAppStyle();
        modCommon::setTabStyle(tabMain);
        m_details->styleThemes();
        m_trades->applyStyle();
        modCommon::setGridStyle(m_quotation->tdgQuotation);
        setBackColorNeed(s.NeedBackColor);
        setBackColorOptional(s.OptionalBackColor);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

// --- Read-only switch and colours ---------------------------------------------------------------

void StampItemView::setReadOnly(bool readOnly) {
    // The flag is stored before the look is reapplied, because applyReadOnlyLook reads it.
    m_readOnly = readOnly;
    applyReadOnlyLook();
}

void StampItemView::applyReadOnlyLook() {
    // This does nothing until both tabs exist.
    if (!m_details || !m_trades) return;
    const StampDetailsTab& d = *m_details;
    // The stored colours are 0x00BBGGRR values, converted to QColor here.
    const QColor need = modCommon::toQColor(m_backColorNeed);
    const QColor optional = modCommon::toQColor(m_backColorOptional);
    const QColor locked = modCommon::toQColor(m_backColorReadOnly);
    QWidget* required[] = {d.txtStampName, d.txtStampCode, d.txtPriceOri, d.txtPriceMarketNew, d.txtPriceMarketCancel};
    QWidget* lookups[] = {d.txtClass, d.txtUnit, d.txtStampType, d.txtValueMoney};
    QWidget* optionals[] = {d.txtPublishDate, d.txtDescription, m_trades->txtMemo};
    for (QWidget* w : required)
        modCommon::setReadOnly(w, m_readOnly, m_readOnly ? locked : need);
    // Lookup boxes are always read-only and change only through their side buttons. They take the
    // required colour when editable, so an editable txtClass is locked yet coloured like
    // txtStampName.
    for (QWidget* w : lookups)
        modCommon::setReadOnly(w, true, m_readOnly ? locked : need);
    for (QWidget* w : optionals)
        modCommon::setReadOnly(w, m_readOnly, m_readOnly ? locked : optional);
    d.tdgTheme->setEditable(!m_readOnly);
    m_trades->chkHasScattered->setEnabled(!m_readOnly);
}

// --- Record properties -------------------------------------------------------------------------

QString StampItemView::StampCode() const {
    return m_details->txtStampCode->text();
}

void StampItemView::setStampCode(const QString& code) {
    modCommon::setTagText(m_details->txtStampCode, code);
}

QString StampItemView::StampName() const {
    return m_details->txtStampName->text();
}

void StampItemView::setStampName(const QString& name) {
    modCommon::setTagText(m_details->txtStampName, name);
}

QString StampItemView::classCode() const {
    // The class code is the tag; ClassName reads the shown text.
    return modCommon::tagOf(m_details->txtClass);
}

void StampItemView::setClassCode(const QString& code, bool isSetOriValue) {
    if (isSetOriValue)
        m_form.load(QStringLiteral("class"), code);
    else
        m_form.pick(QStringLiteral("class"), code);
}

QString StampItemView::ClassName() const {
    return m_details->txtClass->text();
}

QString StampItemView::TypeCode() const {
    return modCommon::tagOf(m_details->txtStampType);
}

void StampItemView::setTypeCode(const QString& code) {
    // Type, unit and currency are always set as loaded, so the defaults clearItem writes do not
    // count as edits.
    m_form.load(QStringLiteral("type"), code);
}

QString StampItemView::UnitCode() const {
    return modCommon::tagOf(m_details->txtUnit);
}

void StampItemView::setUnitCode(const QString& code) {
    m_form.load(QStringLiteral("unit"), code);
}

QString StampItemView::UnitName() const {
    return m_details->txtUnit->text();
}

QString StampItemView::ValueMoneyCode() const {
    return modCommon::tagOf(m_details->txtValueMoney);
}

void StampItemView::setValueMoneyCode(const QString& code) {
    m_form.load(QStringLiteral("money"), code);
}

QString StampItemView::PublishDate() const {
    return dateBox::read(m_details->txtPublishDate);
}

void StampItemView::setPublishDate(const QString& date) {
    modCommon::setTagText(m_details->txtPublishDate, date);
}

QString StampItemView::Description() const {
    return m_details->txtDescription->text();
}

void StampItemView::setDescription(const QString& text) {
    modCommon::setTagText(m_details->txtDescription, text);
}

QString StampItemView::Memo() const {
    return m_trades->txtMemo->text();
}

void StampItemView::setMemo(const QString& text) {
    modCommon::setTagText(m_trades->txtMemo, text);
}

qint16 StampItemView::HasScattered() const {
    // A ticked box reads as 1 and an unticked one as 0.
    return m_trades->chkHasScattered->isChecked() ? 1 : 0;
}

void StampItemView::setHasScattered(int value) {
    // Any nonzero value ticks the box; 2, for example, gives a ticked box with tag "1".
    const bool ticked = value != 0;
    m_trades->chkHasScattered->setChecked(ticked);
    m_trades->chkHasScattered->setProperty("tag", ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

double StampItemView::PriceOri() const {
    return m_details->txtPriceOri->value();
}

void StampItemView::setPriceOri(double value) {
    modCommon::setTagValue(m_details->txtPriceOri, value);
}

double StampItemView::PriceMarketNew() const {
    return m_details->txtPriceMarketNew->value();
}

void StampItemView::setPriceMarketNew(double value) {
    modCommon::setTagValue(m_details->txtPriceMarketNew, value);
}

double StampItemView::PriceMarketCancel() const {
    return m_details->txtPriceMarketCancel->value();
}

void StampItemView::setPriceMarketCancel(double value) {
    modCommon::setTagValue(m_details->txtPriceMarketCancel, value);
}

void StampItemView::setPriceMarketSum(double value) {
    // The sum is kept in the member as well, and PriceMarketSum reads the member rather than the
    // box.
    m_priceMarketSum = value;
    modCommon::setTagValue(m_details->txtPriceMarketSum, value);
}

// --- Loading -----------------------------------------------------------------------------------

QWidget* StampItemView::firstField() const {
    return m_details->txtStampName;
}

void StampItemView::loadItem(RecordId id) {
    // The price set is reset first, so an empty or failed load leaves none. It is set only once a
    // row for that set is found.
    m_priceSet = kNoRecord;
    if (id == kNoRecord) {
        clearItem();
        reloadTabs(kNoRecord);
        return;
    }
    const RecordId priceSet = currentQuotation().id();
    const std::optional<stampItem::StampRecord> found = stampItem::loadStamp(modCommonDB::gConn(), id, priceSet);
    if (!found) {
        // Nothing of the stamp shown before may stay beside tabs that belong to this id.
        clearItem();
        IDCurr = kNoRecord;
        reloadTabs(kNoRecord);
        return;
    }
    const stampItem::StampRecord& s = *found;
    m_priceSet = priceSet;
    // The class is written before IDCurr and the other fields, as a loaded value.
    setClassCode(s.classCode, true);
    IDCurr = s.stampId;
    setStampCode(s.stampCode);
    setStampName(s.stampName);
    setPublishDate(s.publishDate);
    setUnitCode(s.unitCode);
    setTypeCode(s.typeCode);
    setValueMoneyCode(s.valueMoneyCode);
    setDescription(s.remark);
    setHasScattered(s.hasScattered);
    setMemo(s.memo);
    setPriceOri(s.priceOri);
    // The counts and market prices must be set before reloadTabs, because GetStampStat reads them.
    CountNewInit = s.countNewInit;
    CountCancelInit = s.countCancelInit;
    CountNew = s.countNew;
    CountCancel = s.countCancel;
    setPriceMarketNew(s.priceMarketNew);
    setPriceMarketCancel(s.priceMarketCancel);
    setPriceMarketSum(s.priceMarketSum);
    if (s.hasPicture()) {
        // The picture bytes are stored before setImage shows them.
        m_picData = s.pic;
        // A name of the program's own making: the stored extension is only a format hint.
        setImage(QStringLiteral("init"), QStringLiteral("pic.") + s.picExt);
    } else {
        setImage(QStringLiteral("no"), QString());
    }
    // Listeners learn whether the loaded stamp has a picture.
    emit PictureChange(HasPicture() ? QStringLiteral("edit_has") : QStringLiteral("edit_no"));
    reloadTabs(IDCurr);
}

void StampItemView::emptyPane() {
    clearItem();
    // The counts are zeroed before GetStampStat so the statistics show zeros. The tabs are emptied
    // directly instead of being reloaded.
    CountNewInit = CountCancelInit = CountNew = CountCancel = 0;
    m_details->clearThemes();
    m_trades->clearHistory();
    m_quotation->clear();
    GetStampStat(kNoRecord);
}

void StampItemView::clearItem() {
    QWidget* texts[] = {m_details->txtStampName, m_details->txtStampCode, m_details->txtPublishDate,
                        m_details->txtDescription, m_trades->txtMemo};
    // Text boxes and their tags become empty, and number boxes and their tags become 0.
    for (QWidget* w : texts)
        modCommon::setTagText(w, QString());
    QDoubleSpinBox* numbers[] = {m_details->txtPriceOri, m_details->txtPriceMarketNew, m_details->txtPriceMarketCancel,
                                 m_details->txtPriceMarketSum};
    for (QDoubleSpinBox* w : numbers)
        modCommon::setTagValue(w, 0.0);
    // A read-only pane also empties the lookups as loaded values and unticks the scattered box.
    if (m_readOnly) {
        // A pane that only shows stamps shows nothing of the last one once it holds none.
        setClassCode(QString(), true);
        setTypeCode(QString());
        setUnitCode(QString());
        setValueMoneyCode(QString());
        setHasScattered(0);
    } else if (TypeCode().isEmpty()) {
        // A new stamp starts with the first type, unit and currency of their lists; its class is
        // the one the dialog set before clearing.
        setTypeCode(firstCode(*gxTypeClass));
        setUnitCode(firstCode(*gxUnitClass));
        setValueMoneyCode(firstCode(*gxMoneyClass));
    }
    // The picture is cleared in both modes.
    setImage(QStringLiteral("no"), QString());
}

void StampItemView::reloadTabs(RecordId stampId) {
    // The statistics come last, after the themes, trades and quotations.
    m_details->loadThemes(stampId);
    GetStampHistory(stampId);
    GetStampQuotation(stampId);
    GetStampStat(stampId);
}

void StampItemView::copiedAsNew() {
    // The copy holds nothing and has no trades or quotation history yet: its market value, trades,
    // quotations and holding figures are its own, not the source's. Its themes are copied with
    // its fields.
    CountNewInit = 0;
    CountCancelInit = 0;
    CountNew = 0;
    CountCancel = 0;
    // The copied market prices stay in their boxes and feed the statistics next to the zeroed
    // counts and sum.
    setPriceMarketSum(0);
    GetStampHistory(kNoRecord);
    GetStampQuotation(kNoRecord);
    GetStampStat(kNoRecord);
}

void StampItemView::GetStampHistory(RecordId stampId) {
    m_trades->loadHistory(stampId);
}

void StampItemView::GetStampQuotation(RecordId stampId) {
    m_quotation->load(stampId);
}

void StampItemView::GetStampStat(RecordId stampId) {
    // The counts come from the members, the two prices from the boxes as shown, and the sum from
    // the member.
    stampItem::Holdings h;
    h.countNewInit = CountNewInit;
    h.countCancelInit = CountCancelInit;
    h.countNew = CountNew;
    h.countCancel = CountCancel;
    h.priceMarketNew = PriceMarketNew();
    h.priceMarketCancel = PriceMarketCancel();
    h.priceMarketSum = PriceMarketSum();
    m_trades->loadStat(stampId, h);
}

void StampItemView::RefreshHistoryColumnHeader() {
    m_trades->refreshColumns();
}

void StampItemView::RefreshQuotationColumnHeader() {
    m_quotation->refreshColumns();
}

// --- Pictures ----------------------------------------------------------------------------------

void StampItemView::storedPictureShown(const QString& fileName) {
    // The extension is kept only when the small box actually shows a picture, and is otherwise
    // empty.
    m_picExt = imgSmall->hasPicture() ? picturePair::storedPictureExtension(fileName) : QString();
}

QString StampItemView::pictureCaption() const {
    // An editable pane always shows the edit caption. A read-only pane with a picture shows the
    // code and name joined by a space, for example code "T46" and name "X" give "T46 X", and one
    // without a picture shows kNoPictureCaption.
    if (!m_readOnly) return kEditPictureCaption;
    return HasPicture() ? StampCode() + QLatin1Char(' ') + StampName() : kNoPictureCaption;
}
