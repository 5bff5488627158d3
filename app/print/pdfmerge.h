// Joins PDF files into one whose pages are theirs, in order: a long print-out is written in
// parts at once, one on each core, and the parts become the one file the user asked for.
//
// It reads PDF as the painter's PDF engine writes it: one body, a classic cross-reference table,
// no object streams, one Pages node listing every page. Objects are copied with their numbers
// moved up so they do not clash; stream data is copied byte for byte, never decoded. Anything
// else in a part is refused rather than guessed at, so a merge never yields a damaged file.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class QIODevice;

namespace report {

// Writes the parts' pages into out as one PDF with the first part's document information
// (title, creator). Answers "" when done, else why the parts cannot be joined (what was written
// to out by then is not a PDF).
QString mergePdf(const std::vector<QByteArray>& parts, QIODevice& out);

} // namespace report
