#include "window/LedIndicator.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace {
constexpr int BlinkIntervalMs = 500;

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

ThhALed::ThhALed(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ThhALed::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    // Restarting in the on phase makes a lamp that has just been switched on show lit at once, not
    // after up to 500 ms.
    m_blinkPhaseOn = true;
    updateBlinking();
    update();
    emit ValueChanged(value);
}

void ThhALed::setTrueColor(const QColor& color)
{
    if (m_trueColor == color)
        return;
    m_trueColor = color;
    invalidate();
}

void ThhALed::setFalseColor(const QColor& color)
{
    if (m_falseColor == color)
        return;
    m_falseColor = color;
    invalidate();
}

void ThhALed::setBorderColor(const QColor& color)
{
    if (m_borderColor == color)
        return;
    m_borderColor = color;
    invalidate();
}

void ThhALed::setBlink(bool blink)
{
    if (m_blink == blink)
        return;
    m_blink = blink;
    m_blinkPhaseOn = true;
    updateBlinking();
    update();
}

void ThhALed::setBordered(bool bordered)
{
    if (m_bordered == bordered)
        return;
    m_bordered = bordered;
    invalidate();
}

void ThhALed::setLEDStyle(Style style)
{
    if (m_style == style)
        return;
    m_style = style;
    invalidate();
}

QSize ThhALed::sizeHint() const
{
    return {22, 22};
}

void ThhALed::invalidate()
{
    m_pictures = {};
    update();
}

void ThhALed::updateBlinking()
{
    // An unlit lamp needs no timer. The id 0 stands for "not running", so repeated calls neither
    // start a second timer nor kill one twice.
    const bool wanted = m_blink && m_value;
    if (wanted && !m_blinkTimer) {
        m_blinkTimer = startTimer(BlinkIntervalMs);
    } else if (!wanted && m_blinkTimer) {
        killTimer(m_blinkTimer);
        m_blinkTimer = 0;
    }
}

void ThhALed::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_blinkTimer)
        return QWidget::timerEvent(event);
    m_blinkPhaseOn = !m_blinkPhaseOn;
    update();
}

void ThhALed::resizeEvent(QResizeEvent* event)
{
    m_pictures = {};
    QWidget::resizeEvent(event);
}

void ThhALed::paintEvent(QPaintEvent*)
{
    const bool lit = m_value && m_blinkPhaseOn;
    QPixmap& picture = m_pictures[lit ? 1 : 0];
    // A changed device pixel ratio need not come with a resize, so it is compared here as well.
    if (picture.isNull() || picture.devicePixelRatio() != devicePixelRatioF()) {
        // Indicators that look alike share one picture: the form's eight are drawn once.
        const QColor body = lit ? m_trueColor : m_falseColor;
        // The key must hold everything render() depends on, or differing lamps would share a
        // picture. Without a border its colour counts as 0, so lamps differing only in that unused
        // colour still share.
        const QString key = QStringLiteral("ThhALed:%1x%2@%3:%4:%5:%6:%7:%8")
                                .arg(width())
                                .arg(height())
                                .arg(devicePixelRatioF())
                                .arg(int(lit))
                                .arg(int(m_style))
                                .arg(m_bordered ? m_borderColor.rgba() : 0u)
                                .arg(int(m_bordered))
                                .arg(body.rgba());
        if (!QPixmapCache::find(key, &picture)) {
            picture = render(lit);
            QPixmapCache::insert(key, picture);
        }
    }
    QPainter(this).drawPixmap(0, 0, picture);
}

QPixmap ThhALed::render(bool lit) const
{
    const qreal dpr = devicePixelRatioF();
    QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    paintPicture(image, lit);
    image.setDevicePixelRatio(dpr);
    return QPixmap::fromImage(std::move(image));
}

void ThhALed::paintPicture(QImage& image, bool lit) const
{
    // Worked out pixel by pixel: for a picture of a few hundred pixels that is cheaper than
    // painting it with QPainter, whose rasterizer hands larger fills to a pool of threads and
    // keeps a table of colours for every gradient it has filled with.
    // On a fixed 100 × 100 grid scaled to the picture, in its middle.
    const double unit = qMin(image.width(), image.height()) / 100.0;
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const double radius = (m_style == LEDSmall ? 25 : m_style == LEDMedium ? 37 : 48) * unit;
    const QColor body = lit ? m_trueColor : m_falseColor;

    // The body: brighter towards the top left, as light falls on a domed lens.
    const QPointF lightFrom = centre - QPointF(radius / 3, radius / 3);
    const double lightReach = radius * 1.3;
    const std::array<Stop, 3> bodyShade{{
        {0, premultiplied(lit ? body.lighter(150) : body.lighter(125))},
        {0.6, premultiplied(body)},
        {1, premultiplied(body.darker(lit ? 130 : 170))},
    }};
    // Its rim, on its edge.
    const double rimWidth = (m_bordered ? 6 : 2) * unit;
    const Premultiplied rim = premultiplied(m_bordered ? m_borderColor : body.darker(200));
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
