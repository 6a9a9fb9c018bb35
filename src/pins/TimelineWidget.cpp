#include "TimelineWidget.h"

#include "ConnectorGeometry.h"
#include "OutputLevels.h"
#include "ParallelPort.h"
#include "PinHistory.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextOption>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

constexpr int HeaderHeight = 22;
constexpr int RowHeight = 20;
constexpr int AxisHeight = 18;
constexpr int NameWidth = 100;
constexpr int RightMargin = 10;
constexpr int TraceInset = 4; // between a trace at its level and the row's edge
constexpr int FontPixels = 11;

constexpr QRgb BackgroundColor = 0xff1b1e23;
constexpr QRgb GridColor = 0xff30353d;
constexpr QRgb TextColor = 0xffd6d8dc;
constexpr QRgb DataTraceColor = 0xff3ce67a;
constexpr QRgb ControlTraceColor = 0xffffc040;

QColor blend(QRgb over, QRgb under, int alpha)
{
    const auto mix = [alpha](int a, int b) {
        return (a * alpha + b * (255 - alpha)) / 255;
    };
    return QColor(mix(qRed(over), qRed(under)), mix(qGreen(over), qGreen(under)),
                  mix(qBlue(over), qBlue(under)));
}

// The data lines' rows come first, the control lines' after them.
bool isDataRow(int row)
{
    return row < int(ParallelPort::DataLines.size());
}

// Rounds towards minus infinity, as columns before time 0 need.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

TimelineWidget::TimelineWidget(const PinHistory& history, std::function<qint64()> nowMs,
                               QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_nowMs(std::move(nowMs))
    , m_scrollTimer(new QTimer(this))
{
    // Opaque, so that scrolling moves the pixels already drawn instead of drawing them again.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(NameWidth + 200, HeaderHeight + OutputLevels::Count * RowHeight + AxisHeight);
    m_scrollTimer->setInterval(ScrollIntervalMs);
    // Never early: a coarse timer may fire up to 5 % before its interval, which is just before
    // the running effect's next change, and costs a wake-up and a frame of its own every tick.
    m_scrollTimer->setTimerType(Qt::PreciseTimer);
    connect(m_scrollTimer, &QTimer::timeout, this, &TimelineWidget::step);
}

QSize TimelineWidget::sizeHint() const
{
    return {ConnectorGeometry::size().width(), minimumHeight()};
}

QRect TimelineWidget::plotRect() const
{
    return {NameWidth, HeaderHeight, qMax(1, width() - RightMargin - NameWidth),
            OutputLevels::Count * RowHeight};
}

qint64 TimelineWidget::columnAt(qint64 timeMs) const
{
    return floorDiv(timeMs * plotRect().width(), m_history.windowMs());
}

void TimelineWidget::changed()
{
    if (!m_scrollTimer->isActive()) {
        m_shownColumn = columnAt(m_nowMs());
        update(plotRect());
        scrollIfMoving();
        return;
    }
    // A change lands at the right edge. The picture moves to the present now and the next
    // frame comes a whole interval later, so that a change every interval (the running effect)
    // costs one repaint, not one for the change and one for the timer's frame.
    step();
    m_scrollTimer->start();
    const QRect plot = plotRect();
    update(QRect(plot.right() - 1, plot.top(), 2, plot.height()));
}

bool TimelineWidget::isScrolling() const
{
    return m_scrollTimer->isActive();
}

void TimelineWidget::scrollIfMoving()
{
    if (isVisible() && !m_scrollTimer->isActive() && m_history.changedWithin(m_nowMs()))
        m_scrollTimer->start();
}

void TimelineWidget::step()
{
    const qint64 now = m_nowMs();
    const QRect plot = plotRect();
    const qint64 column = columnAt(now);
    const qint64 step = column - m_shownColumn;
    m_shownColumn = column;
    // Only the columns that came in on the right are drawn; the others move.
    if (step >= plot.width())
        update(plot);
    else if (step > 0)
        QWidget::scroll(int(-step), 0, plot);
    // This frame shows the last change leaving; the ones after it would all look the same.
    if (!m_history.changedWithin(now))
        m_scrollTimer->stop();
}

void TimelineWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shownColumn = columnAt(m_nowMs());
    scrollIfMoving();
}

void TimelineWidget::hideEvent(QHideEvent* event)
{
    m_scrollTimer->stop();
    QWidget::hideEvent(event);
}

void TimelineWidget::resizeEvent(QResizeEvent* event)
{
    m_shownColumn = columnAt(m_nowMs());
    QWidget::resizeEvent(event);
}

void TimelineWidget::paintFrame(QPainter& p)
{
    using namespace ParallelPort;

    p.save();
    QFont font = this->font();
    font.setPixelSize(FontPixels);
    p.setFont(font);

    const QRect plot = plotRect();
    const qint64 window = m_history.windowMs();
    p.setPen(QColor(TextColor));
    p.drawText(QRect(8, 0, width() - 16, HeaderHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Linha do tempo das saídas: últimos %1 s").arg(window / 1000));

    // The time axis: a tick a second, a label every other one.
    const int seconds = int(window / 1000);
    p.setPen(QColor(GridColor));
    p.drawLine(plot.left(), plot.bottom() + 1, plot.right(), plot.bottom() + 1);
    for (int s = 0; s <= seconds; ++s) {
        const int x = plot.left() + s * (plot.width() - 1) / qMax(1, seconds);
        p.setPen(QColor(GridColor));
        p.drawLine(x, plot.bottom() + 1, x, plot.bottom() + 4);
        if (s % 2 != 0)
            continue;
        const bool last = s == seconds;
        const QString label =
            last ? QStringLiteral("agora") : QStringLiteral("−%1 s").arg(seconds - s);
        const QRect box = last ? QRect(x - 60, plot.bottom() + 4, 60 + RightMargin, AxisHeight - 4)
                               : QRect(x - 30, plot.bottom() + 4, 60, AxisHeight - 4);
        p.setPen(QColor(TextColor));
        p.drawText(QRectF(box), label,
                   QTextOption(last ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter));
    }

    for (int i = 0; i < OutputLevels::Count; ++i) {
        const int pin = OutputPins[i];
        const int top = plot.top() + i * RowHeight;
        p.setPen(QColor(GridColor));
        p.drawLine(0, top + RowHeight - 1, plot.left() - 1, top + RowHeight - 1);
        p.setPen(QColor(TextColor));
        p.drawText(QRect(6, top, NameWidth - 10, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1  %2").arg(pin, 2).arg(OutputLevels::signal(pin)));
    }
    p.restore();
}

void TimelineWidget::paintEvent(QPaintEvent* event)
{
    // Every column stands for a fixed stretch of time; the right-most one is the shown
    // column, so that pixels drawn for one frame stay right when the next one moves them.
    const QRect plot = plotRect();
    const qint64 leftColumn = m_shownColumn - (plot.width() - 1);
    const auto xOf = [&](qint64 column) {
        return plot.right() - int(m_shownColumn - column);
    };

    QPainter p(this);
    p.fillRect(event->rect(), QColor(BackgroundColor));
    // The title, names and axis are drawn only when uncovered: scrolling never reaches them.
    if (!plot.contains(event->rect()))
        paintFrame(p);
    const QRect clip = plot & event->rect();
    if (clip.isEmpty())
        return;
    // While scrolling only a strip at the right edge is new: the changes left of it are
    // passed over, not drawn and clipped away.
    const qint64 firstColumn =
        std::max(leftColumn, m_shownColumn - (plot.right() - clip.left()) - 1);
    // The rows do not overlap, so the grid lines and the traces of all rows are drawn after the
    // fills, each kind with its pen set once: a frame is a narrow strip, and pens cost more than
    // its pixels.
    std::array<QLine, OutputLevels::Count> gridLines;
    std::array<QPolygon, OutputLevels::Count> traces;
    for (int i = 0; i < OutputLevels::Count; ++i) {
        const int top = plot.top() + i * RowHeight;
        const int highY = top + TraceInset;
        const int lowY = top + RowHeight - TraceInset;
        const QRgb trace = isDataRow(i) ? DataTraceColor : ControlTraceColor;
        const QColor fill = blend(trace, BackgroundColor, 45);

        // The level before the left-most column, then each change up to the shown column.
        bool level = m_history.startLevel(i);
        const int firstX = xOf(firstColumn);
        int x = firstX;
        QPolygon& line = traces[std::size_t(i)];
        line.reserve(8);
        const auto runTo = [&](int toX) {
            if (level && toX > x)
                p.fillRect(QRect(x, highY, toX - x, lowY - highY), fill);
            x = toX;
        };
        for (const auto& change : m_history.changes(i)) {
            const qint64 column = columnAt(change.timeMs);
            if (column > m_shownColumn)
                break;
            if (column < firstColumn) {
                level = change.level;
                continue;
            }
            if (line.isEmpty())
                line << QPoint(firstX, level ? highY : lowY);
            const int changeX = xOf(column);
            runTo(changeX);
            line << QPoint(changeX, level ? highY : lowY);
            level = change.level;
            line << QPoint(changeX, level ? highY : lowY);
        }
        if (line.isEmpty())
            line << QPoint(firstX, level ? highY : lowY);
        runTo(plot.right() + 1);
        // A change in the right-most column already ends there: a repeated point would leave
        // the corner of its edge undrawn, as a polyline's last segment of no length is.
        const QPoint end(plot.right(), level ? highY : lowY);
        if (line.constLast() != end)
            line << end;
        gridLines[std::size_t(i)] =
            QLine(clip.left(), top + RowHeight - 1, plot.right(), top + RowHeight - 1);
    }
    p.setPen(QColor(GridColor));
    p.drawLines(gridLines.data(), int(gridLines.size()));
    for (int i = 0; i < OutputLevels::Count; ++i) {
        if (i == 0 || isDataRow(i) != isDataRow(i - 1))
            p.setPen(QColor(isDataRow(i) ? DataTraceColor : ControlTraceColor));
        p.drawPolyline(traces[std::size_t(i)]);
    }
}
