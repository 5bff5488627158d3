// What the import window "数据导入" offers and checks, without the window: the version list with
// its hints, the picker's title and filter, and the checks OK runs before it asks.
#pragma once

#include "maintenance/core/import/upgrade.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace upgrade {

// "请选择版本..." first, then the six versions newest first.
const QStringList& versionItems();
// The version an item of the list stands for; nothing for the first item.
std::optional<OldVersion> versionAt(int index);
// The hint under the path box: where that version kept its data file.
QString versionHint(int index);

// The path picker: "请选择3.5版本的数据库", and the older versions' own file kind plus all files,
// since older files may carry any name.
QString pickerTitle(const QString& itemText);
QString pickerFilter();

// The checks of OK, in order, before anything else happens.
enum class ChoiceCheck { Ok, NoVersion, BlankPath, NoFile, CurrentDataFile };
struct ChoiceVerdict {
    ChoiceCheck check = ChoiceCheck::Ok;
    QString message;           // the warning to show; empty when the choice is sound
    bool focusVersion = false; // the version list takes the focus, else the path box
};
ChoiceVerdict checkChoice(int versionIndex, const QString& path, const QString& currentDataFile);

// The question OK asks (it says that every record of the data file is replaced), and the
// message of a completed import with what it left out or changed, from the outcome's summary.
QString importQuestion();
QString importSucceeded(const QString& outcomeMessage = QString());

} // namespace upgrade
