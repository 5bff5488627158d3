// A line box for a text of any length: a stamp's name has no limit, and a paste may make it a
// million characters long.
//
// A line box lays its whole text out and draws its whole line whenever it is set, however little
// of it shows: a name of 10,000 characters took a pane tens of milliseconds at every record. While
// nobody works in it, this box holds the whole text and lays out only the part its width can show
// (see showntext.h), the end of it, where a line box set with a text puts its cursor; focused (a
// click, Tab), it takes the whole text, to be edited, selected and copied, and leaving it shows the
// part again. Its "text" property, as the tag helpers and the record forms read and write it, is
// always the whole text; so is text() called on the box itself. Nothing is cut off in the line
// box's own way either: it takes texts longer than a line box's usual 32,767 characters.
#pragma once

#include <QLineEdit>

class LongTextBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    explicit LongTextBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Whether the box shows only a part of its text now.
    bool showsPart() const { return m_partShown; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // What the box can show of whole at its width.
    QString partOf(const QString& whole);
    // Lays shown out, whole being the box's text.
    void display(QString whole, QString shown);
    // Shows the part of the text when the box cannot show it whole.
    void showPart();

    QString m_whole; // while a part is shown
    bool m_partShown = false;
    bool m_setting = false; // the box's own change of what it shows
    int m_partWidth = 0;    // the width the part was cut for
};
