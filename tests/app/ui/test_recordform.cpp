// The record form: loading puts values into the widgets' tags and faces, a change of any kind of
// field is found and named, and a save makes what the widgets hold the loaded state.
#include "app/ui/recordform.h"

#include "app/core/modcommon.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test gets fresh widgets loaded with the same record. The form is declared after the widgets
// it is given by address, so it is destroyed before them.
class Form : public ::testing::Test {
protected:
    void SetUp() override {
        // Digits only, with a space as the blank; the mask puts the dashes in, so the date cases
        // type the digits alone.
        date.setInputMask(QStringLiteral("0000-00-00; "));
        price.setDecimals(2);
        price.setRange(-1e9, 1e9);
        // With tracking off, text set on the box's inner line edit is not taken as the value,
        // which lets the price cases test typed but uncommitted text.
        price.setKeyboardTracking(false);
        form.addField(QStringLiteral("name"), RecordForm::Kind::Text, &name);
        form.addField(QStringLiteral("note"), RecordForm::Kind::Text, &note);
        form.addField(QStringLiteral("date"), RecordForm::Kind::Date, &date);
        form.addField(QStringLiteral("price"), RecordForm::Kind::Number, &price);
        form.addField(QStringLiteral("flag"), RecordForm::Kind::Check, &flag);
        // Code "1" shows as 枚 and any other code as 套, so the shown face and the code kept as tag
        // differ.
        form.addLookup(QStringLiteral("unit"), &unit, [](const QString& code) {
            return code == QLatin1String("1") ? QStringLiteral("枚") : QStringLiteral("套");
        });
        form.load(QStringLiteral("name"), QStringLiteral("纪1"));
        form.load(QStringLiteral("note"), QStringLiteral("a\nb"));
        form.load(QStringLiteral("date"), QStringLiteral("1949-10"));
        // Three decimals go into a two-decimal box, so the box shows a rounded text that must
        // still count as unchanged.
        form.load(QStringLiteral("price"), 1.255);
        // Any nonzero number checks the box, and the test expects its tag to read "1", not "5".
        form.load(QStringLiteral("flag"), 5);
        form.load(QStringLiteral("unit"), QStringLiteral("1"));
    }
    QLineEdit name, date, unit;
    QPlainTextEdit note;
    QDoubleSpinBox price;
    QCheckBox flag;
    RecordForm form;
};

} // namespace

TEST_F(Form, LoadingFillsTagsAndFacesAndCountsAsUnchanged) {
    EXPECT_EQ(name.property("tag").toString(), QStringLiteral("纪1"));
    EXPECT_EQ(unit.text(), QStringLiteral("枚"));
    EXPECT_EQ(unit.property("tag").toString(), QStringLiteral("1"));
    EXPECT_TRUE(flag.isChecked());
    EXPECT_EQ(flag.property("tag").toString(), QStringLiteral("1"));
    EXPECT_EQ(form.value(QStringLiteral("date")).toString(), QStringLiteral("1949-10"));
    // The box shows two decimals of 1.255; that is no change of the user's.
    EXPECT_FALSE(form.isChanged());
    EXPECT_TRUE(form.changedFields().isEmpty());
}

TEST_F(Form, EachKindOfChangeIsFoundAndNamed) {
    struct Case {
        const char* field;
        std::function<void()> change;
        std::function<void()> undo;
    };
    // Captured before any change, so each price undo puts back exactly the text the box showed for
    // 1.255.
    const QString shownPrice = price.findChild<QLineEdit*>()->text();
    const Case cases[] = {
        {"name", [&] { name.setText(QStringLiteral("纪2")); }, [&] { name.setText(QStringLiteral("纪1")); }},
        {"note", [&] { note.setPlainText(QStringLiteral("a")); }, [&] { note.setPlainText(QStringLiteral("a\nb")); }},
        {"date", [&] { date.setText(QStringLiteral("19491001")); }, [&] { date.setText(QStringLiteral("194910")); }},
        // Typed but not yet committed to the value: the text counts.
        {"price", [&] { price.findChild<QLineEdit*>()->setText(QStringLiteral("2.00")); },
         [&] { price.findChild<QLineEdit*>()->setText(shownPrice); }},
        {"price", [&] { price.findChild<QLineEdit*>()->setText(QString()); },
         [&] { price.findChild<QLineEdit*>()->setText(shownPrice); }},
        {"flag", [&] { flag.setChecked(false); }, [&] { flag.setChecked(true); }},
        {"unit", [&] { form.pick(QStringLiteral("unit"), QStringLiteral("2")); },
         [&] { form.pick(QStringLiteral("unit"), QStringLiteral("1")); }},
    };
    // The cases share one fixture, so each undo must return the form to its loaded state, or the
    // next case would see two changed fields.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        c.change();
        EXPECT_TRUE(form.isChanged());
        EXPECT_EQ(form.changedFields(), QStringList{QString::fromLatin1(c.field)});
        c.undo();
        EXPECT_FALSE(form.isChanged());
    }
    // Picking changes the face at once, while the loaded value stays "1" until markSaved.
    form.pick(QStringLiteral("unit"), QStringLiteral("2"));
    EXPECT_EQ(unit.text(), QStringLiteral("套"));
    EXPECT_EQ(form.loadedValue(QStringLiteral("unit")).toString(), QStringLiteral("1"));
}

TEST_F(Form, SavingMakesTheShownValuesTheLoadedOnes) {
    name.setText(QStringLiteral("纪2"));
    // Only the inner text changes, yet the value read back still parses the group separator to
    // 1234.5.
    price.findChild<QLineEdit*>()->setText(QStringLiteral("1,234.50"));
    form.pick(QStringLiteral("unit"), QStringLiteral("2"));
    // Changed fields come out in the order they were added: the fields first, then the lookup.
    EXPECT_EQ(form.changedFields(),
              (QStringList{QStringLiteral("name"), QStringLiteral("price"), QStringLiteral("unit")}));
    EXPECT_DOUBLE_EQ(form.value(QStringLiteral("price")).toDouble(), 1234.5);
    // After this the tags hold the shown values, so the same widgets count as unchanged.
    form.markSaved();
    EXPECT_FALSE(form.isChanged());
    EXPECT_EQ(name.property("tag").toString(), QStringLiteral("纪2"));
    EXPECT_EQ(form.loadedValue(QStringLiteral("unit")).toString(), QStringLiteral("2"));
}

// Spaces round the text and a soft hyphen are ignored. A comma counts only as a thousands
// separator, so "12,34" is refused. Empty, non-numeric, NaN and overflowing texts are refused too.
TEST(RecordFormNumbers, ParseAsTheBoxesShowThem) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"12.5", true, 12.5},   {" 1,234.50 ", true, 1234.5},
                 {"-0.01", true, -0.01}, {"0", true, 0},
                 {"", false, 0},         {"  ", false, 0},
                 {"1元", false, 0},      {"nan", false, 0},
                 {"1e999", false, 0},    {"12,34", false, 0},
                 {"12\u00AD", true, 12}};
    for (const auto& c : cases) {
        // Starts at -1, so a success must write the result; on a refusal the value is not checked.
        double d = -1;
        EXPECT_EQ(modCommon::readTypedNumber(QString::fromUtf8(c.text), &d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d, c.value) << c.text;
        }
    }
}

// Both reading and loading a field that was never added throw.
TEST(RecordFormFields, AnUnknownFieldThrows) {
    RecordForm form;
    EXPECT_THROW(form.value(QStringLiteral("none")), std::exception);
    EXPECT_THROW(form.load(QStringLiteral("none"), 1), std::exception);
}
