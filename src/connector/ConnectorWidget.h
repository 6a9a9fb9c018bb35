#pragma once

#include "pins/PinLevels.h"
#include "port/LoopbackPlug.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <vector>

class QPainter;

/**
 * The drawing of the port's female DB-25 connector: the twelve output pins lit when high and
 * dark when low, each with its signal name; the five status inputs light blue when high and
 * dark blue when low; ground marked as such. An output that does not follow its register is
 * ringed. An output that the port cannot read back, and so shows as written, has a dashed
 * ring. Where the inputs are switches, a click on one asks for it to be flipped.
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
    static constexpr QRgb PanelColor = 0xff2b2f36;     ///< around the connector
    /// The ring's radius: around the pin, inside its glow.
    static constexpr int MismatchRadius = 15;
    static constexpr QRgb AsWrittenColor = 0xffb8bcc4; ///< the dashed ring of an output not read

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

    /// Marks the outputs flagged in @p asWritten as shown as written, not read back.
    void setAsWritten(const PinLevels::Outputs& asWritten);
    const PinLevels::Outputs& asWritten() const { return m_asWritten; }

    /// Whether a click on an input pin asks for it to be flipped. Default false.
    void setInputsSwitchable(bool switchable);
    bool inputsSwitchable() const { return m_switchable; }

    static constexpr QRgb PlugWireColor = 0xc8f0a040; ///< a wire of the fitted loopback plug
    static constexpr QRgb TestPassColor = 0xff40d060; ///< the ring of a pin the self-test passed
    static constexpr QRgb TestFailColor = 0xffff4040; ///< the ring of a pin it failed
    /// The self-test's ring: outside the mismatch ring, so that both can be seen.
    static constexpr int TestRadius = 16;

    /// Draws the fitted plug's wires, each from its output to its input. A click on an input
    /// that a wire drives flips nothing: the plug holds it. None by default.
    void setPlugWires(const std::vector<LoopbackPlug::Wire>& wires);
    const std::vector<LoopbackPlug::Wire>& plugWires() const { return m_plugWires; }

    /// One pin of the self-test's result: ringed green when it passed, red when not.
    struct TestMark {
        int pin;
        bool passed;
        QString reason; ///< what its tooltip and its accessible text say
        friend bool operator==(const TestMark&, const TestMark&) = default;
    };
    /// Shows the self-test's result on the pins; empty: none shown.
    void setTestMarks(const std::vector<TestMark>& marks);
    const std::vector<TestMark>& testMarks() const { return m_testMarks; }
    /// What the connector says of pin @p pin beyond its level: the self-test's reason, or the
    /// plug wire that drives it; empty when nothing. The tooltip and the accessible text.
    QString testText(int pin) const;
    /// Whether a plug wire drives input @p pin: a click does not switch it then.
    bool plugDrives(int pin) const;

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
    bool event(QEvent* event) override;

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
    /// The dashed rings of the outputs shown as written, where @p exposed.
    void paintAsWritten(QPainter& p, const QRegion& exposed) const;
    /// What the colours stand for, in @p legend.
    void paintLegend(QPainter& p, const QRectF& legend) const;
    /// The plug's wires and the self-test's rings, over everything else.
    void paintSelfTest(QPainter& p) const;
    /// The accessible description: every self-test text, one pin after another.
    void updateTestAccessibility();
    /// The pin (1-25) at @p position, or 0.
    static int pinAt(const QPointF& position);

    PinLevels::Outputs m_levels{};
    PinLevels::Inputs m_inputs{};
    PinLevels::Outputs m_mismatched{};
    PinLevels::Outputs m_asWritten{};
    bool m_switchable = false;
    std::vector<LoopbackPlug::Wire> m_plugWires;
    std::vector<TestMark> m_testMarks;
    std::array<QPixmap, PinLevels::OutputCount> m_tiles;
    QPixmap m_glow;
    QPixmap m_highPin;
    QPixmap m_lowPin;
};
