#include "ALed.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QRadialGradient>
#include <QTimerEvent>

namespace {
constexpr int BlinkIntervalMs = 500;
constexpr int BandRows = 8; // pixels of the picture painted at a time, see render()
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
    if (picture.isNull() || picture.devicePixelRatio() != devicePixelRatioF()) {
        // Indicators that look alike share one picture: the form's eight are drawn once.
        const QColor body = lit ? m_trueColor : m_falseColor;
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
    image.fill(Qt::transparent);
    {
        // Qt's rasterizer hands a fill of more than about a hundred spans to a pool of
        // threads; for a picture this small, starting and waking them costs more than the
        // whole fill. Painted in bands of a few rows of pixels, every fill stays on this thread.
        QPainter p(&image);
        for (int top = 0; top < image.height(); top += BandRows) {
            p.setClipRect(QRect(0, top, image.width(), BandRows));
            paintPicture(p, image.size(), lit);
        }
    }
    image.setDevicePixelRatio(dpr);
    return QPixmap::fromImage(std::move(image));
}

void ThhALed::paintPicture(QPainter& p, QSize size, bool lit) const
{
    p.save();
    // Paint on a fixed 100 × 100 grid scaled to the picture.
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(size.width(), size.height());
    p.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
    p.scale(side / 100.0, side / 100.0);

    const qreal radius = m_style == LEDSmall ? 25 : m_style == LEDMedium ? 37 : 48;
    const QPointF centre(50, 50);
    const QColor body = lit ? m_trueColor : m_falseColor;

    // The body: brighter towards the top left, as light falls on a domed lens.
    QRadialGradient gradient(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
    gradient.setColorAt(0, lit ? body.lighter(150) : body.lighter(125));
    gradient.setColorAt(0.6, body);
    gradient.setColorAt(1, body.darker(lit ? 130 : 170));
    p.setPen(m_bordered ? QPen(m_borderColor, 6) : QPen(body.darker(200), 2));
    p.setBrush(gradient);
    p.drawEllipse(centre, radius, radius);

    // The highlight.
    QRadialGradient shine(centre - QPointF(radius / 2.6, radius / 2.6), radius / 2);
    shine.setColorAt(0, QColor(255, 255, 255, lit ? 230 : 120));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(centre - QPointF(radius / 2.6, radius / 2.6), radius / 2, radius / 2);
    p.restore();
}
