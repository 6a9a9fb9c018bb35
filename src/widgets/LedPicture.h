#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>

/**
 * The picture of a round LED, worked out pixel by pixel: a domed body in its colour, brighter
 * towards the top left, a rim on its edge and a highlight, antialiased by the share of each
 * pixel the discs cover. For a picture of a few hundred pixels that is cheaper than painting it
 * with QPainter, whose rasterizer hands larger fills to a pool of threads and keeps a table of
 * colours for every gradient it has filled with.
 *
 * The LED is laid out on a fixed 100 x 100 grid, scaled to the picture's shorter side and
 * centred in it; everything outside the rim is transparent.
 */
namespace LedPicture {

struct Look {
    QColor body;       ///< the body's colour
    bool lit = false;  ///< a lit LED has a brighter centre and highlight
    int radius = 48;   ///< the body's radius on the 100 x 100 grid
    bool bordered = false;
    QColor border;     ///< the rim's colour when bordered; else the body's, darker
};

/// Paints @p look over the whole of @p image (premultiplied ARGB32).
void paint(QImage& image, const Look& look);

/// A picture of @p look, @p pixels in size (premultiplied ARGB32).
QImage picture(QSize pixels, const Look& look);

/// How much (0-1) of the pixel centred at @p pixelCentre a disc of @p radius at @p centre
/// covers: the disc's edge taken as straight across the pixel.
double discCoverage(QPointF pixelCentre, QPointF centre, double radius);

} // namespace LedPicture
