// The fields of one record bound to the widgets that edit them, so an editor can load a record,
// ask whether and where the user changed it, and take the saved values as the new loaded ones.
//
// The loaded value lives where the program has always kept it: in the widget's tag (the dynamic
// property "tag", set through modCommon's tag helpers). Lookup boxes are the exception: their tag
// holds the code currently chosen and the box shows that code's name, so the form keeps the code
// as loaded itself; a pick changes the tag only and thereby counts as a change.
//
// Number boxes are compared by what they show, read from their text, because a spin box without
// keyboard tracking updates its value only when it loses the focus, and a tool button takes no
// focus: the value would still hold the number from before the typing.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

class RecordForm {
public:
    enum class Kind {
        Text,   // line or multi-line box: its text
        Number, // spin box: its text as a number, at the box's decimals
        Date,   // masked date box: its digits in stored form ("yyyy", "yyyy-mm", "yyyy-mm-dd")
        Check,  // tick box: "1" or "0"
        Lookup  // box with a side button: the code in its tag, the code's name shown
    };
    // The name shown for a lookup code ("" for the empty code is the caller's choice).
    using NameOf = std::function<QString(const QString& code)>;

    // Binds a field; fields keep the order they were bound in. The widgets must outlive the form
    // (an editor owns both).
    void addField(const QString& field, Kind kind, QWidget* widget);
    void addLookup(const QString& field, QWidget* box, NameOf nameOf);
    QStringList fields() const { return m_order; }
    QWidget* widget(const QString& field) const;

    // Loads a value: it becomes the widget's tag and what the widget shows; a lookup's code also
    // becomes its loaded code.
    void load(const QString& field, const QVariant& value);
    // A lookup pick: the box takes the code and its name; the loaded code stays.
    void pick(const QString& field, const QString& code);

    // What the widget holds now: text for Text, Date, Check ("1"/"0") and Lookup (the code); a
    // double for Number, or an invalid QVariant when the text is no number.
    QVariant value(const QString& field) const;
    // The value as loaded.
    QVariant loadedValue(const QString& field) const;

    bool isChanged(const QString& field) const;
    // True when any bound field differs from its loaded value.
    bool isChanged() const;
    // The changed fields, in binding order.
    QStringList changedFields() const;
    // After a save: what the widgets hold becomes the loaded value of every field.
    void markSaved();

private:
    struct Binding {
        Kind kind = Kind::Text;
        QWidget* widget = nullptr;
        NameOf nameOf;
        QString loadedCode; // lookups only
    };
    const Binding& binding(const QString& field) const;
    Binding& binding(const QString& field);
    QString currentText(const Binding& b) const;

    QHash<QString, Binding> m_fields;
    QStringList m_order;
};
