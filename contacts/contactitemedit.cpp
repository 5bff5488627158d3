// The edit half of the contact item pane: starting a new contact, a copy or a change, the change
// test, the save and the delete. The checks and writes themselves live in contactedit.h; this
// file only gathers what the pane shows and puts the result back.
#include "contacts/contactitemtab.h"

#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/ui/datebox.h"
#include "app/ui/telvonpicturebox.h"
#include "app/ui/widgethelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

void ContactItemTab::bindForm() {
    using Kind = RecordForm::Kind;
    for (QLineEdit* box : textBoxes())
        m_form.addField(box->objectName(), box == txtBirthday ? Kind::Date : Kind::Text, box);
    m_form.addField(txtDescription->objectName(), Kind::Text, txtDescription);
}

bool ContactItemTab::ItemChanged(const QString& controlName) const {
    // A pick in the class dialog changes the class box's tag only.
    if (classCode() != m_classCodeOri) return true;
    if (m_form.isChanged()) return true;
    const bool all = controlName == QLatin1String("ALL");
    if ((all || controlName == QLatin1String("cboSex")) && modCommon::tagOf(cboSex) != Sex()) return true;
    return all && modCommon::tagOf(chkPostAddressIndex[0]) != PostAddressIndex();
}

void ContactItemTab::ItemNew(bool isHoldData) {
    try {
        ActionMode = contactEdit::kModeNew;
        if (!isHoldData) setItem(kNoRecord);
        setCurrTab(0);
        txtContactName->setFocus();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("ContactItemTab.ItemNew()"), e);
    }
}

void ContactItemTab::ItemNewCopy(RecordId itemId) {
    try {
        ActionMode = contactEdit::kModeNew;
        setCurrTab(0);
        setItem(itemId);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("ContactItemTab.ItemNewCopy()"), e);
    }
}

void ContactItemTab::ItemModify(RecordId itemId) {
    try {
        ActionMode = contactEdit::kModeModify;
        setItem(itemId);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("ContactItemTab.ItemModify()"), e);
    }
}

contactEdit::ContactInput ContactItemTab::editInput() const {
    contactEdit::ContactInput in;
    in.actionMode = ActionMode;
    in.contactId = IDCurr;
    in.classCode = classCode();
    in.className = ClassName();
    in.nameLoaded = modCommon::tagOf(txtContactName);
    for (const QString& column : contactEdit::textColumns())
        in.texts.insert(column, boxText(column));
    in.sex = Sex();
    in.postAddressIndex = PostAddressIndex();
    in.fieldsChanged = ItemChanged(QStringLiteral("ALL"));
    in.picture.present = HasPicture();
    in.picture.changed = imgSmall->Changed();
    in.picture.bytes = m_picData;
    in.picture.ext = m_picExt;
    return in;
}

void ContactItemTab::focusBox(contactEdit::Focus focus) {
    QWidget* box = nullptr;
    switch (focus) {
    case contactEdit::Focus::Class: box = txtClass; break;
    case contactEdit::Focus::ContactName: box = txtContactName; break;
    case contactEdit::Focus::None: break;
    }
    if (!box) return;
    setCurrTab(0);
    box->setFocus();
}

void ContactItemTab::markSaved() {
    m_form.markSaved();
    // The name is stored trimmed; the box shows what was stored.
    modCommon::setTagText(txtContactName, txtContactName->text().trimmed());
    m_classCodeOri = classCode();
    // A list without a choice was stored as the default.
    if (cboSex->currentIndex() < 0) cboSex->setCurrentIndex(1);
    cboSex->setProperty("tag", Sex());
    chkPostAddressIndex[0]->setProperty("tag", PostAddressIndex());
    imgSmall->setChanged(false);
}

bool ContactItemTab::ItemSave() {
    try {
        // What leaving the birthday box would have done: a save from the tool bar takes no focus.
        if (!m_readOnly) dateBox::normalize(txtBirthday);
        contactEdit::ContactInput in = editInput();
        const auto r = saveAsking<contactEdit::SaveResult>([&in](bool confirmed) {
            in.duplicateNameConfirmed = confirmed;
            return contactEdit::saveContact(in);
        });
        HasValidate = r.focus == contactEdit::Focus::None;
        if (!r.saved) {
            focusBox(r.focus);
            return false;
        }
        if (ActionMode == contactEdit::kModeNew || ActionMode == contactEdit::kModeModify) {
            IDCurr = r.contactId;
            markSaved();
        }
        ActionMode = ::ActionMode::Saved;
        if (r.written) emit ItemChange(false, ::ActionMode::Saved);
        ActionMode = ::ActionMode::Idle;
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("ContactItemTab.ItemSave()"), e);
        return false;
    }
}

void ContactItemTab::ItemDelete() {
    try {
        if (IDCurr == kNoRecord) return;
        if (!confirmItemDelete(contactEdit::deleteRefusal(IDCurr))) return;
        contactEdit::deleteContact(IDCurr);
        emit ItemChange(false, ::ActionMode::Deleted);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("ContactItemTab.ItemDelete()"), e);
    }
}
