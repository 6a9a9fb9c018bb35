#include "ConnectorGeometry.h"

namespace ConnectorGeometry {

namespace {
constexpr int Width = 2 * Margin + (TopRowCount - 1) * Pitch;
constexpr int ShellBottom = BottomRowY + ShellPadding;
constexpr int Height = ShellBottom + LabelSpace + LegendHeight;
constexpr int LabelWidth = 30; // two lines of upright text
constexpr int LabelGap = 6;    // between a name and the shell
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
