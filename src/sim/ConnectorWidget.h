#pragma once

#include "OutputLevels.h"

#include <QWidget>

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

private:
    /// Shell, numbers, names, legend: everything the levels leave alone, where @p exposed.
    void paintBackground(QPainter& p, const QRect& exposed);
    /// What the colours stand for, in @p legend.
    static void paintLegend(QPainter& p, const QRectF& legend);

    OutputLevels::Levels m_levels{};
};
