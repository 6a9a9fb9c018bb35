#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <array>

class QPainter;

/**
 * A round LED indicator: lit in TrueColor when Value is true, unlit in FalseColor otherwise,
 * with a highlight that makes it read as a real LED.
 *
 * The lit and the unlit picture are each painted once, when first shown, and kept: switching
 * and blinking only show the other one. A change of another setting, of the size or of the
 * device pixel ratio paints them again. Setters that change nothing do not repaint.
 */
class ThhALed : public QWidget {
    Q_OBJECT
    /// Whether the LED is lit. Default false.
    Q_PROPERTY(bool Value READ Value WRITE setValue NOTIFY ValueChanged)
    /// Colour when lit. Default red.
    Q_PROPERTY(QColor TrueColor READ TrueColor WRITE setTrueColor)
    /// Colour when unlit. Default maroon.
    Q_PROPERTY(QColor FalseColor READ FalseColor WRITE setFalseColor)
    /// Colour of the ring drawn when Bordered. Default black.
    Q_PROPERTY(QColor BorderColor READ BorderColor WRITE setBorderColor)
    /// Whether a lit LED blinks. Default false.
    Q_PROPERTY(bool Blink READ Blink WRITE setBlink)
    /// Whether a ring is drawn around the LED. Default false.
    Q_PROPERTY(bool Bordered READ Bordered WRITE setBordered)
    /// LEDSmall, LEDMedium or LEDLarge: the share of the widget the LED fills. Default LEDLarge.
    Q_PROPERTY(Style LEDStyle READ LEDStyle WRITE setLEDStyle)

public:
    enum Style { LEDSmall, LEDMedium, LEDLarge };
    Q_ENUM(Style)

    explicit ThhALed(QWidget* parent = nullptr);

    bool Value() const { return m_value; }
    void setValue(bool value);
    QColor TrueColor() const { return m_trueColor; }
    void setTrueColor(const QColor& color);
    QColor FalseColor() const { return m_falseColor; }
    void setFalseColor(const QColor& color);
    QColor BorderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    bool Blink() const { return m_blink; }
    void setBlink(bool blink);
    bool Bordered() const { return m_bordered; }
    void setBordered(bool bordered);
    Style LEDStyle() const { return m_style; }
    void setLEDStyle(Style style);

    QSize sizeHint() const override;

signals:
    void ValueChanged(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void invalidate();
    QPixmap render(bool lit) const;
    void updateBlinking();

    bool m_value = false;
    QColor m_trueColor{255, 0, 0};
    QColor m_falseColor{128, 0, 0};
    QColor m_borderColor{0, 0, 0};
    bool m_blink = false;
    bool m_bordered = false;
    Style m_style = LEDLarge;
    bool m_blinkPhaseOn = true;
    int m_blinkTimer = 0;
    std::array<QPixmap, 2> m_pictures; // unlit, lit
};
