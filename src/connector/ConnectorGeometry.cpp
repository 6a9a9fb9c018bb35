#include "connector/ConnectorGeometry.h"

#include <cmath>
#include <utility>
#include <vector>

namespace ConnectorGeometry {

namespace {
constexpr int Width = 2 * Margin + (TopRowCount - 1) * Pitch;
constexpr int ShellBottom = BottomRowY + ShellPadding;
constexpr int Height = ShellBottom + LabelSpace + LegendHeight;
constexpr int LabelWidth = 30; // two lines of upright text
constexpr int LabelGap = 6;    // between a name and the shell

double dot(QPointF a, QPointF b)
{
    return QPointF::dotProduct(a, b);
}

QPointF unit(QPointF v)
{
    return v / std::sqrt(dot(v, v));
}

// Continues @p path along the circle of @p radius around @p centre, from the point in the
// direction @p from to the one in the direction @p to (unit vectors less than half a turn
// apart), in two cubic Béziers. Only square roots: no angle is worked out.
void arcTo(QPainterPath& path, QPointF centre, double radius, QPointF from, QPointF to)
{
    if (dot(from, to) > 1 - 1e-9) {
        path.lineTo(centre + to * radius);
        return;
    }
    const QPointF middle = unit(from + to);
    for (const auto& [a, b] : {std::pair(from, middle), std::pair(middle, to)}) {
        const double cosine = dot(a, b);
        const double sine = std::sqrt(1 - cosine * cosine);
        // A quarter of the angle's tangent, from the half angle's sine and cosine.
        const double quarter = std::sqrt((1 - cosine) / 2) / (1 + std::sqrt((1 + cosine) / 2));
        const double reach = 4.0 / 3.0 * quarter * radius;
        const QPointF leaving = (b - a * cosine) / sine;
        const QPointF arriving = (b * cosine - a) / sine;
        path.cubicTo(centre + a * radius + leaving * reach, centre + b * radius - arriving * reach,
                     centre + b * radius);
    }
}
} // namespace

QPointF pinCentre(int pin)
{
    if (inTopRow(pin))
        return {double(Margin + (TopRowCount - pin) * Pitch), double(TopRowY)};
    return {Margin + Pitch / 2.0 + (PinCount - pin) * Pitch, double(BottomRowY)};
}

QRectF pinRect(int pin)
{
    const QPointF centre = pinCentre(pin);
    return {centre.x() - PinRadius, centre.y() - PinRadius, 2.0 * PinRadius, 2.0 * PinRadius};
}

QPolygonF shell()
{
    // The top corners sit beyond the outer top pins, the bottom ones beyond the outer bottom
    // pins, so the sides slant as a D-sub's do.
    const double top = TopRowY - ShellPadding;
    const double topInset = Margin - Pitch * 0.75;
    const double bottomInset = Margin + Pitch * 0.5 - Pitch * 0.7;
    return QPolygonF({{topInset, top},
                      {Width - topInset, top},
                      {Width - bottomInset, double(ShellBottom)},
                      {bottomInset, double(ShellBottom)}});
}

QPainterPath shellRim()
{
    // The band's outer edge runs along each side and round each corner; its inner edge cuts
    // the corners as the sides' inner edges meet. Qt's own stroker would draw the same, but
    // its round joins work out angles with the maths library's atan2, whose code and tables
    // the program would then keep in memory for this one outline.
    const QPolygonF corners = shell(); // clockwise on the screen
    const qsizetype count = corners.size();
    std::vector<QPointF> outwards; // the unit normal of each side, from corner i to i + 1
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF along = corners[(i + 1) % count] - corners[i];
        outwards.push_back(unit(QPointF(along.y(), -along.x())));
    }

    const double half = ShellRim / 2;
    QPainterPath rim; // filled odd-even: the inner edge cuts the inside out
    QPolygonF inner;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF before = outwards[std::size_t((i + count - 1) % count)];
        const QPointF after = outwards[std::size_t(i)];
        if (i == 0)
            rim.moveTo(corners[i] + before * half);
        else
            rim.lineTo(corners[i] + before * half);
        arcTo(rim, corners[i], half, before, after);
        // Where the inner edges of the two sides meet.
        inner << corners[i] - (before + after) * (half / (1 + dot(before, after)));
    }
    rim.closeSubpath();
    rim.addPolygon(inner);
    rim.closeSubpath();
    return rim;
}

QRectF labelRect(int pin)
{
    const double x = pinCentre(pin).x() - LabelWidth / 2.0;
    const double height = LabelSpace - 2 * LabelGap;
    if (inTopRow(pin))
        return {x, double(LabelGap), double(LabelWidth), height};
    return {x, double(ShellBottom + LabelGap), double(LabelWidth), height};
}

QRectF legendRect()
{
    return {8.0, double(ShellBottom + LabelSpace), Width - 16.0, double(LegendHeight)};
}

QSize size()
{
    return {Width, Height};
}

} // namespace ConnectorGeometry
