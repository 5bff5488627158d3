/*
 * Helpers that keep a small and a big picture box showing the same picture and keep the caller's
 * bytes and extension in step with them. The big box sits on a tab of its own and passes its
 * double clicks and mouse-ups to the caller's callbacks.
 */
#include "stamps/picturepair.h"

#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/ui/telvonpicturebox.h"
#include "stamps/stampedit.h"

#include <QTabWidget>

namespace picturePair {

TelvonPictureBox* addBigTab(QTabWidget* tabs, const QString& caption, const std::function<void()>& back,
                            const std::function<void(int, int, float, float)>& mouseUp) {
    auto* big = new TelvonPictureBox(tabs);
    big->setObjectName(QStringLiteral("imgBig"));
    big->setBorderStyle(0);
    big->setStretch(0);
    // The callbacks take tabs as their context, so both connections end when the tab widget is
    // destroyed.
    QObject::connect(big, &TelvonPictureBox::DblClick, tabs, back);
    QObject::connect(big, &TelvonPictureBox::MouseUp, tabs, mouseUp);
    tabs->addTab(big, caption);
    return big;
}

void showStored(TelvonPictureBox* small, TelvonPictureBox* big, const QByteArray& data,
                const QString& fileName, const QString& logContext) {
    try {
        small->LoadData(data, fileName);
        big->LoadData(data, fileName);
    } catch (const std::exception& e) {
        small->LoadData(QByteArray(), QString());
        big->LoadData(QByteArray(), QString());
        modCommon::logError(logContext, e);
    }
}

bool takeFile(const QString& fileName, TelvonPictureBox* small, TelvonPictureBox* big, QByteArray& data,
              QString& ext) {
    const stampEdit::PictureFile picture = stampEdit::readPictureFile(fileName);
    // An unreadable file leaves the boxes, the bytes and the extension as they were.
    if (!picture.ok) {
        modCommon::msgWarning(picture.warning);
        return false;
    }
    small->LoadData(picture.bytes, fileName);
    big->LoadData(picture.bytes, fileName);
    data = picture.bytes;
    ext = picture.ext;
    // Only the small box carries the changed flag for the pair.
    small->setChanged(true);
    return true;
}

void clear(TelvonPictureBox* small, TelvonPictureBox* big, bool deleted, QByteArray& data, QString& ext) {
    // With deleted false, the pair empties without counting as a change.
    small->setChanged(deleted);
    small->LoadData(QByteArray(), QString());
    big->LoadData(QByteArray(), QString());
    data.clear();
    ext.clear();
}

} // namespace picturePair
