#pragma once

#include "pins/PinLevels.h"

#include <QtGlobal>

#include <array>
#include <deque>

/**
 * The levels of the twelve output pins over a sliding window of time, as a logic analyser
 * keeps them: each pin's level at the window's start and every change inside the window.
 * Times are milliseconds on a monotonic clock; older changes are forgotten as time moves on,
 * so memory stays bounded however long the program runs.
 */
class PinHistory {
public:
    static constexpr qint64 DefaultWindowMs = 10000;

    struct Change {
        qint64 timeMs;
        bool level;
    };

    explicit PinHistory(qint64 windowMs = DefaultWindowMs,
                        const PinLevels::Outputs& initial = {});

    qint64 windowMs() const { return m_windowMs; }

    /// Records the levels seen at @p timeMs and returns whether any pin changed. A time earlier
    /// than the last one recorded counts as the last one.
    bool record(qint64 timeMs, const PinLevels::Outputs& levels);

    /// Forgets the changes that have left the window ending at @p nowMs.
    void prune(qint64 nowMs);

    const PinLevels::Outputs& levels() const { return m_levels; }

    /// The level of output @p index (0-11) at @p timeMs; before the window, its level at the
    /// window's start.
    bool levelAt(int index, qint64 timeMs) const;

    /// The level of output @p index before its first change kept.
    bool startLevel(int index) const { return m_start[index]; }
    /// The changes of output @p index kept, oldest first.
    const std::deque<Change>& changes(int index) const { return m_changes[index]; }

    /// Whether a change lies inside the window ending at @p nowMs: while one does, the
    /// picture of the window moves as time passes; after that it stands still.
    bool changedWithin(qint64 nowMs) const;

private:
    qint64 m_windowMs;
    qint64 m_lastTimeMs;
    qint64 m_lastChangeMs;
    PinLevels::Outputs m_levels;
    PinLevels::Outputs m_start;
    std::array<std::deque<Change>, PinLevels::OutputCount> m_changes;
};
