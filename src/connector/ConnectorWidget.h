#pragma once

#include "pins/PinLevels.h"

#include <QPixmap>
#include <QWidget>

#include <array>

class QPainter;

/**
 * The drawing of the port's female DB-25 connector: the twelve output pins lit when high and
 * dark when low, each with its signal name; the five status inputs light blue when high and
 * dark blue when low; ground marked as such. An output that does not follow its register is
 * ringed. Where the inputs are switches, a click on one asks for it to be flipped.
 */
class ConnectorWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb HighColor = 0xffff3c28;      ///< an output pin at high level
    static constexpr QRgb LowColor = 0xff4a1410;       ///< an output pin at low level
    static constexpr QRgb GroundColor = 0xffa0a0a0;    ///< pins 18-25
    static constexpr QRgb InputHighColor = 0xffa8c8ff; ///< a status input at high level
    static constexpr QRgb InputLowColor = 0xff34466a;  ///< a status input at low level
    static constexpr QRgb MismatchColor = 0xffffd24a;  ///< the ring of an output astray
    /// The ring's radius: around the pin, inside its glow.
    static constexpr int MismatchRadius = 15;

    explicit ConnectorWidget(QWidget* parent = nullptr);

    /// Shows @p levels; repaints only when one changed.
    void setLevels(const PinLevels::Outputs& levels);
    const PinLevels::Outputs& levels() const { return m_levels; }

    /// Shows the five status inputs at @p inputs; repaints only when one changed.
    void setInputs(const PinLevels::Inputs& inputs);
    const PinLevels::Inputs& inputs() const { return m_inputs; }

    /// Rings the outputs flagged in @p mismatched.
    void setMismatched(const PinLevels::Outputs& mismatched);
    const PinLevels::Outputs& mismatched() const { return m_mismatched; }

    /// Whether a click on an input pin asks for it to be flipped. Default false.
    void setInputsSwitchable(bool switchable);
    bool inputsSwitchable() const { return m_switchable; }

    /// The level shown for pin @p pin: an output's or an input's; false for ground.
    bool level(int pin) const;

    /// The input pin at @p position, or 0.
    static int inputAt(const QPointF& position);

    QSize sizeHint() const override;

signals:
    /// Status input @p pin was clicked while the inputs are switches.
    void inputClicked(int pin);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Paints the background where @p exposed lies within the tiles, each pixel once.
    void paintTiles(QPainter& p, const QRegion& exposed);
    /// Where the tiles keep the background: the glow areas of the output pins.
    static QRegion tileArea();
    /// The background in the glow area of output pin @p index, painted when first needed.
    const QPixmap& tile(int index);
    /// The glow, in a glow area's size, and the two pins, in a circle's; each drawn once.
    void renderSprites(qreal ratio);
    /// Shell, numbers, names, legend: everything the levels leave alone, where @p exposed.
    void paintBackground(QPainter& p, const QRect& exposed);
    /// What the colours stand for, in @p legend.
    void paintLegend(QPainter& p, const QRectF& legend) const;

    PinLevels::Outputs m_levels{};
    PinLevels::Inputs m_inputs{};
    PinLevels::Outputs m_mismatched{};
    bool m_switchable = false;
    std::array<QPixmap, PinLevels::OutputCount> m_tiles;
    QPixmap m_glow;
    QPixmap m_highPin;
    QPixmap m_lowPin;
};
