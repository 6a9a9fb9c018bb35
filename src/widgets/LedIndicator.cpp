/*
 * Shows an LED from two kept pixmaps, unlit and lit, chosen at each paint by the value and the
 * blink phase. Setters that alter the look drop both through invalidate(), and the next paint
 * refills just the one it needs, from QPixmapCache if possible and by render() if not. Changes of
 * value or blinking keep the pixmaps: they reset the phase and let updateBlinking() start or stop
 * the timer, whose ticks flip it.
 */
#include "widgets/LedIndicator.h"

#include "widgets/LedPicture.h"
#include "widgets/WidgetAccessible.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTimerEvent>

namespace {
constexpr int BlinkIntervalMs = 500;
} // namespace

ThhALed::ThhALed(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    WidgetAccessible::install();
}

void ThhALed::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    // Starting in the on phase makes a newly lit LED show at once instead of after the next tick.
    m_blinkPhaseOn = true;
    updateBlinking();
    update();
    WidgetAccessible::ledChanged(this);
    // Emitted last, so a slot finds the new value and the timer already in step.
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
    // An id of 0 means no timer is running. Testing it keeps a second call from starting another
    // timer or ending one twice.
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
    // The ratio is compared here because moving to another screen can change it while the logical
    // size stays the same.
    if (picture.isNull() || picture.devicePixelRatio() != devicePixelRatioF()) {
        // Indicators that look alike share one picture: the form's eight are drawn once.
        const QColor body = lit ? m_trueColor : m_falseColor;
        // The key holds whatever render() depends on. Without a border its colour is entered as 0,
        // so LEDs that differ only in that unseen colour still share a picture.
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
    // Radii on the 100 x 100 grid of LedPicture: at 22 x 22 device pixels LEDSmall gets 25 * 0.22
    // = 5.5 pixels.
    const int radius = m_style == LEDSmall ? 25 : m_style == LEDMedium ? 37 : 48;
    QImage image = LedPicture::picture(
        size() * dpr, {lit ? m_trueColor : m_falseColor, lit, radius, m_bordered, m_borderColor});
    // The image is sized in device pixels; with the ratio set, 44 of them at ratio 2 are drawn 22
    // wide.
    image.setDevicePixelRatio(dpr);
    return QPixmap::fromImage(std::move(image));
}
