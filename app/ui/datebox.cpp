#include "app/ui/datebox.h"

#include "app/core/modcommon.h"

#include <QLineEdit>

namespace dateBox {

namespace {

QString digitsOf(const QLineEdit* box) {
    QString digits = box->text();
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char(' '));
    return digits;
}

} // namespace

QString read(const QLineEdit* box) {
    return modCommon::codeToDate(digitsOf(box));
}

void normalize(QLineEdit* box) {
    try {
        box->setText(modCommon::codeToDate(modCommon::normalizeDateCode(digitsOf(box))));
    } catch (const std::exception&) {
        // The mask admits digits only; what else gets in stays for the user to see.
    }
}

bool isWhole(const QLineEdit* box) {
    const QString shown = box->displayText();
    // The mask's parts: year, month, day. A part is empty or a number in its range; none is filled
    // after an empty one; a one-digit month or day only as the last part filled, where it cannot
    // run into the next.
    struct Part {
        int at, length, low, high;
    };
    const Part parts[] = {{0, 4, 1000, 9999}, {5, 2, 1, 12}, {8, 2, 1, 31}};
    int filled = 0;
    bool shortBefore = false;
    for (const Part& p : parts) {
        QString digits = shown.mid(p.at, p.length);
        digits.remove(QLatin1Char(' '));
        if (digits.isEmpty()) break;
        if (shortBefore || (p.length == 4 && digits.size() != 4)) return false;
        bool ok = false;
        const int value = digits.toInt(&ok);
        if (!ok || value < p.low || value > p.high) return false;
        shortBefore = digits.size() < p.length;
        ++filled;
    }
    // Nothing typed after the first empty part.
    for (int i = filled; i < 3; ++i) {
        QString rest = shown.mid(parts[i].at, parts[i].length);
        if (!rest.remove(QLatin1Char(' ')).isEmpty()) return false;
    }
    try {
        return modCommon::normalizeDateCode(digitsOf(box)).size() == (filled == 0 ? 0 : 2 + 2 * filled);
    } catch (const std::exception&) {
        return false;
    }
}

QString halfFilledMessage(const QString& field) {
    return QStringLiteral("%1没有填完整：请填写年（如 1987）、年月（如 1987-03）或完整的年月日，或者清空。").arg(field);
}

void caretToFirstEmpty(QLineEdit* box) {
    if (box->isReadOnly() || box->hasSelectedText()) return;
    const qsizetype firstEmpty = box->displayText().indexOf(QLatin1Char(' '));
    if (firstEmpty >= 0 && box->cursorPosition() > firstEmpty) box->setCursorPosition(int(firstEmpty));
}

} // namespace dateBox
