// What the stamp and contact item panes share: the stored values the list pane sets, the tab
// panel with the picture in a small box on the first tab and a big one on a tab of its own, the
// lookup boxes' side buttons, the date box that is rewritten when left, the trades grid's order
// button, and the edit flow of the record dialogs (new, copy, change, save, delete). A pane adds
// its own boxes, its loading and the feature's checks and writes.
#pragma once

#include "app/browse/browsehost.h"
#include "app/core/recordid.h"
#include "app/db/rowsnapshot.h"
#include "app/ui/inputlooks.h"
#include "app/ui/recordform.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class AppEvents;
class ListGrid;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TelvonPictureBox;

class ItemPaneBase : public QWidget, public ItemPane, public InputLooks {
    Q_OBJECT
public:
    ~ItemPaneBase() override;

    // Loads the record with that id and fills every tab; kNoRecord clears the pane, and so does an
    // id without a row. A read that fails (a busy or damaged file, any error) leaves nothing of any
    // record: the pane is emptied without reading, IDCurr names none, and the failure is said.
    // False then. ItemShownChange tells the window when the pane came to hold a record or none.
    bool setItem(RecordId id);
    // Empties the pane without reading, as a failed read leaves it: for a list whose own read
    // failed and was said, where clearing by setItem would read the file again and say it twice.
    void emptyUnread();
    // The first tab in front and its first box focused: where a new record is typed.
    void focusFirstField();

    // Plain stored values: the list pane sets them after each refresh. The tools that act on the
    // record go by hasRecord, which needs a record shown too: a list with rows over a pane whose
    // read failed offers nothing to change or delete.
    bool HasRecord = false;
    bool hasRecord() const override { return HasRecord && IDCurr != kNoRecord; }
    RecordId IDCurr = kNoRecord;
    bool HasValidate = false;
    // New, Modify, Saved, Deleted, View, or Idle after a save.
    ::ActionMode ActionMode = ::ActionMode::New;

    bool readOnly() const { return m_readOnly; }

    int CurrTab() const;
    void setCurrTab(int tab);

    // Picture actions: "init" shows the bytes loaded with the record under the name given (no
    // file is written), "new" takes the picture of a file, "delete" and "no" remove it (marked
    // changed or not). Any other action only renews the captions.
    void setImage(const QString& actionType, const QString& fileName = QString());
    QString PictureFileName() const;
    bool HasPicture() const { return !PictureFileName().isEmpty(); }
    QByteArray pictureData() const { return m_picData; }
    // The extension the picture is stored with ("jpg", "gif" ...); "" without one.
    QString pictureExt() const { return m_picExt; }

    // The order window a trades grid's button opens (orders subsystem).
    using OrderViewer = std::function<void(QWidget* parent, qint32 orderClass, const QString& orderNo)>;

    // --- Editing (the record dialog's pane) ----------------------------------------------------
    // A new record: mode 0, the pane cleared unless isHoldData, the first tab, focus on its
    // first box.
    void ItemNew(bool isHoldData);
    // A new record as a copy of itemId (loaded with its picture); mode 0. False when the record
    // could not be read or is gone (said), so that no form opens on nothing.
    bool ItemNewCopy(RecordId itemId);
    // Changing record itemId; mode 1. False as for ItemNewCopy.
    bool ItemModify(RecordId itemId);
    // Checks and saves the record in one transaction. True when saved, also when nothing needed
    // writing. A refusal or failure keeps every value and the mode; failures are reported. A
    // record another copy of the program changed since it was read is not saved over: the pane
    // keeps what was typed and asks whether to load the stored record instead (No by default).
    bool ItemSave();
    // Deletes the shown record after its refusals and the question; raises ItemChange(false, ActionMode::Deleted).
    void ItemDelete();

    // The notices of the run, told of every record this pane saves or deletes; the item dialog's
    // pane takes those of the window that opened it.
    void setAppEvents(AppEvents* events);
    AppEvents* appEvents() const;

    QTabWidget* tabMain = nullptr;
    TelvonPictureBox* imgSmall = nullptr;
    TelvonPictureBox* imgBig = nullptr;

signals:
    // Something was saved (reGet: the list must be read again) or deleted.
    void ItemChange(bool reGet, ::ActionMode actionMode);
    // "edit_has" when the pane now shows a picture, "edit_no" when not.
    void PictureChange(const QString& status);
    // A mouse button released over either picture, with the picture box's own arguments.
    void MouseUp(int button, int shift, float x, float y);
    // The pane came to hold a record or to hold none (a read failed, a record was gone): the
    // window's tools follow hasRecord.
    void ItemShownChange();

protected:
    // className: the name errors are reported under ("StampItemTab").
    ItemPaneBase(QWidget* parent, const char* className);

    // "StampItemTab.setItem()" for procedure "setItem()".
    QString context(const char* procedure) const;

    // The tab panel filling the pane.
    void addTabPanel();
    // The small picture box of the first tab (name "imgSmall", no border, stretched, of that
    // size): a double click brings bigTab to the front, the mouse's release goes to MouseUp.
    TelvonPictureBox* addSmallPicture(QWidget* page, int width, int height, int bigTab);
    // A button "…" at the right end of box, named name, kept there as the box is resized.
    QToolButton* addSideButton(QLineEdit* box, const QString& name);
    // The pane's date box (dateBox::keep): every digit typed is kept, and leaving the box, or a
    // save, makes the digits the date they make. Digits short of a year make no date: the save is
    // refused with a word naming the box by its caption, and the digits stay to be finished.
    void watchDateBox(QLineEdit* box, const QString& caption);
    // The picture boxes' caption and tool tip after a picture action or a change of the
    // read-only switch.
    void updatePictureCaptions();
    // The current row's order of a trades grid in the order window, when one is set.
    void openOrderOf(const ListGrid* grid, const OrderViewer& viewer);
    // Brings the first tab to the front and focuses box there; nothing for none.
    void focusOnFirstTab(QWidget* box);

    // What the record's save did: stored (or found nothing to write), written, the record's id.
    struct SaveOutcome {
        SaveOutcome(bool saved = false, bool written = false, RecordId id = kNoRecord)
            : saved(saved), written(written), id(id) {}
        bool saved;
        bool written;
        RecordId id;
        // Refused: another copy changed the record since it was read.
        bool changedElsewhere = false;
        // The record as the save left it.
        db::RowSnapshot stored;
    };
    // The picture boxes' captions: where to right-click in an editable pane, what there is to
    // see in a read-only one.
    static inline const QString kNoPictureCaption = QStringLiteral("暂无图片");
    static inline const QString kEditPictureCaption = QStringLiteral("单击右键处理图片");
    // What a dialog says of a record deleted before it could open it.
    static inline const QString kRecordGone = QStringLiteral("记录不存在！");
    virtual QString pictureCaption() const = 0;
    // A stored picture was just shown under fileName ("pic." and its stored extension).
    virtual void storedPictureShown(const QString&) {}
    // After a copy's fields are loaded (ItemNewCopy): what belongs to the source alone, not to
    // the new record, is cleared.
    virtual void copiedAsNew() {}
    // Loads the record into every tab (kNoRecord: the empty pane); throws what the reading throws,
    // whatever it has shown by then.
    virtual void loadItem(RecordId id) = 0;
    // Empties every box and tab without reading anything: what a failed read leaves.
    virtual void emptyPane() = 0;
    // The first box of the first tab.
    virtual QWidget* firstField() const = 0;
    // Checks, asks and writes what the pane holds; a refusal focuses its box.
    virtual SaveOutcome saveRecord() = 0;
    // What was saved becomes the loaded state, so a second save finds nothing to write.
    virtual void markSaved() = 0;
    // What a save of record id writes over, as the file holds it now; taken before a record to
    // be changed is loaded. None by default.
    virtual db::RowSnapshot readStored(RecordId) const { return {}; }
    // The reason the record may not be deleted; "" when it may.
    virtual QString deleteRefusal(RecordId id) const = 0;
    virtual void deleteRecord(RecordId id) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The record's fields with the values they were loaded with.
    RecordForm m_form;
    QByteArray m_picData;
    QString m_picExt;
    QPointer<AppEvents> m_events;
    // The record being changed as it was read or last saved (readStored); empty for a new one.
    db::RowSnapshot m_stored;

private:
    // setItem for a dialog's record: false when it could not be read or is gone (both said).
    bool readForEdit(RecordId itemId);

    QString m_className;
    QLineEdit* m_dateBox = nullptr;
    QString m_dateCaption;
    QList<QToolButton*> m_sideButtons;
};
