// A number box for an amount as the data file holds it. An amount the box cannot hold (an
// infinity, NaN, a magnitude beyond its range, which an older build may have left in the file) is
// shown as the lists show it ("∞", "-∞", "非数值", "1e+308") rather than as the box's nearest
// limit, a number nobody stored. Whatever was set stays the box's amount, exactly as set, until the
// user types into the box: a save of a box left alone stores what was loaded, not what the box
// made of it.
//
// What is typed, pasted or committed is read as every number box reads it
// (modCommon::readTypedNumber: full-width digits, "1,234.50", "1e5" as 100000). An amount beyond
// the box's range, and a text that is no number ("inf", "1e999", a word), is kept on screen and
// said when the box is left, never cut to fewer digits or dropped; an amount typed with more
// decimals than the box keeps is said as the rounded amount it will be.
#pragma once

#include <QDoubleSpinBox>
#include <optional>

class AmountBox : public QDoubleSpinBox {
    Q_OBJECT
    // Loading through the property (modCommon::setTagValue, RecordForm) reaches setAmount.
    Q_PROPERTY(double value READ amount WRITE setAmount USER true)

public:
    explicit AmountBox(QWidget* parent = nullptr);

    void setAmount(double amount);
    // The amount as last set while the box is untouched; else the box's value.
    double amount() const;
    // The amount as last set, as long as the user has not changed the box since.
    std::optional<double> untouched() const { return m_set; }
    // What the box is called in its words ("面值").
    void setCaption(const QString& caption) { m_caption = caption; }

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;

protected:
    QString textFromValue(double value) const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The amount set is one the box cannot show as a number.
    bool unheld() const;
    // Says a text typed that is no number or beyond the range and gives the focus back, true when
    // it did; says an amount that will be rounded, and lets the box be left.
    bool refusedBeyondRange();

    std::optional<double> m_set;
    QString m_shown; // the text setAmount showed
    bool m_setting = false;
    QString m_caption = QStringLiteral("数值");
};
