// The tag-and-value setters of edit controls and their read-only look.
//
// Routines whose input can be wrong throw AppError for the caller's error tail: 91 for a missing
// control, 438 for a control without the property a routine sets, 13 "Type mismatch" for a value
// the property refuses.
#pragma once

#include <QColor>
#include <QVariant>

class QTabWidget;
class QWidget;

namespace modCommon {

// The control is reached through its Qt properties, so any input widget with them serves. The
// tag, which keeps the value as loaded, is the dynamic property "tag" (a text).
//
// Sets the "readOnly" property (a read-only control leaves the Tab chain and takes the focus by a
// click only; made editable, it gets its focus policy back), then, when backColor is valid, the
// background of the control (palette roles Base and Window). An invalid QColor leaves the
// background as it is; colours of the appearance settings convert with modCommon::toQColor.
void setReadOnly(QWidget* control, bool readOnly, const QColor& backColor = QColor());
// Sets the tag, then the "text" property, to the value's text.
void setTagText(QWidget* control, const QVariant& value);
// Sets the tag to the value's text, then the "value" property to the value.
void setTagValue(QWidget* control, const QVariant& value);
// The control's tag ("" when none was set).
QString tagOf(QWidget* control);
// Sets a tab's caption only when it differs: a tab bar given any caption lays its tabs out again.
// Where the new caption only widens or narrows its tab, the tab bar alone is resized and
// repainted: the tab widget would otherwise lay itself out and repaint the frame around its page.
void setTabCaption(QTabWidget* tabs, int index, const QString& caption);

} // namespace modCommon
