// The picture of a record as the stamp and contact panes show it: the same bytes in a small box
// on the first tab and a big one on a tab of its own, kept with the extension they are stored
// with.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QTabWidget;
class TelvonPictureBox;

namespace picturePair {

// The extension a picture file is stored with: the suffix after the last dot in lower case,
// "jpeg" as "jpg"; "" when the name has no dot.
QString storedPictureExtension(const QString& fileName);
// A picture file read for storing. ok false: refused, with the warning for the caller to show (a
// file that cannot be read, is no picture Qt can show, or whose extension the data file cannot
// hold).
struct PictureFile {
    bool ok = false;
    QByteArray bytes;
    QString ext;
    QString warning;
};
PictureFile readPictureFile(const QString& path);

// The big box on a tab of its own (caption), without border and at its actual size: a double
// click runs back (to the first tab), the mouse's release goes to mouseUp.
TelvonPictureBox* addBigTab(QTabWidget* tabs, const QString& caption, const std::function<void()>& back,
                            const std::function<void(int, int, float, float)>& mouseUp);
// Shows the stored bytes in both boxes. A stored picture that cannot be shown leaves the caption
// in its place; the log keeps the reason under logContext.
void showStored(TelvonPictureBox* small, TelvonPictureBox* big, const QByteArray& data, const QString& fileName,
                const QString& logContext);
// The bytes go from the file into the record and are shown from memory, small marked changed.
// A file that cannot be read or shown, or whose extension the data file cannot hold, is refused
// with a warning and changes nothing: false.
bool takeFile(const QString& fileName, TelvonPictureBox* small, TelvonPictureBox* big, QByteArray& data, QString& ext);
// No picture in either box and none kept; small marked changed when the picture was deleted.
void clear(TelvonPictureBox* small, TelvonPictureBox* big, bool deleted, QByteArray& data, QString& ext);

} // namespace picturePair
