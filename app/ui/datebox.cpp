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

} // namespace dateBox
