/*
 * Draws the tree-node pictures in code. Each key maps to a drawing routine that paints an
 * antialiased 16 x 16 picture on a transparent pixmap. treeIcon checks a cache first, draws and
 * stores the icon on first use, and gives a null icon for a key with no drawer. treeNodeIcon
 * combines two keys' pictures into one icon with a normal and a selected mode.
 */
#include "app/ui/treeicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

// Every drawing routine works in this 16 x 16 square. Coordinates ending in .5 put one-pixel lines
// on pixel centres.
constexpr int kSize = 16;

using Drawer = std::function<void(QPainter&)>;

// A folder: closed is a flat front, open a front tilted forward.
void folder(QPainter& p, const QColor& body, bool open) {
    const QColor edge = body.darker(170);
    p.setPen(QPen(edge, 1));
    p.setBrush(body.darker(115));
    // The back panel carries a tab: its top edge steps down from y 3.5 to 5.0 between x 6.5 and
    // 7.5.
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.5, 3.5);
    back.lineTo(7.5, 5.0);
    back.lineTo(14.5, 5.0);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(body);
    QPainterPath front;
    // The open front starts lower, at y 7.5, and slants, so its top runs from x 4.0 to 15.5 while
    // its bottom ends at 13.5.
    if (open) {
        front.moveTo(1.5, 13.5);
        front.lineTo(4.0, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13.5, 13.5);
    } else {
        front.moveTo(1.5, 13.5);
        front.lineTo(1.5, 6.5);
        front.lineTo(14.5, 6.5);
        front.lineTo(14.5, 13.5);
    }
    front.closeSubpath();
    p.drawPath(front);
}

// A stamp: a white sheet with perforated edges and a coloured picture field.
void stamp(QPainter& p) {
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    // White dots without a pen, drawn over the sheet's grey edge, break the edge up into
    // perforations.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    // Four dots a side: at x 4.5, 7.0, 9.5 and 12.0 along the top and bottom, and at y 3.5, 6.5,
    // 9.5 and 12.5 along the left and right.
    for (int i = 0; i < 4; ++i) {
        p.drawEllipse(QPointF(4.5 + i * 2.5, 1.5), 0.9, 0.9);
        p.drawEllipse(QPointF(4.5 + i * 2.5, 14.5), 0.9, 0.9);
        p.drawEllipse(QPointF(2.5, 3.5 + i * 3), 0.9, 0.9);
        p.drawEllipse(QPointF(13.5, 3.5 + i * 3), 0.9, 0.9);
    }
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(4.5, 3.5, 7, 6));
    p.setBrush(QColor(40, 90, 170));
    p.drawRect(QRectF(4.5, 11, 7, 1.5));
}

// All items: a magnifier over a sheet.
void view(QPainter& p) {
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 10, 12));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 4; y <= 10; y += 3)
        p.drawLine(QPointF(3.5, y + 0.5), QPointF(9.5, y + 0.5));
    p.setPen(QPen(QColor(30, 70, 150), 2));
    p.setBrush(QColor(210, 230, 255, 200));
    p.drawEllipse(QPointF(10, 9), 3.2, 3.2);
    p.drawLine(QPointF(12.3, 11.3), QPointF(15, 14.5));
}

// A coin.
void money(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 0), 1));
    p.setBrush(QColor(240, 200, 50));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(QPen(QColor(150, 110, 0), 1.5));
    p.drawLine(QPointF(8, 4), QPointF(8, 12));
    p.drawLine(QPointF(5.5, 6.5), QPointF(10.5, 6.5));
    p.drawLine(QPointF(5.5, 9.5), QPointF(10.5, 9.5));
}

// A person.
void person(QPainter& p) {
    p.setPen(QPen(QColor(40, 80, 140), 1));
    p.setBrush(QColor(120, 170, 230));
    p.drawEllipse(QPointF(8, 5), 3, 3);
    QPainterPath body;
    body.moveTo(2.5, 15);
    body.cubicTo(2.5, 9, 13.5, 9, 13.5, 15);
    body.closeSubpath();
    p.drawPath(body);
}

// A list: lines with bullets.
void list(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 60));
    // Bullets sit at y 3, 7 and 11, each 2.5 high; the lines below run through their centres, at
    // 4.25, 8.25 and 12.25.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(2, 3 + i * 4, 2.5, 2.5));
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(6.5, 4.25 + i * 4), QPointF(14, 4.25 + i * 4));
}

const QHash<QString, Drawer>& drawers() {
    // Built on the first call and kept for the rest of the run.
    static const QHash<QString, Drawer> table = {
        {QStringLiteral("group_view"), view},
        {QStringLiteral("stamp_class"), stamp},
        {QStringLiteral("group_close"), [](QPainter& p) { folder(p, QColor(245, 205, 90), false); }},
        {QStringLiteral("group_open"), [](QPainter& p) { folder(p, QColor(245, 205, 90), true); }},
        // The numbered variants tell the kinds of tree apart by colour.
        {QStringLiteral("group_close1"), [](QPainter& p) { folder(p, QColor(120, 170, 235), false); }},
        {QStringLiteral("group_open1"), [](QPainter& p) { folder(p, QColor(120, 170, 235), true); }},
        {QStringLiteral("group_close11"), [](QPainter& p) { folder(p, QColor(130, 200, 130), false); }},
        {QStringLiteral("group_open11"), [](QPainter& p) { folder(p, QColor(130, 200, 130), true); }},
        {QStringLiteral("money_open"), money},
        {QStringLiteral("contact_item"), person},
        {QStringLiteral("lt"), list},
    };
    return table;
}

} // namespace

QStringList treeIconKeys() {
    // Lists the same eleven keys as the drawer table, in a different order.
    return {QStringLiteral("group_view"),
            QStringLiteral("group_open"),
            QStringLiteral("group_close"),
            QStringLiteral("stamp_class"),
            QStringLiteral("group_close1"),
            QStringLiteral("group_open11"),
            QStringLiteral("group_close11"),
            QStringLiteral("group_open1"),
            QStringLiteral("money_open"),
            QStringLiteral("contact_item"),
            QStringLiteral("lt")};
}

QIcon treeIcon(const QString& key) {
    static QHash<QString, QIcon> cache;
    auto cached = cache.constFind(key);
    if (cached != cache.constEnd()) return *cached;
    const auto drawer = drawers().constFind(key);
    // An unknown key is not cached, so each call for it looks it up again.
    if (drawer == drawers().constEnd()) return QIcon();
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own scope, so painting ends before the pixmap becomes an icon.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        (*drawer)(p);
    }
    QIcon icon(pixmap);
    cache.insert(key, icon);
    return icon;
}

QIcon treeNodeIcon(const QString& imageKey, const QString& selectedImageKey) {
    const QIcon normal = treeIcon(imageKey);
    // With no distinct selected key, the single picture serves both states.
    if (selectedImageKey.isEmpty() || selectedImageKey == imageKey) return normal;
    const QIcon selected = treeIcon(selectedImageKey);
    QIcon icon;
    // A key with no drawer gives a null icon, and its mode is left out; when both keys are
    // unknown, the result is a null icon.
    if (!normal.isNull()) icon.addPixmap(normal.pixmap(kSize, kSize), QIcon::Normal);
    if (!selected.isNull()) icon.addPixmap(selected.pixmap(kSize, kSize), QIcon::Selected);
    return icon;
}
