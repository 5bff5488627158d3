#include "app/ui/amountbox.h"

#include "app/core/modcommon.h"

#include <QLineEdit>
#include <cmath>

AmountBox::AmountBox(QWidget* parent) : QDoubleSpinBox(parent) {
    // Any other text than the one setAmount showed is a change (typed, pasted, stepped, set); so
    // is a value set past setAmount.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_setting && text != m_shown) m_set.reset();
    });
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!m_setting) m_set.reset();
    });
}

bool AmountBox::unheld() const {
    return m_set && !(*m_set >= minimum() && *m_set <= maximum());
}

void AmountBox::setAmount(double amount) {
    m_setting = true;
    m_set = amount;
    // An amount the box cannot hold leaves it at nothing, never at a limit that reads as a number.
    setValue(unheld() ? 0.0 : amount);
    // The text follows the amount even when the value stayed the same.
    m_shown = textFromValue(value());
    lineEdit()->setText(m_shown);
    m_setting = false;
}

double AmountBox::amount() const {
    return m_set ? *m_set : value();
}

QString AmountBox::textFromValue(double value) const {
    if (unheld()) return modCommon::formatMoney(*m_set);
    return QDoubleSpinBox::textFromValue(value);
}
