// TelvonPictureBox: shows one picture at actual size with scroll bars, fitted into a square
// keeping its proportions, or stretched over the whole control, and a caption instead while it
// has no picture. The item panes place it twice (small fitted, big at actual size), the picture
// import dialog once as its preview.
//
// A picture comes either from a file (FileName) or from bytes held in memory (LoadData), so a
// picture kept in the data file is shown without writing it anywhere first.
//
// Events carry the old control's codes: MouseUp's button is 1 left, 2 right, 4 middle, its shift
// 1 Shift, 2 Ctrl, 4 Alt, and its coordinates are those of the inner control under the mouse.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QScrollBar;

class TelvonPictureBox : public QWidget {
    Q_OBJECT
public:
    explicit TelvonPictureBox(QWidget* parent = nullptr);

    // 0 no border, 1 a single line.
    void setBorderStyle(int style);

    // Kept for the host: whether the picture differs from the stored one. Never set here.
    bool Changed() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

    // Shown while there is no picture; a blank caption shows nothing.
    QString Caption() const;
    void setCaption(const QString& caption);

    // The picture's file, "" for none. Setting it trims the name; a name that is no existing file
    // warns "File <name> not exist!" (titled "Telvon Picture Box") and leaves no picture. A file
    // that is not a picture throws AppError 481 and leaves no picture either.
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& name);
    // The last three characters of FileName when it holds a ".", else "".
    QString FileNameExt() const { return extensionOf(m_fileName); }
    static QString extensionOf(const QString& name);

    // Shows the picture held in bytes under a name the caller makes for it (its extension, as
    // FileNameExt gives it, is only a hint of the format: the bytes decide). Nothing is read from
    // or written to disk. Empty bytes clear the picture; bytes that are no picture throw
    // AppError 481 and leave no picture.
    void LoadData(const QByteArray& bytes, const QString& name);

    // Loads the file into the views ("" empties them) without touching FileName or Changed.
    // Throws AppError 481 for a file that is not a picture.
    void SetPicture(const QString& fileName);

    bool hasPicture() const { return !m_picture.isNull(); }
    // The picture's natural size.
    double PictureWidth() const { return m_picture.width(); }
    double PictureHeight() const { return m_picture.height(); }

    // Fit mode: the length of the picture's longer side; 0 takes the frame's shorter side.
    void setPictureSize(double size);

    // 0 actual size with scroll bars, 1 fitted keeping its proportions, 2 stretched.
    int Stretch() const { return m_stretch; }
    void setStretch(int stretch);

    // A box whose host offers a menu on it: a Tab stop that shows a frame while it has the focus,
    // where the Menu key and Shift+F10 give MouseUp with the right button, as a right click does.
    void setMenuByKeys(bool on);
    // True while MouseUp comes from the keys: the host opens its menu at the box, not the mouse.
    bool menuByKey() const { return m_menuByKey; }

    QString ToolTip() const { return m_toolTip; }
    void setToolTipText(const QString& text);

    // For tests and hosts that look at what is shown.
    QLabel* captionLabel() const { return m_lblCaption; }
    QScrollBar* horizontalBar() const { return m_hScroll; }
    QScrollBar* verticalBar() const { return m_vScroll; }
    QRect fittedGeometry() const;
    QRect actualGeometry() const;
    bool actualVisible() const;
    bool fittedVisible() const;

signals:
    void Click();
    void DblClick();
    void MouseUp(int button, int shift, float x, float y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPicture(const QPixmap& picture);
    void LayoutPicture();

    void showFocus(bool shown);
    void openMenuByKey();
    bool m_changed = false;
    bool m_menuByKey = false;
    bool m_menuKeyPressed = false;
    QString m_fileName;
    double m_pictureSize = 0;
    int m_stretch = 0;
    QString m_toolTip;
    QPixmap m_picture;

    QFrame* m_picOuter = nullptr;
    QLabel* m_picInner = nullptr; // actual size
    QLabel* m_imgInner = nullptr; // fitted or stretched
    QLabel* m_lblCaption = nullptr;
    QScrollBar* m_hScroll = nullptr;
    QScrollBar* m_vScroll = nullptr;
};
