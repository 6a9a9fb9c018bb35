#include "RadioGroupBox.h"

#include <QPainter>
#include <QStyle>

namespace {
constexpr int FrameTop = 6;       // from the top to the frame's top edge
constexpr int CaptionLeft = 8;    // from the left to the gap for the caption
constexpr int CaptionPadding = 4; // between the caption and each end of the gap
constexpr double CornerRadius = 2;
constexpr QRgb FrameColor = 0xff808080;
} // namespace

QRect RadioGroupBox::captionRect() const
{
    const QFontMetrics metrics = fontMetrics();
    // A title 50 pixels wide gives a gap of 58, from x = 8 to 65.
    return {CaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * CaptionPadding,
            metrics.height()};
}

void RadioGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect caption = captionRect();
    p.save();
    // Leaving the caption out of the clip opens the frame without painting a background, so what
    // lies beneath stays visible.
    p.setClipRegion(QRegion(rect()) - caption);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(FrameColor));
    // The half-pixel inset centres the one-pixel pen on whole pixels; without it antialiasing
    // would smear each straight edge over two.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, FrameTop + 0.5, -0.5, -0.5), CornerRadius,
                      CornerRadius);
    p.restore();
    style()->drawItemText(&p, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), title(), QPalette::WindowText);
}
