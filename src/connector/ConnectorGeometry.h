#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>

/**
 * Where the pin view draws the female DB-25 connector, in widget pixels on a fixed grid.
 *
 * The connector is seen from the front, as on the back of the PC: pins 1-13 in the top row
 * from right to left, pins 14-25 in the bottom row from right to left, set half a pitch in.
 * Signal names stand above the top row and below the bottom row, turned upright.
 */
namespace ConnectorGeometry {

constexpr int PinCount = 25;
constexpr int TopRowCount = 13;

constexpr int Pitch = 34;        ///< from one pin to the next in a row
constexpr int PinRadius = 11;    ///< of the circle drawn for a pin
constexpr int RowSpacing = 36;   ///< from the top row's centres to the bottom row's
constexpr int Margin = 44;       ///< from the widget's side to the outermost top pin's centre
constexpr int LabelSpace = 84;   ///< above the shell, and below it, for the signal names
constexpr int ShellPadding = 30; ///< from a row's centres to the shell's top or bottom edge
constexpr int LegendHeight = 40; ///< below the lower names
constexpr double ShellRim = 5;   ///< the width of the shell's metal rim, centred on its outline

constexpr int TopRowY = LabelSpace + ShellPadding;
constexpr int BottomRowY = TopRowY + RowSpacing;

/// Whether @p pin (1-25) is in the top row.
constexpr bool inTopRow(int pin)
{
    return pin <= TopRowCount;
}

/// The centre of @p pin (1-25).
QPointF pinCentre(int pin);

/// The circle drawn for @p pin.
QRectF pinRect(int pin);

/// The D-shaped outline of the shell, wider at the top.
QPolygonF shell();

/// The shell's metal rim: the band ShellRim wide along shell(), rounded outside the corners,
/// that a pen of that width with round joins draws.
QPainterPath shellRim();

/// The box the upright signal name of @p pin takes: above the top row, below the bottom one.
QRectF labelRect(int pin);

/// Where the legend stands, under everything else.
QRectF legendRect();

/// The size of the drawing.
QSize size();

} // namespace ConnectorGeometry
