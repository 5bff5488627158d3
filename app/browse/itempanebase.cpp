#include "app/browse/itempanebase.h"

#include "app/core/appevents.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/ui/datebox.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/paneboxes.h"
#include "app/ui/picturepair.h"
#include "app/ui/telvonpicturebox.h"

#include <QEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

ItemPaneBase::ItemPaneBase(QWidget* parent, const char* className)
    : QWidget(parent), m_className(QString::fromLatin1(className)) {
    setObjectName(QStringLiteral("mixItem"));
    m_backColorReadOnly = modCommon::fromQColor(palette().color(QPalette::Button));
}

ItemPaneBase::~ItemPaneBase() = default;

void ItemPaneBase::setAppEvents(AppEvents* events) {
    m_events = events;
}

AppEvents* ItemPaneBase::appEvents() const {
    return m_events;
}

QString ItemPaneBase::context(const char* procedure) const {
    return m_className + QLatin1Char('.') + QLatin1String(procedure);
}

// --- Building ----------------------------------------------------------------------------------

void ItemPaneBase::addTabPanel() {
    tabMain = paneBoxes::tabPanel(this);
}

TelvonPictureBox* ItemPaneBase::addSmallPicture(QWidget* page, int width, int height, int bigTab) {
    imgSmall = new TelvonPictureBox(page);
    imgSmall->setObjectName(QStringLiteral("imgSmall"));
    imgSmall->setBorderStyle(0);
    imgSmall->setStretch(1);
    imgSmall->setFixedSize(width, height);
    connect(imgSmall, &TelvonPictureBox::DblClick, this, [this, bigTab] { setCurrTab(bigTab); });
    connect(imgSmall, &TelvonPictureBox::MouseUp, this, &ItemPaneBase::MouseUp);
    return imgSmall;
}

QToolButton* ItemPaneBase::addSideButton(QLineEdit* box, const QString& name) {
    auto* button = new QToolButton(box);
    button->setText(QStringLiteral("…"));
    button->setCursor(Qt::ArrowCursor);
    button->setObjectName(name);
    box->setTextMargins(0, 0, 22, 0);
    box->installEventFilter(this);
    m_sideButtons.append(button);
    return button;
}

void ItemPaneBase::watchDateBox(QLineEdit* box, const QString& caption) {
    // A year alone or a year and month is fine; leaving the box makes the digits a date.
    dateBox::keep(box, dateBox::OnLeave::Normalize);
    m_dateBox = box;
    m_dateCaption = caption;
}

void ItemPaneBase::updatePictureCaptions() {
    if (!imgBig) return;
    const QString caption = pictureCaption();
    for (TelvonPictureBox* box : {imgSmall, imgBig}) {
        box->setCaption(caption);
        box->setToolTipText(caption);
    }
}

void ItemPaneBase::openOrderOf(const ListGrid* grid, const OrderViewer& viewer) {
    const QVariant orderClass = grid->currentValue(QStringLiteral("order_class_code"));
    const QString orderNo = grid->currentValue(QStringLiteral("order_no")).toString();
    if (!orderClass.isValid() || orderNo.isEmpty() || !viewer) return;
    viewer(window(), qint32(orderClass.toLongLong()), orderNo);
}

// --- Tabs and focus ----------------------------------------------------------------------------

int ItemPaneBase::CurrTab() const {
    return tabMain->currentIndex();
}

void ItemPaneBase::setCurrTab(int tab) {
    tabMain->setCurrentIndex(tab);
}

void ItemPaneBase::focusFirstField() {
    tabMain->setCurrentIndex(0);
    firstField()->setFocus();
}

void ItemPaneBase::focusOnFirstTab(QWidget* box) {
    if (!box) return;
    setCurrTab(0);
    box->setFocus();
}

void ItemPaneBase::setImage(const QString& actionType, const QString& fileName) {
    try {
        if (actionType == QLatin1String("init")) {
            imgSmall->setChanged(false);
            picturePair::showStored(imgSmall, imgBig, m_picData, fileName, context("setImage()"));
            storedPictureShown(fileName);
            // An editable pane keeps the bytes for a copy or a save.
            if (m_readOnly) m_picData.clear();
        } else if (actionType == QLatin1String("new")) {
            if (!picturePair::takeFile(fileName, imgSmall, imgBig, m_picData, m_picExt)) return;
            emit PictureChange(QStringLiteral("edit_has"));
        } else if (actionType == QLatin1String("no") || actionType == QLatin1String("delete")) {
            picturePair::clear(imgSmall, imgBig, actionType == QLatin1String("delete"), m_picData, m_picExt);
            emit PictureChange(QStringLiteral("edit_no"));
        }
        updatePictureCaptions();
    } catch (const std::exception& e) {
        modCommon::reportError(context("setImage()"), e);
    }
}

QString ItemPaneBase::PictureFileName() const {
    return imgSmall->FileName();
}

// --- Loading -----------------------------------------------------------------------------------

bool ItemPaneBase::setItem(RecordId id) {
    const bool held = hasRecord();
    bool read = true;
    // No record asked for is none held, whatever the clearing reads after.
    if (id == kNoRecord) IDCurr = kNoRecord;
    try {
        loadItem(id);
    } catch (const std::exception& e) {
        read = false;
        // Whatever the read showed before it failed, and the record shown before it, would stand
        // beside the row the user chose, and the tools would act on them.
        IDCurr = kNoRecord;
        try {
            emptyPane();
        } catch (const std::exception& inner) {
            modCommon::logError(context("setItem()"), inner);
        }
        modCommon::reportError(context("setItem()"), e);
    }
    if (!read || held != hasRecord()) emit ItemShownChange();
    return read;
}

void ItemPaneBase::emptyUnread() {
    const bool held = hasRecord();
    IDCurr = kNoRecord;
    try {
        emptyPane();
    } catch (const std::exception& e) {
        modCommon::logError(context("emptyUnread()"), e);
    }
    if (held != hasRecord()) emit ItemShownChange();
}

// --- Editing -----------------------------------------------------------------------------------

void ItemPaneBase::ItemNew(bool isHoldData) {
    try {
        ActionMode = ::ActionMode::New;
        m_stored = {};
        if (!isHoldData) setItem(kNoRecord);
        setCurrTab(0);
        firstField()->setFocus();
    } catch (const std::exception& e) {
        modCommon::reportError(context("ItemNew()"), e);
    }
}

bool ItemPaneBase::ItemNewCopy(RecordId itemId) {
    try {
        ActionMode = ::ActionMode::New;
        m_stored = {};
        setCurrTab(0);
        if (!readForEdit(itemId)) return false;
        copiedAsNew();
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(context("ItemNewCopy()"), e);
        return false;
    }
}

bool ItemPaneBase::ItemModify(RecordId itemId) {
    try {
        ActionMode = ::ActionMode::Modify;
        // Read before the boxes are filled: a write landing between the two reads then makes
        // the save refuse rather than overwrite. Kept only once read: a read that fails (the
        // file busy after "载入已保存的记录") leaves the save comparing with what was read before,
        // never with nothing.
        db::RowSnapshot stored = readStored(itemId);
        m_stored = std::move(stored);
        return readForEdit(itemId);
    } catch (const std::exception& e) {
        modCommon::reportError(context("ItemModify()"), e);
        return false;
    }
}

bool ItemPaneBase::readForEdit(RecordId itemId) {
    // A form of empty boxes would take the typing for a record that exists and end in a refusal
    // at its save; the read's failure has been said, a record gone is said here.
    if (!setItem(itemId)) return false;
    if (IDCurr != kNoRecord) return true;
    Msg::warning(kRecordGone);
    return false;
}

bool ItemPaneBase::ItemSave() {
    try {
        if (!m_readOnly && m_dateBox) {
            // "198" makes no date: stored, it would be an empty date the user never meant.
            if (const QString typed = dateBox::code(m_dateBox); !typed.isEmpty() && typed.size() < 4) {
                Msg::warning(QStringLiteral("%1“%2”不是完整的年份，未保存。请输入四位年份，如 2025，或清空%1。")
                                 .arg(m_dateCaption, typed));
                m_dateBox->setFocus();
                return false;
            }
            // What leaving the date box would have done: a save from the tool bar takes no focus.
            dateBox::normalize(m_dateBox);
        }
        const SaveOutcome r = saveRecord();
        if (r.changedElsewhere) {
            // Asked only now, with the save's transaction closed; No keeps every box as typed.
            if (Msg::question(db::kRecordChangedElsewhere, Msg::Buttons::YesNoDefaultNo) == Msg::Answer::Yes)
                ItemModify(IDCurr);
            return false;
        }
        if (!r.saved) return false;
        if (ActionMode == ::ActionMode::New || ActionMode == ::ActionMode::Modify) {
            IDCurr = r.id;
            m_stored = r.stored;
            markSaved();
        }
        ActionMode = ::ActionMode::Saved;
        if (r.written) emit ItemChange(false, ::ActionMode::Saved);
        ActionMode = ::ActionMode::Idle;
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(context("ItemSave()"), e);
        return false;
    }
}

void ItemPaneBase::ItemDelete() {
    try {
        if (IDCurr == kNoRecord) return;
        if (!confirmItemDelete(deleteRefusal(IDCurr))) return;
        const RecordId deleted = IDCurr;
        deleteRecord(deleted);
        emit ItemChange(false, ::ActionMode::Deleted);
    } catch (const std::exception& e) {
        modCommon::reportError(context("ItemDelete()"), e);
    }
}

// --- Events ------------------------------------------------------------------------------------

bool ItemPaneBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // Keep each side button at its box's right end.
        for (QToolButton* button : m_sideButtons) {
            if (button->parentWidget() == watched) {
                auto* box = static_cast<QWidget*>(watched);
                button->setGeometry(box->width() - 22, 1, 21, box->height() - 2);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
