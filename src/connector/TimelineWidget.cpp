#include "connector/TimelineWidget.h"

#include "connector/ConnectorGeometry.h"
#include "pins/PinHistory.h"
#include "pins/PinLevels.h"
#include "port/ParallelPort.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTextOption>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

constexpr int HeaderHeight = 22;
constexpr int RowHeight = 20;
constexpr int AxisHeight = 18;
constexpr int NameWidth = 100;
constexpr int RightMargin = 10;
constexpr int TraceInset = 4; // between a trace at its level and the row's edge
constexpr int FontPixels = 11;
// The plot is drawn in bands of at most this many pixels, 64 KiB: the whole plot at once, when
// the window is first shown, would hold a third of a megabyte beside the window's own pixels.
constexpr int BandPixels = 16 * 1024;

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
    setMinimumSize(NameWidth + 200, HeaderHeight + PinLevels::OutputCount * RowHeight + AxisHeight);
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
            PinLevels::OutputCount * RowHeight};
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
               tr("Outputs' timeline: last %1 s").arg(window / 1000));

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
        const QString label = last ? tr("now") : QStringLiteral("−%1 s").arg(seconds - s);
        const QRect box = last ? QRect(x - 60, plot.bottom() + 4, 60 + RightMargin, AxisHeight - 4)
                               : QRect(x - 30, plot.bottom() + 4, 60, AxisHeight - 4);
        p.setPen(QColor(TextColor));
        p.drawText(QRectF(box), label,
                   QTextOption(last ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter));
    }

    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        const int pin = OutputPins[i];
        const int top = plot.top() + i * RowHeight;
        p.setPen(QColor(GridColor));
        p.drawLine(0, top + RowHeight - 1, plot.left() - 1, top + RowHeight - 1);
        p.setPen(QColor(TextColor));
        p.drawText(QRect(6, top, NameWidth - 10, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1  %2").arg(pin, 2).arg(PinLevels::signal(pin)));
    }
    p.restore();
}

void TimelineWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect plot = plotRect();
    // The title, names and axis are drawn only when uncovered: scrolling never reaches them.
    if (!plot.contains(event->rect())) {
        p.fillRect(event->rect(), QColor(BackgroundColor));
        paintFrame(p);
    }
    const QRect clip = plot & event->rect();
    if (clip.isEmpty())
        return;
    const int bandHeight = std::max(1, BandPixels / clip.width());
    for (int y = clip.top(); y <= clip.bottom(); y += bandHeight) {
        const QRect band(clip.left(), y, clip.width(), std::min(bandHeight, clip.bottom() + 1 - y));
        p.drawImage(band.topLeft(), plotPixels(band));
    }
}

QImage TimelineWidget::plotPixels(const QRect& area) const
{
    // Every column stands for a fixed stretch of time; the right-most one is the shown
    // column, so that pixels drawn for one frame stay right when the next one moves them.
    // While scrolling, only a strip a few columns wide at the right edge is new: its pixels
    // are set one by one, as a painter's every call would cost more than the strip.
    const QRect plot = plotRect();
    const qint64 firstColumn = m_shownColumn - (plot.right() - area.left());
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(BackgroundColor);
    QRgb* const pixels = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const int columns = image.width();
    const int rows = image.height();
    const auto set = [&](int x, int y, QRgb color) {
        if (y >= 0 && y < rows)
            pixels[y * stride + x] = color;
    };
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        const int top = plot.top() + i * RowHeight - area.top();
        if (top + RowHeight <= 0 || top >= rows)
            continue; // the row is outside the area
        const int highY = top + TraceInset;
        const int lowY = top + RowHeight - TraceInset;
        const QRgb trace = isDataRow(i) ? DataTraceColor : ControlTraceColor;
        const QRgb fill = blend(trace, BackgroundColor, 45).rgb();

        // A column is filled while the level is high, and carries the trace at its level; a
        // column in which the level changed carries an edge across instead, and is filled as
        // the level stands after its last change there.
        const auto& changes = m_history.changes(i);
        auto next = std::ranges::partition_point(
            changes, [&](const auto& c) { return columnAt(c.timeMs) < firstColumn; });
        bool level = next == changes.begin() ? m_history.startLevel(i) : std::prev(next)->level;
        for (int x = 0; x < columns; ++x) {
            bool edge = false;
            for (; next != changes.end() && columnAt(next->timeMs) == firstColumn + x; ++next) {
                level = next->level;
                edge = true;
            }
            for (int y = highY; level && y < lowY; ++y)
                set(x, y, fill);
            if (edge) {
                for (int y = highY; y <= lowY; ++y)
                    set(x, y, trace);
            } else {
                set(x, level ? highY : lowY, trace);
            }
            set(x, top + RowHeight - 1, GridColor); // the grid line under the row
        }
    }
    return image;
}
