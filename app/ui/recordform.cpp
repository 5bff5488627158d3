/*
 * Binds a record's fields by name to the widgets that edit them. Each binding has a kind. load
 * shows a stored value and keeps it as the baseline, in the widget's "tag" property or, for a
 * lookup, in loadedCode. value reads what the widget holds now, and loadedValue reads the
 * baseline; isChanged compares the two by the kind's rule. markSaved makes the current values the
 * new baseline. Fields must be added before any other call names them, or an AppError is thrown;
 * m_order keeps the order they were first added in.
 */
#include "app/ui/recordform.h"

#include "app/core/apperror.h"
#include "app/core/modcommon.h"
#include "app/ui/memobox.h"
#include "app/ui/widgethelpers.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QWidget>
#include <cmath>

namespace {

AppError unknownField(const QString& field) {
    // Both binding() overloads throw this, with the field's name at the end so the error shows
    // which name was asked for.
    return AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                         "requested name or ordinal: ") +
                              field);
}

QString digitsOf(QString text) {
    // Dashes and blanks go, so "12-34 56" becomes "123456" for codeToDate.
    text.remove(QLatin1Char('-'));
    text.remove(QLatin1Char(' '));
    return text;
}

// The decimals a number box shows; a box without them compares exactly.
int decimalsOf(const QWidget* w) {
    const QVariant d = w->property("decimals");
    // A widget with no "decimals" property gives -1, and sameNumber then compares the doubles
    // exactly.
    return d.isValid() ? d.toInt() : -1;
}

// Rounded as the box rounds what it shows, so a loaded 1.255 shown as "1.25" is no change.
bool sameNumber(double a, double b, int decimals) {
    if (decimals < 0) return a == b;
    // With 2 decimals, 3.14159 and 3.14 both become "3.14" and count as the same.
    return QString::number(a, 'f', decimals) == QString::number(b, 'f', decimals);
}

} // namespace

void RecordForm::addField(const QString& field, Kind kind, QWidget* widget) {
    // A null widget throws before either map changes.
    if (!widget) throw AppError::objectNotSet();
    // Adding a field again replaces its binding, with an empty loadedCode and no nameOf, but keeps
    // its first place in the order.
    if (!m_fields.contains(field)) m_order.append(field);
    Binding b;
    b.kind = kind;
    b.widget = widget;
    m_fields.insert(field, b);
}

void RecordForm::addLookup(const QString& field, QWidget* box, NameOf nameOf) {
    addField(field, Kind::Lookup, box);
    binding(field).nameOf = std::move(nameOf);
}

QWidget* RecordForm::widget(const QString& field) const {
    return binding(field).widget;
}

const RecordForm::Binding& RecordForm::binding(const QString& field) const {
    const auto it = m_fields.constFind(field);
    if (it == m_fields.constEnd()) throw unknownField(field);
    return *it;
}

RecordForm::Binding& RecordForm::binding(const QString& field) {
    const auto it = m_fields.find(field);
    if (it == m_fields.end()) throw unknownField(field);
    return *it;
}

void RecordForm::load(const QString& field, const QVariant& value) {
    Binding& b = binding(field);
    switch (b.kind) {
    case Kind::Text:
    case Kind::Date:
        // A memo box has a "text" property of its own, the whole of its text; a plain text box has
        // none.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(b.widget); memo && !qobject_cast<MemoBox*>(memo)) {
            memo->setProperty("tag", value.toString());
            memo->setPlainText(value.toString());
        } else {
            modCommon::setTagText(b.widget, value);
        }
        break;
    case Kind::Number:
        modCommon::setTagValue(b.widget, value);
        break;
    case Kind::Check: {
        // Any nonzero value ticks the box; the tag then holds the same "1" or "0" that value()
        // returns for it.
        const bool ticked = value.toLongLong() != 0;
        b.widget->setProperty("checked", ticked);
        b.widget->setProperty("tag", ticked ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    }
    case Kind::Lookup:
        // The loaded code is kept apart from the tag, since every pick() rewrites the tag.
        b.loadedCode = value.toString();
        pick(field, b.loadedCode);
        break;
    }
}

void RecordForm::pick(const QString& field, const QString& code) {
    const Binding& b = binding(field);
    if (b.kind != Kind::Lookup) throw AppError::invalidArgument();
    b.widget->setProperty("tag", code);
    // An empty code, or a lookup with no nameOf, shows an empty text while the tag still holds the
    // code.
    b.widget->setProperty("text", code.isEmpty() || !b.nameOf ? QString() : b.nameOf(code));
}

QString RecordForm::currentText(const Binding& b) const {
    // MemoBox is tested first, since it is also a QPlainTextEdit: its text() is the whole text,
    // while toPlainText() would give only the window it shows.
    if (auto* memo = qobject_cast<MemoBox*>(b.widget)) return memo->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(b.widget)) return memo->toPlainText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(b.widget)) {
        // cleanText is the spin box's text without prefix and suffix; a spin box that lacks the
        // property falls back to its shown text.
        const QVariant clean = spin->property("cleanText");
        return clean.isValid() ? clean.toString() : spin->text();
    }
    return b.widget->property("text").toString();
}

QVariant RecordForm::value(const QString& field) const {
    const Binding& b = binding(field);
    switch (b.kind) {
    case Kind::Text:
        return currentText(b);
    case Kind::Number: {
        double d = 0;
        // A text that does not read as a number gives an invalid value, not 0.
        return modCommon::readTypedNumber(currentText(b), &d) ? QVariant(d) : QVariant();
    }
    case Kind::Date:
        return modCommon::codeToDate(digitsOf(currentText(b)));
    case Kind::Check:
        return b.widget->property("checked").toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Lookup:
        // A lookup's value is the code in its tag, not the name it shows.
        return b.widget->property("tag").toString();
    }
    return QVariant();
}

QVariant RecordForm::loadedValue(const QString& field) const {
    const Binding& b = binding(field);
    // The baseline is the loaded code for a lookup, the tag read as a number for a number, and the
    // tag's text otherwise.
    if (b.kind == Kind::Lookup) return b.loadedCode;
    const QString tag = b.widget->property("tag").toString();
    if (b.kind == Kind::Number) {
        double d = 0;
        return modCommon::readTypedNumber(tag, &d) ? QVariant(d) : QVariant();
    }
    return tag;
}

bool RecordForm::isChanged(const QString& field) const {
    const Binding& b = binding(field);
    const QVariant now = value(field);
    const QVariant loaded = loadedValue(field);
    if (b.kind == Kind::Number) {
        // A text that is no number differs from every loaded number; the save's check says why.
        if (!now.isValid() || !loaded.isValid()) return now.isValid() != loaded.isValid();
        return !sameNumber(now.toDouble(), loaded.toDouble(), decimalsOf(b.widget));
    }
    // Other kinds compare as text: a date's value, as codeToDate returns it, against the stored
    // form in its tag.
    return now.toString() != loaded.toString();
}

bool RecordForm::isChanged() const {
    // The first changed field ends the search.
    for (const QString& field : m_order)
        if (isChanged(field)) return true;
    return false;
}

QStringList RecordForm::changedFields() const {
    QStringList changed;
    for (const QString& field : m_order)
        if (isChanged(field)) changed.append(field);
    return changed;
}

void RecordForm::markSaved() {
    for (const QString& field : m_order) {
        Binding& b = binding(field);
        switch (b.kind) {
        case Kind::Lookup:
            b.loadedCode = b.widget->property("tag").toString();
            break;
        case Kind::Number: {
            const QVariant now = value(field);
            // A readable number is kept with 15 significant digits; an unreadable text is kept as
            // it is. It then reads back as invalid, as the box's value does, so the field counts
            // as unchanged until it is edited again.
            b.widget->setProperty("tag", now.isValid() ? QString::number(now.toDouble(), 'g', 15) : currentText(b));
            break;
        }
        case Kind::Date:
            // The tag holds the stored form; the box keeps what it shows.
            b.widget->setProperty("tag", value(field).toString());
            break;
        case Kind::Text:
        case Kind::Check:
            b.widget->setProperty("tag", value(field).toString());
            break;
        }
    }
}
