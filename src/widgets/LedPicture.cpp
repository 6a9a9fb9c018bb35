#include "widgets/LedPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace {

// A colour with its components multiplied by its opacity, each from 0 to 1.
struct Premultiplied {
    double red = 0, green = 0, blue = 0, alpha = 0;
};

Premultiplied premultiplied(const QColor& colour)
{
    const double alpha = colour.alphaF();
    return {colour.redF() * alpha, colour.greenF() * alpha, colour.blueF() * alpha, alpha};
}

Premultiplied scaled(const Premultiplied& c, double k)
{
    return {c.red * k, c.green * k, c.blue * k, c.alpha * k};
}

Premultiplied mixed(const Premultiplied& from, const Premultiplied& to, double f)
{
    return {from.red + (to.red - from.red) * f, from.green + (to.green - from.green) * f,
            from.blue + (to.blue - from.blue) * f, from.alpha + (to.alpha - from.alpha) * f};
}

// @p top laid over @p under.
Premultiplied over(const Premultiplied& top, const Premultiplied& under)
{
    const double through = 1 - top.alpha;
    return {top.red + under.red * through, top.green + under.green * through,
            top.blue + under.blue * through, top.alpha + under.alpha * through};
}

struct Stop {
    double at; // from the gradient's centre (0) to its radius (1)
    Premultiplied colour;
};

// A radial gradient's colour at @p t, in its stops' order; the last colour beyond them.
Premultiplied shade(std::span<const Stop> stops, double t)
{
    if (t <= stops.front().at)
        return stops.front().colour;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at)
            return mixed(stops[i - 1].colour, stops[i].colour,
                         (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
    }
    return stops.back().colour;
}

// How much of a pixel a disc covers, from where the pixel's centre lies: @p inside the disc's
// edge (negative outside), in the direction (@p nx, @p ny) from the disc's centre. The edge is
// taken as straight across the pixel, and the square's share on the inner side measured.
double coverage(double inside, double nx, double ny)
{
    const double a = std::max(std::abs(nx), std::abs(ny));
    const double b = std::min(std::abs(nx), std::abs(ny));
    const double corner = (a + b) / 2; // from the pixel's centre to its farthest corner
    const double side = (a - b) / 2;   // where the edge stops crossing two opposite sides
    if (inside >= corner)
        return 1;
    if (inside <= -corner)
        return 0;
    if (std::abs(inside) <= side)
        return 0.5 + inside / a;
    const double left = corner - std::abs(inside);
    const double triangle = left * left / (2 * a * b);
    return inside > 0 ? 1 - triangle : triangle;
}

// The direction from @p centre to @p at, and how far it is.
struct Bearing {
    double nx = 1, ny = 0, length = 0;
};

Bearing bearing(QPointF at, QPointF centre)
{
    const QPointF d = at - centre;
    const double length = std::sqrt(QPointF::dotProduct(d, d));
    if (length == 0)
        return {};
    return {d.x() / length, d.y() / length, length};
}

// How much of the pixel a disc of @p radius covers, seen from its centre at @p from.
double coverage(const Bearing& from, double radius)
{
    return coverage(radius - from.length, from.nx, from.ny);
}

int byte(double component)
{
    return qRound(component * 255);
}
} // namespace

namespace LedPicture {

double discCoverage(QPointF pixelCentre, QPointF centre, double radius)
{
    return coverage(bearing(pixelCentre, centre), radius);
}

void paint(QImage& image, const Look& look)
{
    const double unit = qMin(image.width(), image.height()) / 100.0;
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const double radius = look.radius * unit;
    const QColor& body = look.body;
    const bool lit = look.lit;

    // The body: brighter towards the top left, as light falls on a domed lens.
    const QPointF lightFrom = centre - QPointF(radius / 3, radius / 3);
    const double lightReach = radius * 1.3;
    const std::array<Stop, 3> bodyShade{{
        {0, premultiplied(lit ? body.lighter(150) : body.lighter(125))},
        {0.6, premultiplied(body)},
        {1, premultiplied(body.darker(lit ? 130 : 170))},
    }};
    // Its rim, on its edge.
    const double rimWidth = (look.bordered ? 6 : 2) * unit;
    const Premultiplied rim = premultiplied(look.bordered ? look.border : body.darker(200));
    // The highlight.
    const QPointF shineCentre = centre - QPointF(radius / 2.6, radius / 2.6);
    const double shineRadius = radius / 2;
    const std::array<Stop, 2> shineShade{{
        {0, premultiplied(QColor(255, 255, 255, lit ? 230 : 120))},
        {1, {}},
    }};

    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QPointF at(x + 0.5, y + 0.5);
            const Bearing fromCentre = bearing(at, centre);
            Premultiplied pixel =
                scaled(shade(bodyShade, bearing(at, lightFrom).length / lightReach),
                       coverage(fromCentre, radius));
            pixel = over(scaled(rim, coverage(fromCentre, radius + rimWidth / 2) -
                                         coverage(fromCentre, radius - rimWidth / 2)),
                         pixel);
            const Bearing fromShine = bearing(at, shineCentre);
            pixel = over(scaled(shade(shineShade, fromShine.length / shineRadius),
                                coverage(fromShine, shineRadius)),
                         pixel);
            line[x] =
                qRgba(byte(pixel.red), byte(pixel.green), byte(pixel.blue), byte(pixel.alpha));
        }
    }
}

QImage picture(QSize pixels, const Look& look)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    paint(image, look);
    return image;
}

} // namespace LedPicture
