// A scroll bar that keeps a picture of itself. A table view lays its scroll bars out on every
// relayout (new rows, new columns, a new current row), and the scroll area raises both bars each
// time, so the style paints them whole again though nothing on them changed; a long bar of the
// default style takes longer to paint than a screen of list rows. This bar keeps the style's
// pictures of its last few looks (a list that empties and fills again goes between two widths of
// its horizontal bar) and has the style paint only a look it has not kept; while the mouse is on
// it or a button is held it paints as the style does.
#pragma once

#include <QPixmap>
#include <QScrollBar>
#include <vector>

class KeptScrollBar : public QScrollBar {
public:
    explicit KeptScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // How often the style has painted the bar, kept picture or not.
    int stylePaints() const { return m_stylePaints; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Looks {
        QSize size;
        qreal pixelRatio = 0;
        int minimum = 0, maximum = 0, position = 0, pageStep = 0, singleStep = 0;
        int state = 0;
        int direction = 0;
        bool upsideDown = false;
        qint64 palette = 0;
        const void* style = nullptr;
        bool operator==(const Looks& o) const;
    };

    struct Picture {
        Looks looks;
        QPixmap pixmap;
    };

    bool keepsPictures() const;
    void adoptStyle();

    std::vector<Picture> m_pictures; // the last one drawn first
    int m_stylePaints = 0;
};
