#pragma once

#include "PinHistory.h"

#include <QElapsedTimer>
#include <QWidget>

class ConnectorWidget;
class ParallelPortModel;
class TimelineWidget;

/**
 * The window "Conector DB-25": the connector's pins as the port drives them, and below it the
 * outputs' timeline over the last ten seconds.
 *
 * The levels come from the port model alone (control inversion included), read again after
 * every write; the tester window's indicators play no part, so where the two disagree (as
 * during the running-light effect) this window shows what the pins really do.
 */
class PinView : public QWidget {
    Q_OBJECT

public:
    /// Watches @p port, which must outlive it.
    explicit PinView(ParallelPortModel& port, QWidget* parent = nullptr);

    /// The level pin @p pin (1-25) shows: an output's level; false for the others.
    bool shownLevel(int pin) const;

    const PinHistory& history() const { return m_history; }
    ConnectorWidget* connector() const { return m_connector; }
    TimelineWidget* timeline() const { return m_timeline; }

private:
    void portWritten();
    qint64 nowMs() const { return m_clock.elapsed(); }

    const ParallelPortModel& m_port;
    QElapsedTimer m_clock;
    PinHistory m_history;
    ConnectorWidget* m_connector;
    TimelineWidget* m_timeline;
};
