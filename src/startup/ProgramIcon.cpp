#include "startup/ProgramIcon.h"

#include <QIcon>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <array>
#include <vector>

namespace {

// The drawing of data/icons/tester-paralela.svg, on its 128 x 128 grid.
void paintIcon(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const auto pen = [](QRgb rgb, qreal width) {
        return QPen(QColor(rgb), width);
    };

    // LED leads running down to the connector.
    p.setPen(QPen(QColor(0x6b7178), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{26, 40}, {26, 52}, {38, 62}});
    p.drawLine(QPointF(52, 40), QPointF(52, 62));
    p.drawLine(QPointF(76, 40), QPointF(76, 62));
    p.drawPolyline(QPolygonF{{102, 40}, {102, 52}, {90, 62}});

    // The lit LEDs' glow.
    const auto glow = [&p](QPointF centre, QRgb rgb, qreal opacity) {
        QRadialGradient gradient(centre, 17);
        QColor inner(rgb);
        inner.setAlphaF(float(opacity));
        QColor outer(rgb);
        outer.setAlpha(0);
        gradient.setColorAt(0, inner);
        gradient.setColorAt(1, outer);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(centre, 17, 17);
    };
    glow({26, 24}, 0xff5a4a, 0.75);
    glow({76, 24}, 0x5cff6a, 0.7);

    // The LEDs: dome, rim, shine.
    struct Led {
        qreal x;
        QRgb fill;
        QRgb stroke;
        qreal shine;
    };
    constexpr std::array<Led, 4> Leds{{{18, 0xf0382b, 0x9e1d14, 1.0},
                                       {44, 0x7a2c27, 0x4d1a16, 0.4},
                                       {68, 0x3ee04c, 0x1d7a25, 1.0},
                                       {94, 0x2c5e31, 0x183a1c, 0.4}}};
    for (const Led& led : Leds) {
        QPainterPath dome;
        dome.moveTo(led.x, 38);
        dome.lineTo(led.x, 22);
        dome.arcTo(QRectF(led.x, 14, 16, 16), 180, -180);
        dome.lineTo(led.x + 16, 38);
        dome.closeSubpath();
        p.setPen(pen(led.stroke, 1.5));
        p.setBrush(QColor(led.fill));
        p.drawPath(dome);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5b6168));
        p.drawRoundedRect(QRectF(led.x - 2, 37, 20, 4), 1, 1);
        QLinearGradient shine(led.x + 3, 0, led.x + 6, 0);
        shine.setColorAt(0, QColor(255, 255, 255, 204));
        shine.setColorAt(1, QColor(255, 255, 255, 0));
        p.setOpacity(led.shine);
        p.setBrush(shine);
        p.drawRoundedRect(QRectF(led.x + 3, 19, 3, 14), 1.5, 1.5);
        p.setOpacity(1);
    }

    // The mounting plate with its two screw holes.
    QLinearGradient metal(0, 60, 0, 110);
    metal.setColorAt(0, QColor(0xe4e7ea));
    metal.setColorAt(0.5, QColor(0xa9b0b7));
    metal.setColorAt(1, QColor(0x7c848c));
    p.setPen(pen(0x5d646b, 1.5));
    p.setBrush(metal);
    p.drawRoundedRect(QRectF(4, 60, 120, 50), 5, 5);
    p.setPen(pen(0x2a2e32, 1));
    p.setBrush(QColor(0x3a3f44));
    p.drawEllipse(QPointF(14, 85), 5, 5);
    p.drawEllipse(QPointF(114, 85), 5, 5);

    // The D-shaped shell and its insulator.
    QPainterPath shell;
    shell.moveTo(25, 67);
    shell.lineTo(103, 67);
    shell.quadTo(107, 67, 106, 71);
    shell.lineTo(99, 100);
    shell.quadTo(98, 104, 94, 104);
    shell.lineTo(34, 104);
    shell.quadTo(30, 104, 29, 100);
    shell.lineTo(22, 71);
    shell.quadTo(21, 67, 25, 67);
    QLinearGradient shellFill(0, 67, 0, 104);
    shellFill.setColorAt(0, QColor(0x8d959d));
    shellFill.setColorAt(1, QColor(0xd5d9dd));
    p.setPen(pen(0x4c535a, 1.5));
    p.setBrush(shellFill);
    p.drawPath(shell);
    QPainterPath insulator;
    insulator.moveTo(28, 71);
    insulator.lineTo(100, 71);
    insulator.quadTo(102, 71, 101.5, 73);
    insulator.lineTo(95.5, 98);
    insulator.quadTo(95, 100, 93, 100);
    insulator.lineTo(35, 100);
    insulator.quadTo(33, 100, 32.5, 98);
    insulator.lineTo(26.5, 73);
    insulator.quadTo(26, 71, 28, 71);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f2a36));
    p.drawPath(insulator);

    // The sockets: 13 above, 12 below.
    p.setPen(pen(0x8a6d1c, 0.6));
    p.setBrush(QColor(0xd9b44a));
    for (int i = 0; i < 13; ++i)
        p.drawEllipse(QPointF(31 + 5.5 * i, 79), 1.9, 1.9);
    for (int i = 0; i < 12; ++i)
        p.drawEllipse(QPointF(33.75 + 5.5 * i, 91), 1.9, 1.9);
}

class ProgramIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 128.0, rect.height() / 128.0);
        paintIcon(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The window system asks every window for the same sizes (on X, 16 to 128 pixels for
        // the window's icon property, when the window is made and again when it is shown):
        // each is drawn once, which keeps about 10 M instructions out of the first frame.
        for (const Drawn& drawn : m_drawn)
            if (drawn.size == size && drawn.mode == mode && drawn.state == state)
                return drawn.pixmap;
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(), size), mode, state);
        }
        m_drawn.push_back({size, mode, state, pixmap});
        return pixmap;
    }

    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("ProgramIconEngine"); }

private:
    struct Drawn {
        QSize size;
        QIcon::Mode mode;
        QIcon::State state;
        QPixmap pixmap;
    };
    std::vector<Drawn> m_drawn;
};

} // namespace

namespace ProgramIcon {

QIcon icon()
{
    return QIcon(new ProgramIconEngine);
}

} // namespace ProgramIcon
