/*
 * Keeps a start level and a time-ordered queue of changes for each output. record() queues only
 * levels that differ, then prune() folds expired changes into the start level, which levelAt()
 * returns when no kept change is old enough.
 */
#include "pins/PinHistory.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {
// Far before ordinary clock times, so changedWithin() is false until a change is recorded; halving
// leaves room to subtract a window.
constexpr qint64 Never = std::numeric_limits<qint64>::min() / 2;
}

PinHistory::PinHistory(qint64 windowMs, const PinLevels::Outputs& initial)
    : m_windowMs(windowMs)
    , m_lastTimeMs(Never)
    , m_lastChangeMs(Never)
    , m_levels(initial)
    , m_start(initial)
{
}

bool PinHistory::record(qint64 timeMs, const PinLevels::Outputs& levels)
{
    // Keeps the queues sorted, as levelAt()'s binary search and prune()'s stop at the first recent
    // change require.
    timeMs = qMax(timeMs, m_lastTimeMs);
    m_lastTimeMs = timeMs;
    bool changed = false;
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        if (levels[i] == m_levels[i])
            continue;
        m_levels[i] = levels[i];
        m_changes[i].push_back({timeMs, levels[i]});
        changed = true;
    }
    if (changed)
        m_lastChangeMs = timeMs;
    prune(timeMs);
    return changed;
}

void PinHistory::prune(qint64 nowMs)
{
    const qint64 windowStart = nowMs - m_windowMs;
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        auto& changes = m_changes[i];
        // A change at the window's very start is the start level itself.
        while (!changes.empty() && changes.front().timeMs <= windowStart) {
            m_start[i] = changes.front().level;
            changes.pop_front();
        }
    }
}

bool PinHistory::levelAt(int index, qint64 timeMs) const
{
    const auto& changes = m_changes[index];
    // Changes are in time order: the last one at or before the time holds.
    const auto after = std::ranges::upper_bound(changes, timeMs, {}, &Change::timeMs);
    return after == changes.begin() ? m_start[index] : std::prev(after)->level;
}

bool PinHistory::changedWithin(qint64 nowMs) const
{
    // Strict, to agree with prune(): with a 10000 ms window, a change at 2000 is out at 12000.
    return m_lastChangeMs > nowMs - m_windowMs;
}
