#pragma once

#include "port/ParallelPort.h"

#include <QString>

#include <array>

class ParallelPortModel;

/// The levels of the connector's twelve output pins, in ParallelPort::OutputPins order (data
/// pins 2-9, then control pins 1, 14, 16, 17); true is high.
namespace OutputLevels {

constexpr int Count = int(ParallelPort::OutputPins.size());
using Levels = std::array<bool, Count>;

/// The index (0-11) of output pin @p pin (1-25); -1 for a pin that is no output.
int indexOf(int pin);

/// The levels the model drives now, control inversion included.
Levels read(const ParallelPortModel& port);

/// The connector's signal name of @p pin ("D0", "nStrobe"…).
QString signal(int pin);

/// A name that says pin and signal, "pin02_D0", "pin17_nSelectIn".
QString wireName(int pin);

} // namespace OutputLevels
