#include "app/ui/widgethelpers.h"

#include "app/core/apperror.h"

#include <QPalette>
#include <QTabWidget>
#include <QWidget>

namespace modCommon {
namespace {

QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    return value.toString();
}

QWidget* requireControl(QWidget* control) {
    if (!control) throw AppError::objectNotSet();
    return control;
}

void requireProperty(QWidget* control, const char* name) {
    if (control->metaObject()->indexOfProperty(name) < 0)
        throw AppError(438, QStringLiteral("Object doesn't support this property or method"));
}

void writeProperty(QWidget* control, const char* name, const QVariant& value) {
    requireProperty(control, name);
    if (!control->setProperty(name, value)) throw AppError::typeMismatch();
}

} // namespace

void setReadOnly(QWidget* control, bool readOnly, const QColor& backColor) {
    writeProperty(requireControl(control), "readOnly", readOnly);
    if (!backColor.isValid()) return;
    QPalette pal = control->palette();
    pal.setColor(QPalette::Base, backColor);
    pal.setColor(QPalette::Window, backColor);
    control->setPalette(pal);
}

void setTagText(QWidget* control, const QVariant& value) {
    requireControl(control);
    requireProperty(control, "text");
    const QString text = valueText(value);
    control->setProperty("tag", text);
    writeProperty(control, "text", text);
}

void setTagValue(QWidget* control, const QVariant& value) {
    requireControl(control);
    requireProperty(control, "value");
    // A null would reset or zero the control silently; the old controls refused it.
    if (!value.isValid() || value.isNull()) throw AppError::invalidUseOfNull();
    control->setProperty("tag", valueText(value));
    writeProperty(control, "value", value);
}

QString tagOf(QWidget* control) {
    return requireControl(control)->property("tag").toString();
}

void setTabCaption(QTabWidget* tabs, int index, const QString& caption) {
    if (tabs && tabs->tabText(index) != caption) tabs->setTabText(index, caption);
}

} // namespace modCommon
