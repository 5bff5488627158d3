#include "app/browse/numberfilterbox.h"

#include "app/core/boxtext.h"
#include "app/core/modcommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// The box reads its text as every number box does (modCommon::readTypedNumber): full-width digits
// are digits, "1e5" and "1,000" are numbers. A plain number validator refused a whole paste
// without a word for its line end, its blanks around or an exponent, and left the box empty. The
// box holds what arrives as one line, the line end and what shows nothing left out, and keeps
// what is no number on screen: the search says so and brings the user back to it.
class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int& pos) const override {
        const QString line = boxText::numberLine(text);
        if (line != text) {
            pos = int(boxText::numberLine(text.left(pos)).size());
            text = line;
        }
        return text.trimmed().isEmpty() || modCommon::readTypedNumber(text, nullptr) ? Acceptable : Intermediate;
    }
};

QLineEdit* makeNumberBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setValidator(new NumberValidator(box));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMinimumWidth(40);
    return box;
}

} // namespace

NumberFilterBox::NumberFilterBox(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    chk = new QCheckBox(this);
    cbo = new QComboBox(this);
    head->addWidget(chk);
    head->addWidget(cbo, 1);
    v->addLayout(head);

    panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    opt[0] = new QRadioButton(panel);
    opt[1] = new QRadioButton(panel);
    cboOne = new QComboBox(panel);
    txtOne = makeNumberBox(panel);
    txtBegin = makeNumberBox(panel);
    txtEnd = makeNumberBox(panel);
    auto* single = new QHBoxLayout;
    single->setSpacing(4);
    single->addWidget(cboOne);
    single->addWidget(txtOne, 1);
    auto* range = new QHBoxLayout;
    range->setSpacing(4);
    range->addWidget(new QLabel(QStringLiteral("从"), panel));
    range->addWidget(txtBegin, 1);
    range->addWidget(new QLabel(QStringLiteral("至"), panel));
    range->addWidget(txtEnd, 1);
    grid->addWidget(opt[0], 0, 0);
    grid->addLayout(single, 0, 1);
    grid->addWidget(opt[1], 1, 0);
    grid->addLayout(range, 1, 1);
    grid->setColumnStretch(1, 1);
    opt[0]->setChecked(true);
    v->addWidget(panel);

    showForm();
    connect(chk, &QCheckBox::clicked, this, [this] { panel->setVisible(chk->isChecked()); });
    for (QRadioButton* o : opt)
        connect(o, &QRadioButton::clicked, this, [this] { showForm(); });
}

bool NumberFilterBox::isRange() const {
    return opt[1]->isChecked();
}

void NumberFilterBox::showForm() {
    const bool single = !isRange();
    cboOne->setEnabled(single);
    txtOne->setReadOnly(!single);
    txtBegin->setReadOnly(single);
    txtEnd->setReadOnly(single);
}

QLineEdit* NumberFilterBox::unreadBox() const {
    for (QLineEdit* box : {txtOne, txtBegin, txtEnd})
        if (box->isVisibleTo(window()) && !box->isReadOnly() && !modCommon::readTypedNumber(box->text(), nullptr))
            return box;
    return nullptr;
}
