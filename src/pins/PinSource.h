#pragma once

#include "pins/PinLevels.h"

#include <QObject>

#include <functional>

/**
 * Where the connector's pin levels come from: the in-memory port model, or a real port read
 * back. A source reads the registers after every write the tester makes and, where the pins
 * can change by themselves, while someone watches; it says when anything changed.
 */
class PinSource : public QObject {
    Q_OBJECT

public:
    /// Microseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    /// Without @p clock, the system's monotonic clock.
    explicit PinSource(Clock clock = {}, QObject* parent = nullptr);

    /// The levels last read, stamped with the time they were read.
    const PinLevels& levels() const { return m_levels; }

    /// Whether a view shows the levels now: a source whose inputs change by themselves reads
    /// them only then.
    virtual void setWatched(bool watched);

    /// Whether the status inputs are switches that toggleInput() flips (a simulated port).
    virtual bool switchableInputs() const { return false; }
    /// Flips status input @p pin, where the inputs are switches; otherwise does nothing.
    virtual void toggleInput(int pin);

    qint64 now() const { return m_clock(); }

signals:
    /// The pins changed; @p levels carries the time they were read.
    void levelsChanged(const PinLevels& levels);

protected:
    /// Takes @p levels, stamped now, and tells of them when they differ from the last ones.
    void publish(PinLevels levels);

private:
    Clock m_clock;
    PinLevels m_levels;
};
