// The edit half of the contact item pane: the change test, what a save stores, and the save and
// delete steps the shared edit flow calls. The checks and writes themselves live in
// contactedit.h; this file only gathers what the pane shows and puts the result back.
#include "contacts/contactitemtab.h"

#include "app/core/appevents.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/memobox.h"
#include "app/ui/telvonpicturebox.h"
#include "app/ui/widgethelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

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
    in.loaded = m_stored;
    return in;
}

void ContactItemTab::focusBox(contactEdit::Focus focus) {
    QWidget* box = nullptr;
    switch (focus) {
    case contactEdit::Focus::Class:
        box = txtClass;
        break;
    case contactEdit::Focus::ContactName:
        box = txtContactName;
        break;
    case contactEdit::Focus::None:
        break;
    }
    focusOnFirstTab(box);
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

ItemPaneBase::SaveOutcome ContactItemTab::saveRecord() {
    contactEdit::ContactInput in = editInput();
    const auto r = saveAsking<contactEdit::SaveResult>([&in](bool confirmed) {
        in.duplicateNameConfirmed = confirmed;
        return contactEdit::saveContact(modCommonDB::gConn(), in);
    });
    HasValidate = r.focus == contactEdit::Focus::None;
    if (!r.saved) focusBox(r.focus);
    SaveOutcome outcome(r.saved, r.written, r.contactId);
    outcome.changedElsewhere = r.changedElsewhere;
    outcome.stored = r.stored;
    return outcome;
}

db::RowSnapshot ContactItemTab::readStored(RecordId id) const {
    if (id == kNoRecord) return {};
    return contactEdit::readStored(modCommonDB::gConn(), id);
}

QString ContactItemTab::deleteRefusal(RecordId id) const {
    return contactEdit::deleteRefusal(modCommonDB::gConn(), id);
}

void ContactItemTab::deleteRecord(RecordId id) {
    contactEdit::deleteContact(modCommonDB::gConn(), id);
}
