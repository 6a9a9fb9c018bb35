/*
 * Fills the border bands that meet the exposed area, and leaves any frame that is not a hollow
 * plain box to QFrame.
 */
#include "widgets/BoxFrame.h"

#include <QPaintEvent>
#include <QPainter>

#include <array>

void BoxFrame::paintEvent(QPaintEvent* event)
{
    const QRect box = frameRect();
    const int width = lineWidth();
    if (frameShape() != QFrame::Box || frameShadow() != QFrame::Plain || width <= 0 ||
        box.width() <= 2 * width || box.height() <= 2 * width) {
        QFrame::paintEvent(event);
        return;
    }
    // The side bands run between the top and bottom ones, so no pixel is filled twice: in a box 8
    // high with width 2 they are 4 high.
    const std::array<QRect, 4> bands{
        QRect(box.left(), box.top(), box.width(), width),
        QRect(box.left(), box.bottom() - width + 1, box.width(), width),
        QRect(box.left(), box.top() + width, width, box.height() - 2 * width),
        QRect(box.right() - width + 1, box.top() + width, width, box.height() - 2 * width),
    };
    QPainter painter(this);
    const QColor colour = palette().color(foregroundRole());
    for (const QRect& band : bands)
        if (band.intersects(event->rect()))
            painter.fillRect(band, colour);
}
