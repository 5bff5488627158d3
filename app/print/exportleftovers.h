// What a killed export leaves, and its removal at the next start. A PDF grows as
// "<name>.pdf.part" beside the file the user chose and is renamed when complete; a process killed
// meanwhile leaves it there, in a folder only the user knows. So each export notes its partial
// file in a folder of the program's while it runs, and the next start removes the partial files
// of the notes whose process has ended.
#pragma once

#include <QString>

namespace report {

// The folder the exports note their partial files in; set once at the program's start. Without
// one (tests, tools) nothing is noted.
void setExportNotesFolder(const QString& folder);

// Removes the partial files noted by processes no longer running and their notes, and the folders
// of PDF parts earlier versions wrote into the temporary folder (named after the program, holding
// nothing but numbered PDF files) when no process of theirs runs. Answers the files removed.
int removeExportLeftovers(const QString& notesFolder);

// An export in progress, noted from its making to its end.
class ExportNote {
public:
    explicit ExportNote(const QString& partialPath);
    ~ExportNote();
    ExportNote(const ExportNote&) = delete;
    ExportNote& operator=(const ExportNote&) = delete;

private:
    QString m_note;
};

} // namespace report
