/*
 * Moves a record's picture between a file, the record's bytes and extension, and the two boxes
 * that show it. readPictureFile checks a file before anything changes; takeFile shows its bytes in
 * both boxes and hands them to the caller, while showStored shows bytes that are already stored.
 * clear empties the boxes and the kept data. The small box alone carries the changed mark the
 * record's save reads.
 */
#include "app/ui/picturepair.h"

#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/ui/telvonpicturebox.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTabWidget>

namespace picturePair {

QString storedPictureExtension(const QString& fileName) {
    // Only the file's own name is searched, so a dot in a folder name gives no extension: a file
    // named scan in a folder named a.b gives "".
    const QString name = QFileInfo(fileName.trimmed()).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    const QString ext = name.mid(dot + 1).toLower();
    // Lowered first, so both "JPEG" and "Jpeg" become "jpg".
    return ext == QLatin1String("jpeg") ? QStringLiteral("jpg") : ext;
}

PictureFile readPictureFile(const QString& path) {
    PictureFile picture;
    const QString file = path.trimmed();
    QFile f(file);
    // A folder or a missing path is refused before it is opened, with the trimmed path in the
    // warning.
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) {
        picture.warning = QStringLiteral("无法读取图片文件：\r\n\r\n") + file;
        return picture;
    }
    const QByteArray bytes = f.readAll();
    const QString ext = storedPictureExtension(file);
    // The data file keeps three letters; a picture stored with any other extension would never
    // show again.
    if (bytes.isEmpty() || ext.size() != 3 || QImage::fromData(bytes).isNull()) {
        // One warning covers an empty file, an extension that is not three letters (a .tiff, but
        // also a .jpeg after it became jpg passes), and bytes QImage cannot decode.
        picture.warning = QStringLiteral("所选文件不是可以显示的图片（GIF、BMP、JPEG），未导入：\r\n\r\n") + file;
        return picture;
    }
    picture.ok = true;
    picture.bytes = bytes;
    picture.ext = ext;
    return picture;
}

TelvonPictureBox* addBigTab(QTabWidget* tabs, const QString& caption, const std::function<void()>& back,
                            const std::function<void(int, int, float, float)>& mouseUp) {
    auto* big = new TelvonPictureBox(tabs);
    big->setObjectName(QStringLiteral("imgBig"));
    big->setBorderStyle(0);
    big->setStretch(0);
    // The connections have tabs as their context object, so they end when the tab panel is
    // destroyed.
    QObject::connect(big, &TelvonPictureBox::DblClick, tabs, back);
    QObject::connect(big, &TelvonPictureBox::MouseUp, tabs, mouseUp);
    tabs->addTab(big, caption);
    return big;
}

void showStored(TelvonPictureBox* small, TelvonPictureBox* big, const QByteArray& data, const QString& fileName,
                const QString& logContext) {
    // When either box throws, both are emptied, so the small box never shows a picture the big one
    // lacks; the error is logged, not shown.
    try {
        small->LoadData(data, fileName);
        big->LoadData(data, fileName);
    } catch (const std::exception& e) {
        small->LoadData(QByteArray(), QString());
        big->LoadData(QByteArray(), QString());
        modCommon::logError(logContext, e);
    }
}

// Nothing is changed until the file has passed readPictureFile; after that, the boxes are loaded
// before the caller's data and extension are set.
bool takeFile(const QString& fileName, TelvonPictureBox* small, TelvonPictureBox* big, QByteArray& data, QString& ext) {
    const PictureFile picture = readPictureFile(fileName);
    if (!picture.ok) {
        modCommon::msgWarning(picture.warning);
        return false;
    }
    small->LoadData(picture.bytes, fileName);
    big->LoadData(picture.bytes, fileName);
    data = picture.bytes;
    ext = picture.ext;
    // Only the small box is marked; the big one is never marked.
    small->setChanged(true);
    return true;
}

void clear(TelvonPictureBox* small, TelvonPictureBox* big, bool deleted, QByteArray& data, QString& ext) {
    // The changed mark follows deleted: true when the user removed the picture, false when the
    // form is merely emptied.
    small->setChanged(deleted);
    small->LoadData(QByteArray(), QString());
    big->LoadData(QByteArray(), QString());
    data.clear();
    ext.clear();
}

} // namespace picturePair
