#pragma once

#include <QWidget>

#include <functional>

class PinHistory;
class QImage;
class QPainter;
class QTimer;

/**
 * The twelve output pins over the last seconds, one row each with its name, high and low
 * traces scrolling to the left as a logic analyser shows them.
 *
 * It scrolls only while a change is inside the window and the widget is visible: once the
 * last change has left on the left, every frame would look the same, so it stops. A frame
 * moves the pixels already drawn and draws only the columns that come in on the right.
 */
class TimelineWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int ScrollIntervalMs = 100;

    /// Draws @p history, which must outlive it, up to the time @p nowMs gives.
    TimelineWidget(const PinHistory& history, std::function<qint64()> nowMs,
                   QWidget* parent = nullptr);

    /// The history has a new change.
    void changed();

    /// Whether the picture is moving now.
    bool isScrolling() const;

    /// Moves the picture to the clock's present; while it is moving, a timer calls this every
    /// ScrollIntervalMs.
    void step();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scrollIfMoving();
    QRect plotRect() const;
    /// The plot's column that holds @p timeMs: columns are fixed to time, not to the widget.
    qint64 columnAt(qint64 timeMs) const;
    /// The title, the names and the time axis: everything around the plot.
    void paintFrame(QPainter& p);
    /// The plot's pixels inside @p area, a part of the plot.
    QImage plotPixels(const QRect& area) const;

    const PinHistory& m_history;
    std::function<qint64()> m_nowMs;
    QTimer* m_scrollTimer;
    qint64 m_shownColumn = 0; // the column at the plot's right edge, "now" when last drawn
};
