// The one-line boxes of the program: whatever way a text reaches one (typed, pasted by key, menu
// or middle button, dropped, committed by an input method), it holds it as one line: line breaks
// and tabs become blanks, other control characters are left out, and nothing else is dropped (text
// after a NUL stays; a text longer than the box holds is refused with a word). A text the program
// sets (a stored record shown) is kept as stored, so showing it is no change; the box draws its
// control characters as blanks. Every plain QLineEdit of the program gets this as it is first
// shown (commonKeys watches the program); masked boxes and the line edits of number and date boxes
// read their texts their own way and are left alone.
//
// Each box keeps its text by the rule of its kind (app/core/boxtext.h): a name's box leaves out
// the invisible format characters too; a path's box drops a line end rather than making it a
// blank, and its blanks around go as it is left; a password's box (any box that hides its text)
// drops line ends and control characters and puts nothing the dots would hide in their place.
#pragma once

class QLineEdit;

namespace oneLineBox {

enum class Kind { Name, Path, Password };

// The kind the box keeps its text by: a box that hides its text holds a password.
Kind kindOf(const QLineEdit* box);

// Makes the box a path's box and keeps it so. Only what the user typed or pasted is folded: a path
// the program sets (a file picker's choice) is a file's name as it stands, blanks and all.
void keepPath(QLineEdit* box);

// True when the box shows the text the program last set in it, untouched by the user since (a
// file picker's choice); false for a box that does not keep its text as one line.
bool isSetByProgram(const QLineEdit* box);

// Makes the box keep its text as one line; a box with a mask or a validator of its own is left
// as it is.
void keep(QLineEdit* box);

} // namespace oneLineBox
