#include "app/ui/onelinebox.h"

#include "app/core/modcommon.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QValidator>

namespace oneLineBox {

namespace {

// Cleans the text at every change, so every way text arrives takes the same path.
class OneLine : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& text, int& pos) const override {
        const QString line = modCommon::oneLineText(text);
        if (line != text) {
            pos = int(modCommon::oneLineText(text.left(pos)).size());
            text = line;
        }
        return Acceptable;
    }
};

} // namespace

void keep(QLineEdit* box) {
    if (!box || box->validator() || !box->inputMask().isEmpty()) return;
    if (qobject_cast<QAbstractSpinBox*>(box->parentWidget())) return;
    box->setValidator(new OneLine(box));
}

} // namespace oneLineBox
