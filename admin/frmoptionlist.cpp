/*
 * Implements the column-settings dialog: a tool bar of move, OK, Cancel and Apply tools over an
 * editable grid that shows the working rows of an OptionList::ColumnLayoutEdit. setGroupId must
 * run before the grid is useful, since it builds the edit object and fills the grid; until then
 * the move, edit and apply paths return early on a null edit. Cell edits reach the rows through
 * the per-column delegates, and the grid's cellEdited signal turns Apply on; moves change places
 * directly. ApplySettings writes through the shared database connection, and OK writes only when
 * Apply is on.
 */
#include "admin/frmoptionlist.h"

#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/core/twips.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/modcommondb.h"
#include "app/db/rowsnapshot.h"
#include "app/ui/actionbar.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/tooltable.h"
#include "app/ui/waitcursor.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

using namespace modXArrayDB;

namespace {

const QString kCtx = QStringLiteral("frmOptionList");

// Each item's position is the code it stands for, so index 0..2 is both the stored alignment and
// the combo box row.
QStringList alignmentItems() {
    return {QStringLiteral("0-左对齐"), QStringLiteral("1-右对齐"), QStringLiteral("2-中间对齐")};
}

// The two alignment cells: the number is stored, the item's text shown, and only the three
// items can be chosen.
class AlignmentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Shows the item text for a stored 0, 1 or 2, so 1 reads "1-右对齐"; any other value, such as 5
    // or text that is no number, shows as it is stored.
    QString displayText(const QVariant& value, const QLocale&) const override {
        bool ok = false;
        const int code = value.toString().toInt(&ok);
        return ok && code >= 0 && code <= 2 ? alignmentItems().at(code) : value.toString();
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItems(alignmentItems());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // A stored value outside 0..2 opens on the nearest item: 7 opens on index 2, -1 on index
        // 0.
        static_cast<QComboBox*>(editor)->setCurrentIndex(std::clamp(index.data(Qt::EditRole).toInt(), 0, 2));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const int code = static_cast<QComboBox*>(editor)->currentIndex();
        // An index of -1 means nothing is chosen and is not written; picking the item already
        // stored writes nothing, so no cellEdited follows.
        if (code >= 0 && code != index.data(Qt::EditRole).toInt()) model->setData(index, code, Qt::EditRole);
    }
};

// A width as every count box reads it (OptionList::parseWidth). What is no width stays in the
// cell's editor to be mended and is said when the cell is left: nothing typed or pasted is dropped
// without a word.
class WidthValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        qint64 width = 0;
        // Intermediate rather than Invalid lets QLineEdit take every keystroke, so a half-typed or
        // wrong width stays visible in the editor instead of being blocked character by character.
        return OptionList::parseWidth(input, width) ? Acceptable : Intermediate;
    }
};

// The width cell takes only a whole number of twips in the sensible range; anything else is
// refused there with a word and the cell keeps its value.
class WidthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool eventFilter(QObject* object, QEvent* event) override {
        // Enter or Tab on a width that is no width keeps the editor with its text, and says why:
        // Qt would keep it without a word on Enter and drop the text on Tab.
        auto* edit = qobject_cast<QLineEdit*>(object);
        if (edit && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool leaving =
                key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
            qint64 width = 0;
            // Blank text is let through to the base filter, and setModelData then keeps the cell's
            // value without a warning; returning true consumes the key, so the editor stays open
            // on the refused text.
            if (leaving && !edit->text().trimmed().isEmpty() && !OptionList::parseWidth(edit->text(), width)) {
                say(edit->text());
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        // The validator is parented to the editor and is destroyed with it.
        edit->setValidator(new WidthValidator(edit));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        qint64 width = 0;
        const QString typed = static_cast<QLineEdit*>(editor)->text();
        // A failed parse leaves the model untouched, so the cell keeps its previous width; only
        // non-blank text earns the warning, since a blank cell counts as no entry.
        if (!OptionList::parseWidth(typed, width)) {
            if (!typed.trimmed().isEmpty()) say(typed);
            return;
        }
        // Writing only a different value keeps an unchanged commit from raising cellEdited and
        // turning Apply on.
        if (width != index.data(Qt::EditRole).toLongLong()) model->setData(index, width, Qt::EditRole);
    }

private:
    // Said once the grid has finished with the editor, not inside its commit.
    void say(const QString& typed) const {
        const QString text = OptionList::widthRefusedText(typed);
        // A zero-delay singleShot posts the warning to the event loop, so it runs after the
        // current key event or commit has finished; with the delegate as context object the call
        // is dropped if the delegate is destroyed first. The const_cast only supplies that context
        // from a const method.
        QTimer::singleShot(0, const_cast<WidthDelegate*>(this), [text] { modCommon::msgWarning(text); });
    }
};

// Captions are edited as they stand; an unchanged caption is no edit.
class CaptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return new QLineEdit(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        // Text is compared exactly, so added spaces count as a change while retyping the same
        // caption does not.
        if (text != index.data(Qt::EditRole).toString()) model->setData(index, text, Qt::EditRole);
    }
};

} // namespace

frmOptionList::frmOptionList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptionList"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("列表自定义"));

    abMain = new ActionBar(this);
    abMain->addToolBar(QStringLiteral("barMain"), QStringLiteral("工具栏"));
    // These keys are the ones toolClick, setMoveToolStatus and setItemToolStatus look up by name,
    // so renaming one means changing it in each of those places.
    const ToolEntry tools[] = {
        {"miMoveFirst", "移至最前", ""},
        {"miMoveUp", "上移", ""},
        {"miMoveDown", "下移", ""},
        {"miMoveLast", "移至最后", ""},
        {"-", "", ""},
        {"miOk", "确定", ""},
        {"miCancel", "取消", ""},
        {"miApply", "应用", ""},
    };
    addToolTable(abMain, QStringLiteral("barMain"), tools);

    auto* ceMain = new QWidget(this);
    ceMain->setObjectName(QStringLiteral("ceMain"));
    Label1 = new QLabel(QStringLiteral("提示：使用上方按钮调整各列显示的顺序；其他项目在下方表格里直接修改。"), ceMain);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setToolTip(QStringLiteral("Ctrl+↑/Ctrl+↓ 上移/下移当前列，Ctrl+Home/Ctrl+End 移至最前/最后；"
                                      "F2 或直接输入修改其他项目。"));
    Label1->setWordWrap(true);
    tdgList = new ListGrid(ceMain);
    tdgList->setObjectName(QStringLiteral("tdgList"));
    // The delegates are bound by column index, so kColCaption, kColAlignment, kColHeaderAlignment
    // and kColWidth must match the positions of those fields in the table built by initColumns.
    tdgList->setItemDelegateForColumn(kColCaption, new CaptionDelegate(tdgList));
    tdgList->setItemDelegateForColumn(kColAlignment, new AlignmentDelegate(tdgList));
    tdgList->setItemDelegateForColumn(kColHeaderAlignment, new AlignmentDelegate(tdgList));
    tdgList->setItemDelegateForColumn(kColWidth, new WidthDelegate(tdgList));
    auto* clientLayout = new QVBoxLayout(ceMain);
    clientLayout->setContentsMargins(6, 6, 6, 6);
    clientLayout->addWidget(Label1);
    clientLayout->addWidget(tdgList, 1);
    abMain->installInto(this, ceMain);
    // The list look with the current row raised, whatever the user's marquee; the cells still
    // take input.
    modCommon::setGridStyle(tdgList, 4);
    tdgList->setEditable(true);
    // At least as wide as the tool bar, so Cancel and Apply never hide behind its overflow.
    const int barWidth =
        abMain->toolBar(QStringLiteral("barMain")) ? abMain->toolBar(QStringLiteral("barMain"))->sizeHint().width() : 0;
    // Example: a tool bar hint of 520 pixels asks for at least 544, which wins whenever it exceeds
    // the converted 7260 twips; a missing bar counts as width 0.
    resize(std::max(twips::toPixels(7260), barWidth + 24), twips::toPixels(5235));

    connect(abMain, &ActionBar::toolClick, this, &frmOptionList::toolClick);
    // Each change of current row re-evaluates which move tools apply to the new row.
    connect(tdgList, &ListGrid::currentRowChanged, this, [this](int) {
        try {
            WaitCursor wait;
            setMoveToolStatus();
        } catch (const std::exception& e) {
            modCommon::reportError(kCtx + QStringLiteral(".tdgList_RowColChange()"), e);
        }
    });
    connect(tdgList, &ListGrid::cellEdited, this,
            [this](int row, int column, const QVariant&) { onCellEdited(row, column); });
}

frmOptionList::~frmOptionList() = default;

// The group's caption replaces the title when there is one, otherwise the default title stays.
// Assigning the new edit object destroys any previous one, so calling this again drops unapplied
// changes for the earlier group.
void frmOptionList::setGroupId(int groupId, XArrayPtr xCols) {
    m_groupId = groupId;
    const QString caption = OptionList::captionForGroup(m_groupId);
    setWindowTitle(caption.isEmpty() ? QStringLiteral("列表自定义") : caption);
    m_edit = std::make_unique<OptionList::ColumnLayoutEdit>(m_groupId, std::move(xCols));
    initColumns();
    RefreshList();
}

void frmOptionList::initColumns() {
    struct Col {
        const char* field;
        const char* caption;
        bool visible;
        int width;
        int alignment;
        int headerAlignment;
        bool checkBox;
        bool locked;
    };
    // Places change only through the move tools, so they stay 0..n-1 without gaps.
    const Col cols[] = {
        {"group_id", "GroupId", false, 1000, 0, 0, false, true},
        {"col_idx", "排序", true, 500, 0, 0, false, true},
        {"col_data_field", "DataField", false, 1000, 0, 0, false, true},
        {"col_caption", "标题", true, 2000, 0, 0, false, false},
        {"col_alignment", "内容对齐方式", true, 1300, 0, 0, false, false},
        {"col_header_alignment", "标题对齐方式", true, 1300, 0, 0, false, false},
        {"col_fetch_style", "FetchStyle", false, 1000, 0, 0, false, true},
        {"col_number_format", "NumberFormat", false, 1000, 0, 0, false, true},
        {"col_visible", "显示", true, 600, 2, 2, true, false},
        {"col_width", "列宽", true, 800, 1, 2, false, false},
        {"col_data_type", "DataType", false, 1000, 0, 0, false, true},
        {"col_order_by", "OrderBy", false, 1000, 0, 0, false, true},
    };
    // Each entry's position becomes the grid column index, and widths are in twips. Only caption,
    // the two alignments, visibility and width are unlocked, and visibility is the only check-box
    // column; with the codes 0 left, 1 right and 2 centre, visibility is centred and width
    // right-aligned under a centred header.
    std::vector<GridColumn> columns;
    for (const Col& c : cols) {
        GridColumn g;
        g.dataField = QString::fromLatin1(c.field);
        g.caption = QString::fromUtf8(c.caption);
        g.visible = c.visible;
        g.widthTwips = c.width;
        g.alignment = c.alignment;
        g.headerAlignment = c.headerAlignment;
        g.format = c.checkBox ? GridColumn::Format::CheckBox : GridColumn::Format::None;
        g.locked = c.locked;
        columns.push_back(g);
    }
    tdgList->setGridColumns(std::move(columns));
}

// The grid is bound to the edit's working array, not the shared one, so edits stay out of the open
// list until Apply; Apply goes off because a freshly shown list has nothing to apply.
void frmOptionList::RefreshList() {
    try {
        WaitCursor wait;
        tdgList->setArray(m_edit->working());
        setItemToolStatus(false);
    } catch (const std::exception& e) {
        modCommon::reportError(kCtx + QStringLiteral(".RefreshList()"), e);
    }
    // Selecting row 0 and updating the move tools happen outside the try, so the tools follow the
    // grid even when binding failed.
    if (tdgList->rowCount() > 0) tdgList->setCurrentRow(0);
    setMoveToolStatus();
}

void frmOptionList::setItemToolStatus(bool editing) {
    abMain->setToolEnabled(QStringLiteral("miApply"), editing);
}

// First and Up share one test, Down and Last the other, so the top row turns off the first pair
// and the bottom row the second; with no edit object all four are off.
void frmOptionList::setMoveToolStatus() {
    const int row = tdgList->currentRow();
    const bool front = m_edit && m_edit->canMoveTowardsFront(row);
    const bool end = m_edit && m_edit->canMoveTowardsEnd(row);
    abMain->setToolEnabled(QStringLiteral("miMoveFirst"), front);
    abMain->setToolEnabled(QStringLiteral("miMoveUp"), front);
    abMain->setToolEnabled(QStringLiteral("miMoveDown"), end);
    abMain->setToolEnabled(QStringLiteral("miMoveLast"), end);
}

void frmOptionList::MoveItem(const QString& direction) {
    if (!m_edit) return;
    // An open editor is committed first, so a value still being typed is written into its row
    // before rows change place.
    commitPendingEdit();
    const QString d = direction.toUpper();
    OptionList::Move move;
    // The word is compared after upper-casing, so "up" and "Up" both move up; any other word
    // returns with nothing changed.
    if (d == QLatin1String("FIRST"))
        move = OptionList::Move::First;
    else if (d == QLatin1String("UP"))
        move = OptionList::Move::Up;
    else if (d == QLatin1String("DOWN"))
        move = OptionList::Move::Down;
    else if (d == QLatin1String("LAST"))
        move = OptionList::Move::Last;
    else
        return;
    const int row = tdgList->currentRow();
    const int target = m_edit->move(row, move);
    // move answers the row's new place; the same place means nothing moved, so selection and Apply
    // stay as they were. Example: Up on row 3 answers 2, and the grid refreshes, follows the row
    // to 2 and turns Apply on.
    if (target == row) return;
    tdgList->refresh();
    tdgList->setCurrentRow(target);
    setMoveToolStatus();
    setItemToolStatus(true);
}

void frmOptionList::onCellEdited(int row, int column) {
    // Once Apply is on the list already counts as changed, so later edits skip the comparison;
    // Apply goes off again only on a reload or a successful write.
    if (!m_edit || abMain->toolEnabled(QStringLiteral("miApply"))) return;
    try {
        if (m_edit->rowChanged(row, column)) setItemToolStatus(true);
    } catch (const std::exception& e) {
        modCommon::reportError(kCtx + QStringLiteral(".tdgList_AfterColEdit()"), e);
    }
}

// Ends an open cell editor the way the view itself would: commitData makes the view call the
// delegate's setModelData, then closeEditor with NoHint closes it without moving to another cell.
// With no editor widget or no delegate on the current cell nothing happens.
void frmOptionList::commitPendingEdit() {
    const QModelIndex index = tdgList->currentIndex();
    QWidget* editor = tdgList->indexWidget(index);
    QAbstractItemDelegate* delegate = tdgList->itemDelegateForIndex(index);
    if (!editor || !delegate) return;
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool frmOptionList::ApplySettings() {
    if (!m_edit) return false;
    try {
        WaitCursor wait;
        // Committing inside the try makes a value still in an editor part of what is applied.
        commitPendingEdit();
        if (m_edit->apply(modCommonDB::gConn()).changedElsewhere) {
            // The wait cursor is released before the modal question is shown.
            wait.release();
            // Asked with the write's transaction closed; 否 keeps every cell as typed, Apply on.
            if (Msg::question(db::kRecordChangedElsewhere, Msg::Buttons::YesNoDefaultNo) == Msg::Answer::Yes)
                loadStored();
            // Returning false here also keeps OK from closing the dialog, whichever answer was
            // given.
            return false;
        }
    } catch (const std::exception& e) {
        // Nothing was written: the dialog stays as it was, Apply still on, for another try.
        modCommon::reportError(kCtx + QStringLiteral(".ApplySettings()"), e);
        return false;
    }
    try {
        // The refresher runs in its own try: the write has already happened, so a failure there is
        // reported but Apply still goes off and the method answers true.
        if (m_refresher) m_refresher(m_groupId);
    } catch (const std::exception& e) {
        modCommon::reportError(kCtx + QStringLiteral(".ApplySettings()"), e);
    }
    setItemToolStatus(false);
    return true;
}

void frmOptionList::loadStored() {
    try {
        // The shared array is filled in place, so every holder of that pointer sees the stored
        // group; a new edit object is then built on it, discarding the working rows that held the
        // typed values, and RefreshList turns Apply off.
        const XArrayPtr shared = m_edit->shared();
        // The group as the file holds it, into the array the open list shows; the list follows.
        modXArrayDB::loadGroupInto(m_groupId, *shared);
        m_edit = std::make_unique<OptionList::ColumnLayoutEdit>(m_groupId, shared);
        RefreshList();
        if (m_refresher) m_refresher(m_groupId);
    } catch (const std::exception& e) {
        modCommon::reportError(kCtx + QStringLiteral(".loadStored()"), e);
    }
}

void frmOptionList::toolClick(const QString& key) {
    try {
        if (key == QLatin1String("miMoveFirst"))
            MoveItem(QStringLiteral("FIRST"));
        else if (key == QLatin1String("miMoveUp"))
            MoveItem(QStringLiteral("UP"));
        else if (key == QLatin1String("miMoveDown"))
            MoveItem(QStringLiteral("DOWN"));
        else if (key == QLatin1String("miMoveLast"))
            MoveItem(QStringLiteral("LAST"));
        else if (key == QLatin1String("miOk")) {
            // The commit comes before Apply's state is read, since a value still in an editor
            // turns Apply on through cellEdited only once committed. OK closes when nothing is
            // pending or the write succeeded; a refused or failed write leaves the dialog open.
            commitPendingEdit();
            if (abMain->toolEnabled(QStringLiteral("miApply")) && !ApplySettings()) return;
            accept();
        } else if (key == QLatin1String("miCancel"))
            reject();
        else if (key == QLatin1String("miApply")) {
            // Apply's own state is checked again, so this key while Apply is off writes nothing.
            if (abMain->toolEnabled(QStringLiteral("miApply"))) ApplySettings();
        }
    } catch (const std::exception& e) {
        modCommon::reportError(kCtx + QStringLiteral(".adMain_ToolClick()"), e);
    }
}
