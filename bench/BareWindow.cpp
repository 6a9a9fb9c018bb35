/*
 * Animates flat-coloured child widgets from two timers: each timeout hands new colours to
 * setColor(), which schedules the repaint that paintEvent() carries out. The children start hidden
 * and the timers stopped, so nothing moves until a start method is called.
 */
#include "BareWindow.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

Fill::Fill(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    // Qt then skips clearing the background, so paintEvent() has to cover the whole rectangle with
    // an opaque colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Fill::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Fill::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_color);
}

BareWindow::BareWindow()
    : m_strip(new Fill(QColor(0, 128, 0), this))
    , m_stripTimer(new QTimer(this))
    , m_tickTimer(new QTimer(this))
{
    resize(442, 493);
    move(276, 140);
    m_strip->setGeometry(168, 8, 257, 41);
    m_strip->hide();
    for (std::size_t i = 0; i < m_squares.size(); ++i) {
        m_squares[i] = new Fill(QColor(128, 0, 0), this);
        m_squares[i]->setGeometry(176, 88 + int(i) * 48, 22, 22);
        m_squares[i]->hide();
    }

    m_stripTimer->setInterval(StripMs);
    m_stripTimer->setTimerType(Qt::PreciseTimer);
    connect(m_stripTimer, &QTimer::timeout, this,
            [this] { m_strip->setColor((++m_frame & 1) ? QColor(0, 128, 0) : QColor(0, 120, 0)); });
    m_tickTimer->setInterval(TickMs);
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    // The count is raised before it is used: the first tick lights square 1, and square 0 waits
    // for tick 8 (8 % 8 = 0).
    connect(m_tickTimer, &QTimer::timeout, this, [this] {
        ++m_tick;
        for (std::size_t i = 0; i < m_squares.size(); ++i)
            m_squares[i]->setColor(std::size_t(m_tick) % m_squares.size() == i ? QColor(255, 0, 0)
                                                                               : QColor(128, 0, 0));
    });
}

void BareWindow::startStrip()
{
    m_strip->show();
    m_stripTimer->start();
}

void BareWindow::startTicks()
{
    for (Fill* square : m_squares)
        square->show();
    m_tickTimer->start();
}

void BareWindow::showText()
{
    // A child added to a window already on screen stays hidden, so this has to run before the
    // window is shown.
    auto* label = new QLabel(QStringLiteral("Tester porta paralela"), this);
    label->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    label->move(24, 24);
    label->adjustSize();
}
