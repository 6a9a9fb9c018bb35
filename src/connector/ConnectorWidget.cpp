#include "connector/ConnectorWidget.h"

#include "connector/ConnectorAccessible.h"
#include "connector/ConnectorGeometry.h"
#include "port/ParallelPort.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextOption>
#include <QToolTip>

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace ParallelPort;

namespace {

constexpr QRgb ShellColor = 0xffc9ccd1;
constexpr QRgb InsulatorColor = 0xff1d1f24;
constexpr QRgb TextColor = 0xffe6e6e6;
constexpr QRgb NumberColor = 0xffb8bcc4;
constexpr int FontPixels = 11;
constexpr double GlowReach = 2.0 * ConnectorGeometry::PinRadius;
constexpr int TileMargin = 2;

PinKind kindOf(int pin)
{
    return ConnectorPins[pin - 1].kind;
}

QString labelOf(int pin)
{
    switch (kindOf(pin)) {
    case PinKind::Ground:
        return QStringLiteral("GND");
    case PinKind::Status:
        return QCoreApplication::translate("ConnectorWidget", "%1\ninput")
            .arg(QLatin1String(ConnectorPins[pin - 1].signal));
    default:
        return QLatin1String(ConnectorPins[pin - 1].signal);
    }
}

// The rectangles of each pin (1-25) that painting asks for again and again, worked out once.
template <typename Rect> const QRect& pinArea(int pin, Rect rect)
{
    static const auto areas = [&rect] {
        std::array<QRect, ConnectorGeometry::PinCount> all;
        for (int n = 1; n <= ConnectorGeometry::PinCount; ++n)
            all[std::size_t(n - 1)] = rect(n);
        return all;
    }();
    return areas[std::size_t(pin - 1)];
}

// Where a pin and its glow are drawn: what a change of its level paints again.
const QRect& glowRect(int pin)
{
    return pinArea(pin, [](int n) {
        const QPointF centre = ConnectorGeometry::pinCentre(n);
        const double reach = GlowReach + 1;
        return QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach).toAlignedRect();
    });
}

// A lit pin's glow, @p reach pixels round @p centre on a picture of @p size pixels: as opaque as
// the pin out to two fifths of the way, then fading to nothing at the rim. Clear at its rim, it
// needs no edge of its own, and is worked out pixel by pixel rather than through a gradient of
// Qt's, whose table of colours the raster engine would keep.
QImage glowPicture(QSize size, QPointF centre, double reach)
{
    constexpr QRgb GlowColor = qRgb(255, 80, 40);
    constexpr double GlowOpacity = 150.0 / 255;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QPointF d = QPointF(x + 0.5, y + 0.5) - centre;
            const double t = std::sqrt(QPointF::dotProduct(d, d)) / reach;
            const double opacity = GlowOpacity * std::clamp((1 - t) / 0.6, 0.0, 1.0);
            line[x] = qPremultiply(
                qRgba(qRed(GlowColor), qGreen(GlowColor), qBlue(GlowColor), qRound(opacity * 255)));
        }
    }
    return image;
}

// Where a pin's own circle is drawn, its ring's antialiased edge included.
const QRect& circleRect(int pin)
{
    return pinArea(pin, [](int n) {
        return ConnectorGeometry::pinRect(n).adjusted(-2, -2, 2, 2).toAlignedRect();
    });
}

QFont pixelFont(const QFont& base, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(FontPixels);
    font.setBold(bold);
    return font;
}

} // namespace

ConnectorWidget::ConnectorWidget(QWidget* parent)
    : QWidget(parent)
{
    // Nothing attached: the inputs' pull-ups hold them high.
    m_inputs.fill(true);
    setFixedSize(ConnectorGeometry::size());
    setAttribute(Qt::WA_OpaquePaintEvent);
    ConnectorAccessible::install();
}

QSize ConnectorWidget::sizeHint() const
{
    return ConnectorGeometry::size();
}

void ConnectorWidget::setLevels(const PinLevels::Outputs& levels)
{
    // Only the pins that changed, glow included, are painted again.
    QRegion changed;
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        if (levels[i] == m_levels[i])
            continue;
        changed += glowRect(OutputPins[i]);
    }
    const PinLevels::Outputs before = m_levels;
    m_levels = levels;
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        if (levels[i] != before[i])
            ConnectorAccessible::levelChanged(this, OutputPins[i]);
    }
    if (!changed.isEmpty())
        update(changed);
}

void ConnectorWidget::setInputs(const PinLevels::Inputs& inputs)
{
    if (inputs == m_inputs)
        return;
    QRegion changed;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i] != m_inputs[i])
            changed += glowRect(StatusInputs[i].pin);
    }
    const PinLevels::Inputs before = m_inputs;
    m_inputs = inputs;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i] != before[i])
            ConnectorAccessible::levelChanged(this, StatusInputs[i].pin);
    }
    // The output pins' tiles reach the edges of their neighbours, inputs among them.
    m_tiles = {};
    update(changed);
}

void ConnectorWidget::setMismatched(const PinLevels::Outputs& mismatched)
{
    QRegion changed;
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        if (mismatched[std::size_t(i)] != m_mismatched[std::size_t(i)])
            changed += glowRect(OutputPins[std::size_t(i)]);
    }
    m_mismatched = mismatched;
    if (!changed.isEmpty())
        update(changed);
}

void ConnectorWidget::setAsWritten(const PinLevels::Outputs& asWritten)
{
    QRegion changed;
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        if (asWritten[std::size_t(i)] != m_asWritten[std::size_t(i)])
            changed += glowRect(OutputPins[std::size_t(i)]);
    }
    m_asWritten = asWritten;
    if (!changed.isEmpty())
        update(changed);
}

void ConnectorWidget::paintAsWritten(QPainter& p, const QRegion& exposed) const
{
    // Dashed, in the shell's grey: the level is the one written, the port not having read it.
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        if (!m_asWritten[std::size_t(i)] || m_mismatched[std::size_t(i)] ||
            !exposed.intersects(glowRect(OutputPins[i])))
            continue;
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(AsWrittenColor), 1.5);
        pen.setDashPattern({3, 3});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ConnectorGeometry::pinCentre(OutputPins[i]), MismatchRadius, MismatchRadius);
    }
}

void ConnectorWidget::setInputsSwitchable(bool switchable)
{
    if (switchable == m_switchable)
        return;
    m_switchable = switchable;
    setMouseTracking(switchable);
    if (!switchable)
        unsetCursor();
    update(ConnectorGeometry::legendRect().toAlignedRect());
}

bool ConnectorWidget::level(int pin) const
{
    if (const int output = PinLevels::outputIndex(pin); output >= 0)
        return m_levels[std::size_t(output)];
    if (const int input = PinLevels::inputIndex(pin); input >= 0)
        return m_inputs[std::size_t(input)];
    return false;
}

int ConnectorWidget::inputAt(const QPointF& position)
{
    for (const auto& input : StatusInputs) {
        const QPointF offset = position - ConnectorGeometry::pinCentre(input.pin);
        const double reach = ConnectorGeometry::PinRadius + 2;
        if (QPointF::dotProduct(offset, offset) <= reach * reach)
            return input.pin;
    }
    return 0;
}

void ConnectorWidget::mousePressEvent(QMouseEvent* event)
{
    const int pin =
        m_switchable && event->button() == Qt::LeftButton ? inputAt(event->position()) : 0;
    if (pin == 0 || plugDrives(pin)) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit inputClicked(pin);
}

void ConnectorWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_switchable) {
        const int pin = inputAt(event->position());
        setCursor(pin && !plugDrives(pin) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void ConnectorWidget::paintBackground(QPainter& p, const QRect& exposed)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(exposed, QColor(PanelColor));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(InsulatorColor));
    p.drawPolygon(ConnectorGeometry::shell());
    p.setBrush(QColor(ShellColor));
    p.drawPath(ConnectorGeometry::shellRim());

    p.setFont(pixelFont(font()));
    for (int pin = 1; pin <= ConnectorGeometry::PinCount; ++pin) {
        const QRectF circle = ConnectorGeometry::pinRect(pin);
        // The number stands on the insulator, on the outer side of its row.
        const bool top = ConnectorGeometry::inTopRow(pin);
        const QRectF numberBox(circle.left() - 6, top ? circle.top() - 15 : circle.bottom() + 1,
                               circle.width() + 12, 14);
        const QRectF label = ConnectorGeometry::labelRect(pin);
        if (!exposed.intersects(numberBox.united(label).united(circle).toAlignedRect()))
            continue;
        p.setPen(QColor(NumberColor));
        p.drawText(numberBox, Qt::AlignCenter, QString::number(pin));

        // The name, upright, reading from the shell outwards on top and inwards below.
        const PinKind kind = kindOf(pin);
        p.setPen(kind == PinKind::Ground   ? QColor(GroundColor)
                 : kind == PinKind::Status ? QColor(InputHighColor)
                                           : QColor(TextColor));
        p.setFont(pixelFont(font(), kind == PinKind::Data || kind == PinKind::Control));
        p.save();
        p.translate(label.center());
        p.rotate(-90);
        const QRectF upright(-label.height() / 2, -label.width() / 2, label.height(),
                             label.width());
        const Qt::Alignment align = Qt::AlignVCenter | (top ? Qt::AlignLeft : Qt::AlignRight);
        p.drawText(upright, labelOf(pin), QTextOption(align));
        p.restore();
        p.setFont(pixelFont(font()));

        if (PinLevels::outputIndex(pin) >= 0)
            continue;
        p.setPen(QPen(QColor(InsulatorColor).lighter(250), 1));
        p.setBrush(QColor(kind == PinKind::Ground ? GroundColor
                          : level(pin)            ? InputHighColor
                                                  : InputLowColor));
        p.drawEllipse(circle);
    }

    const QRectF legend = ConnectorGeometry::legendRect();
    if (exposed.intersects(legend.toAlignedRect()))
        paintLegend(p, legend);
    p.restore();
}

void ConnectorWidget::paintLegend(QPainter& p, const QRectF& legend) const
{
    p.setPen(QColor(TextColor));
    p.drawText(legend, Qt::AlignLeft | Qt::AlignTop,
               m_switchable ? tr("Seen from the back of the PC (female connector) · click an "
                                 "input to switch it")
                            : tr("Seen from the back of the PC (female connector)"));
    const QRectF keys = legend.adjusted(0, 18, 0, 0);
    const auto key = [&](double x, QRgb color, const QString& text) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(color));
        p.drawEllipse(QRectF(keys.left() + x, keys.top() + 2, 10, 10));
        p.setPen(QColor(TextColor));
        p.drawText(QRectF(keys.left() + x + 14, keys.top(), 150, 14),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    key(0, HighColor, tr("high level"));
    key(90, LowColor, tr("low level"));
    key(185, GroundColor, tr("ground (GND)"));
    key(290, InputHighColor, tr("input high"));
    key(390, InputLowColor, tr("low", "input low"));
}

void ConnectorWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRegion& exposed = event->region();
    const qreal ratio = devicePixelRatioF();
    if (m_highPin.isNull() || m_highPin.devicePixelRatio() != ratio)
        renderSprites(ratio);
    // A change of level repaints the glow areas of the pins that changed, whose background is
    // kept in tiles; anything else (the first frame, an expose) is drawn where exposed.
    if (exposed.subtracted(tileArea()).isEmpty())
        paintTiles(p, exposed);
    else
        paintBackground(p, event->rect());
    // Glows first, so that none tints a neighbouring pin.
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        const QRect area = glowRect(OutputPins[i]);
        if (m_levels[i] && exposed.intersects(area))
            p.drawPixmap(area.topLeft(), m_glow);
    }
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        const QRect circle = circleRect(OutputPins[i]);
        if (exposed.intersects(circle))
            p.drawPixmap(circle.topLeft(), m_levels[i] ? m_highPin : m_lowPin);
    }
    paintAsWritten(p, exposed);
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        if (!m_mismatched[std::size_t(i)] || !exposed.intersects(glowRect(OutputPins[i])))
            continue;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(MismatchColor), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ConnectorGeometry::pinCentre(OutputPins[i]), MismatchRadius, MismatchRadius);
    }
    paintSelfTest(p);
}

void ConnectorWidget::setPlugWires(const std::vector<LoopbackPlug::Wire>& wires)
{
    if (wires == m_plugWires)
        return;
    m_plugWires = wires;
    // The tiles hold no wire: the wires are drawn over them at every paint.
    update();
    updateTestAccessibility();
}

void ConnectorWidget::setTestMarks(const std::vector<TestMark>& marks)
{
    if (marks == m_testMarks)
        return;
    m_testMarks = marks;
    update();
    updateTestAccessibility();
}

bool ConnectorWidget::plugDrives(int pin) const
{
    return std::ranges::any_of(m_plugWires,
                               [pin](const LoopbackPlug::Wire& wire) { return wire.input == pin; });
}

QString ConnectorWidget::testText(int pin) const
{
    QStringList texts;
    for (const TestMark& mark : m_testMarks) {
        if (mark.pin == pin)
            texts << mark.reason;
    }
    if (texts.isEmpty()) {
        for (const LoopbackPlug::Wire& wire : m_plugWires) {
            if (wire.input == pin)
                texts << tr("Pin %1 is wired by the plug to pin %2, which drives it: a click does "
                            "not switch it.")
                             .arg(pin)
                             .arg(wire.output);
        }
    }
    return texts.join(QLatin1Char('\n'));
}

void ConnectorWidget::updateTestAccessibility()
{
    QStringList texts;
    for (int pin = 1; pin <= ConnectorGeometry::PinCount; ++pin) {
        if (const QString text = testText(pin); !text.isEmpty())
            texts << text;
    }
    texts.removeDuplicates();
    setAccessibleDescription(texts.join(QLatin1Char('\n')));
}

int ConnectorWidget::pinAt(const QPointF& position)
{
    for (int pin = 1; pin <= ConnectorGeometry::PinCount; ++pin) {
        const QPointF offset = position - ConnectorGeometry::pinCentre(pin);
        const double reach = ConnectorGeometry::PinRadius + 2;
        if (QPointF::dotProduct(offset, offset) <= reach * reach)
            return pin;
    }
    return 0;
}

bool ConnectorWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int pin = pinAt(help->pos());
        const QString text = pin ? testText(pin) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void ConnectorWidget::paintSelfTest(QPainter& p) const
{
    if (m_plugWires.empty() && m_testMarks.empty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A wire bows away from the shell's middle, so that wires between the rows stay apart.
    p.setPen(QPen(QColor::fromRgba(PlugWireColor), 3, Qt::SolidLine, Qt::RoundCap));
    const QPointF middle = ConnectorGeometry::shell().boundingRect().center();
    for (const LoopbackPlug::Wire& wire : m_plugWires) {
        const QPointF from = ConnectorGeometry::pinCentre(wire.output);
        const QPointF to = ConnectorGeometry::pinCentre(wire.input);
        const QPointF halfway = (from + to) / 2;
        const double bow = halfway.y() <= middle.y() ? -1 : 1;
        QPainterPath path(from);
        path.quadTo(QPointF(halfway.x(), halfway.y() + bow * (8 + std::abs(from.x() - to.x()) / 6)),
                    to);
        p.drawPath(path);
    }
    for (const TestMark& mark : m_testMarks) {
        p.setPen(QPen(QColor(mark.passed ? TestPassColor : TestFailColor), 2));
        p.drawEllipse(ConnectorGeometry::pinCentre(mark.pin), TestRadius, TestRadius);
    }
    p.restore();
}

void ConnectorWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_tiles = {};
    QWidget::changeEvent(event);
}

void ConnectorWidget::paintTiles(QPainter& p, const QRegion& exposed)
{
    // Neighbouring glow areas overlap. A pin whose level changed has its whole area exposed,
    // which its own tile covers: a neighbour's tile is drawn only for what is still bare.
    const qreal ratio = devicePixelRatioF();
    QRegion bare = exposed;
    for (const bool whole : {true, false}) {
        for (int i = 0; i < PinLevels::OutputCount && !bare.isEmpty(); ++i) {
            const QRect area = glowRect(OutputPins[i]);
            if (!bare.intersects(area) || (whole && !QRegion(area).subtracted(exposed).isEmpty()))
                continue;
            // Without its margin, whose antialiased edges are a shade off.
            p.drawPixmap(
                QRectF(area), tile(i),
                QRectF(QPointF(TileMargin, TileMargin) * ratio, QSizeF(area.size()) * ratio));
            bare -= area;
        }
    }
}

QRegion ConnectorWidget::tileArea()
{
    static const QRegion area = [] {
        QRegion all;
        for (int pin : OutputPins)
            all += glowRect(pin);
        return all;
    }();
    return area;
}

const QPixmap& ConnectorWidget::tile(int index)
{
    QPixmap& tile = m_tiles[std::size_t(index)];
    const qreal ratio = devicePixelRatioF();
    if (tile.isNull() || tile.devicePixelRatio() != ratio) {
        // With a margin: antialiased edges come out a shade apart where they are cut by the
        // end of the image rather than by a clip.
        const QRect area =
            glowRect(OutputPins[index]).adjusted(-TileMargin, -TileMargin, TileMargin, TileMargin);
        tile = QPixmap(area.size() * ratio);
        tile.setDevicePixelRatio(ratio);
        QPainter p(&tile);
        p.translate(-area.topLeft());
        paintBackground(p, area);
    }
    return tile;
}

void ConnectorWidget::renderSprites(qreal ratio)
{
    // Every output pin's glow area, and its circle's, has the same size, with the pin's centre
    // in its middle. A pin's sprite is only as large as its circle: drawing it blends no more
    // pixels than the pin has.
    const QRect area = glowRect(OutputPins[0]);
    const QPointF centre = ConnectorGeometry::pinCentre(OutputPins[0]) - area.topLeft();
    const QRect circle = circleRect(OutputPins[0]);
    const QRectF pin = ConnectorGeometry::pinRect(OutputPins[0]).translated(-circle.topLeft());
    const auto sprite = [&](const QSize& size, const auto& draw) {
        QPixmap pixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        return pixmap;
    };
    m_glow =
        QPixmap::fromImage(glowPicture(area.size() * ratio, centre * ratio, GlowReach * ratio));
    m_glow.setDevicePixelRatio(ratio);
    const auto pinSprite = [&](bool high) {
        return sprite(circle.size(), [&](QPainter& p) {
            p.setPen(QPen(high ? QColor(255, 200, 160) : QColor(110, 60, 55), 1.5));
            p.setBrush(QColor(high ? HighColor : LowColor));
            p.drawEllipse(pin);
        });
    };
    m_highPin = pinSprite(true);
    m_lowPin = pinSprite(false);
}
