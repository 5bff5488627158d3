#include "app/ui/amountbox.h"

#include "app/core/boxtext.h"
#include "app/core/modcommon.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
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

namespace {

// The number the box's text spells, without the prefix and suffix it shows.
bool readBoxText(const AmountBox* box, QString text, double* number) {
    if (!box->prefix().isEmpty() && text.startsWith(box->prefix())) text.remove(0, box->prefix().size());
    if (!box->suffix().isEmpty() && text.endsWith(box->suffix())) text.chop(box->suffix().size());
    return modCommon::readTypedNumber(text, number);
}

} // namespace

QValidator::State AmountBox::validate(QString& text, int& pos) const {
    Q_UNUSED(pos);
    double number = 0;
    if (readBoxText(this, text, &number))
        return number >= minimum() && number <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    // On the way to a number: empty, a sign, "1.", "1e", "1e-".
    const QString trimmed = modCommon::foldWidth(text).trimmed();
    if (trimmed.isEmpty() || readBoxText(this, text + QLatin1Char('0'), &number) ||
        readBoxText(this, text + QStringLiteral("00"), &number))
        return QValidator::Intermediate;
    // What is no number ("inf", "1e999", a word pasted) stays on screen to be mended: it is said
    // when the box is left, never dropped without a word.
    return isReadOnly() ? QValidator::Invalid : QValidator::Intermediate;
}

double AmountBox::valueFromText(const QString& text) const {
    double number = 0;
    return readBoxText(this, text, &number) ? number : 0.0;
}

bool AmountBox::refusedBeyondRange() {
    double number = 0;
    if (isReadOnly() || m_set) return false;
    QString typed = lineEdit()->text();
    if (!prefix().isEmpty() && typed.startsWith(prefix())) typed.remove(0, prefix().size());
    if (!suffix().isEmpty() && typed.endsWith(suffix())) typed.chop(suffix().size());
    QString text;
    if (!readBoxText(this, lineEdit()->text(), &number)) {
        if (modCommon::foldWidth(typed).trimmed().isEmpty()) return false;
        text = boxText::notANumberText(m_caption, typed.trimmed());
    } else if (number >= minimum() && number <= maximum()) {
        // Kept, but as the box keeps it: more decimals than it holds are rounded, and said.
        const QString rounded = boxText::roundedText(m_caption, typed, decimals());
        if (!rounded.isEmpty()) QTimer::singleShot(0, this, [rounded] { modCommon::msgWarning(rounded); });
        return false;
    } else {
        const QString limit = modCommon::formatMoney(number > maximum() ? maximum() : minimum());
        text = number > maximum() ? QStringLiteral("%1不能大于 %2!").arg(m_caption, limit)
                                  : QStringLiteral("%1不能小于 %2!").arg(m_caption, limit);
    }
    modCommon::msgWarning(text);
    QTimer::singleShot(0, this, [this] {
        setFocus();
        lineEdit()->selectAll();
    });
    return true;
}

void AmountBox::focusOutEvent(QFocusEvent* event) {
    // Left beyond the range, the box would fall back to its last amount without a word.
    // A message box or a menu taking the focus is no leaving.
    const bool leaving = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (leaving && refusedBeyondRange()) {
        QWidget::focusOutEvent(event);
        return;
    }
    QDoubleSpinBox::focusOutEvent(event);
}

void AmountBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && refusedBeyondRange()) return;
    QDoubleSpinBox::keyPressEvent(event);
}
