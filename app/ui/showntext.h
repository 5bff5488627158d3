// What of a long text a box or a cell can show, taken before the text is laid out.
//
// Laying a text out shapes all of it, and drawing it rasterises every glyph of its line, however
// little of it the box shows: a stamp name of 10,000 characters cost a list or a pane tens of
// milliseconds each time it was shown. A line width pixels wide shows at most width / (the font's
// narrowest advance) characters, so the text is cut there first; what
// is cut away lies past the box's edge, and a text cut still overflows the box, so that eliding it
// shows the same as eliding the whole text. The whole text stays the caller's (for editing,
// copying and saving); only what is laid out for the screen is cut.
#pragma once

#include <QFont>
#include <QString>
#include <Qt>

namespace shownText {

// The part of text that can show on a line width pixels wide in font: its start (Qt::ElideRight,
// Qt::ElideNone), its end (Qt::ElideLeft), or both (Qt::ElideMiddle); the text itself when all of
// it may show. A text that breaks its lines has each line cut so.
QString cut(const QString& text, const QFont& font, int width, Qt::TextElideMode keep = Qt::ElideRight);

// The most characters a line width pixels wide can show in font.
int mostShown(const QFont& font, int width);

} // namespace shownText
