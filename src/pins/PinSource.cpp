/*
 * Holds the last levels and emits levelsChanged only when a published reading differs; the default
 * setWatched() and toggleInput() do nothing.
 */
#include "pins/PinSource.h"

#include <chrono>

namespace {
qint64 monotonicMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

PinSource::PinSource(Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock(monotonicMicroseconds))
{
    m_levels.timeUs = now();
}

void PinSource::setWatched(bool) {}

void PinSource::toggleInput(int) {}

void PinSource::publish(PinLevels levels)
{
    if (levels.sameAs(m_levels))
        return;
    // Stamped after the comparison, so an unchanged reading leaves the earlier time in place.
    levels.timeUs = now();
    m_levels = levels;
    emit levelsChanged(m_levels);
}
