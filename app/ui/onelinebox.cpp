#include "app/ui/onelinebox.h"

#include "app/core/boxtext.h"
#include "app/core/modcommon.h"

#include <QAbstractSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>
#include <limits>

namespace oneLineBox {

namespace {

// The text the program last set in the box, until the user edits it. The box's own modified flag
// cannot tell, nor can the validator: the box sets a mended edit's text as if the program had,
// clearing the flag, and asks the validator again as it is left. The box's word that the user
// edited comes just before its word that the text changed; a change without it is the program's.
const char* const kProgramText = "qvProgramText";
const char* const kUserEdit = "qvUserEdit";

// Cleans the text at every change the user makes, so every way text arrives takes the same path.
// A text the program sets (a stored record shown) is left as it is: the box draws its control
// characters as blanks, and a cleaned copy would differ from what was loaded, so merely showing a
// record would mark it changed and its save would rewrite a field the user never touched.
//
// The box's own length limit would cut a text that arrives whole (a paste, a drop) without a word;
// the validator holds the limit instead and refuses such an edit with a word, the box as it was.
class OneLine : public QValidator {
public:
    explicit OneLine(QLineEdit* box)
        : QValidator(box), m_box(box), m_limit(box->maxLength()), m_held(box->text().size()) {
        box->setMaxLength(std::numeric_limits<int>::max());
    }

    State validate(QString& text, int& pos) const override {
        // setText() clears the box's undo history before it validates; an edit of the user's has
        // just been added to it.
        if (!m_box->isModified()) {
            m_held = text.size();
            return Acceptable;
        }
        const QString line = lineOf(text);
        // Only an edit that makes the text longer is held to the limit: a longer stored text
        // shown can still be shortened.
        if (line.size() > m_limit && line.size() > m_held) {
            if (!m_saying) {
                m_saying = true;
                QTimer::singleShot(0, m_box, [this] {
                    modCommon::msgWarning(
                        QStringLiteral("此框最多容纳 %1 个字符，输入的文字超出了，未予接受。").arg(m_limit));
                    m_saying = false;
                });
            }
            return Invalid;
        }
        if (line != text) {
            pos = int(lineOf(text.left(pos)).size());
            text = line;
        }
        m_held = line.size();
        return Acceptable;
    }

private:
    // The box's kind is asked at each edit: a window may make a box a path box, or hide its
    // text, after it was first shown.
    QString lineOf(const QString& text) const {
        switch (kindOf(m_box)) {
        case Kind::Password:
            return boxText::passwordLine(text);
        case Kind::Path:
            return boxText::pathLine(text);
        case Kind::Name:
            break;
        }
        return boxText::nameLine(text);
    }

    QLineEdit* m_box;
    int m_limit;
    mutable bool m_saying = false;
    mutable qsizetype m_held; // the length of the text last taken
};

const char* const kKindProperty = "qvBoxKind";

} // namespace

Kind kindOf(const QLineEdit* box) {
    if (box->echoMode() != QLineEdit::Normal) return Kind::Password;
    if (box->property(kKindProperty).toString() == QLatin1String("path")) return Kind::Path;
    // The file pickers' own boxes hold a file's name or a folder: a paste's line end is dropped,
    // never turned into a blank the file's name then ends in.
    for (const QWidget* w = box->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QFileDialog*>(w)) return Kind::Path;
    return Kind::Name;
}

void keepPath(QLineEdit* box) {
    if (!box) return;
    box->setProperty(kKindProperty, QStringLiteral("path"));
    keep(box);
    // What shows is what is used: the blanks around a typed path go as the box is left. A path the
    // program put there (a file picker's choice) names a file as it is, whatever it holds.
    QObject::connect(box, &QLineEdit::editingFinished, box, [box] {
        if (isSetByProgram(box)) return;
        const QString path = boxText::storedPath(box->text());
        if (path != box->text() && !box->isReadOnly()) {
            box->selectAll();
            box->insert(path);
        }
    });
}

bool isSetByProgram(const QLineEdit* box) {
    const QVariant set = box->property(kProgramText);
    return set.isValid() && set.toString() == box->text();
}

void keep(QLineEdit* box) {
    if (!box || box->validator() || !box->inputMask().isEmpty()) return;
    if (qobject_cast<QAbstractSpinBox*>(box->parentWidget())) return;
    // A new length limit sets the box's text again, which drops the selection and puts the caret
    // at the end: a grid cell's editor, whose value was selected before it first showed, would
    // add the first key to the value instead of replacing it. Both are put back.
    const int start = box->selectionStart();
    const int length = box->selectionLength();
    const int caret = box->cursorPosition();
    box->setValidator(new OneLine(box));
    box->setProperty(kProgramText, box->text());
    QObject::connect(box, &QLineEdit::textEdited, box, [box] { box->setProperty(kUserEdit, true); });
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        const bool user = box->property(kUserEdit).toBool();
        box->setProperty(kUserEdit, QVariant());
        box->setProperty(kProgramText, user ? QVariant() : QVariant(text));
    });
    if (start >= 0 && length > 0) {
        // The caret at the selection's start means it was made backwards.
        if (caret == start)
            box->setSelection(start + length, -length);
        else
            box->setSelection(start, length);
    } else {
        box->setCursorPosition(caret);
    }
}

} // namespace oneLineBox
