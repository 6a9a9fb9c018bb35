#pragma once

#include "OutputLevels.h"

#include <QPixmap>
#include <QWidget>

#include <array>

class QPainter;

/**
 * The drawing of the port's female DB-25 connector: the twelve output pins lit when high and
 * dark when low, each with its signal name; ground and the status inputs marked as such.
 */
class ConnectorWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb HighColor = 0xffff3c28;   ///< an output pin at high level
    static constexpr QRgb LowColor = 0xff4a1410;    ///< an output pin at low level
    static constexpr QRgb GroundColor = 0xffa0a0a0; ///< pins 18-25
    static constexpr QRgb InputColor = 0xff5a78aa;  ///< the status inputs 10-13, 15

    explicit ConnectorWidget(QWidget* parent = nullptr);

    /// Shows @p levels; repaints only when one changed.
    void setLevels(const OutputLevels::Levels& levels);
    const OutputLevels::Levels& levels() const { return m_levels; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Where the tiles keep the background: the glow areas of the output pins.
    static QRegion tileArea();
    /// The background in the glow area of output pin @p index, painted when first needed.
    const QPixmap& tile(int index);
    /// The glow and the two pins, each drawn once in a glow area's size.
    void renderSprites(qreal ratio);
    /// Shell, numbers, names, legend: everything the levels leave alone, where @p exposed.
    void paintBackground(QPainter& p, const QRect& exposed);
    /// What the colours stand for, in @p legend.
    static void paintLegend(QPainter& p, const QRectF& legend);

    OutputLevels::Levels m_levels{};
    std::array<QPixmap, OutputLevels::Count> m_tiles;
    QPixmap m_glow;
    QPixmap m_highPin;
    QPixmap m_lowPin;
};
