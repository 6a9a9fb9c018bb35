/*
 * Reads the model's output pins into an array ordered as ParallelPort::OutputPins and builds pin
 * names from the connector table, keeping no state.
 */
#include "pins/OutputLevels.h"

#include "port/ParallelPortModel.h"

namespace OutputLevels {

int indexOf(int pin)
{
    for (int i = 0; i < Count; ++i) {
        if (ParallelPort::OutputPins[i] == pin)
            return i;
    }
    return -1;
}

Levels read(const ParallelPortModel& port)
{
    Levels levels{};
    for (int i = 0; i < Count; ++i)
        levels[i] = port.pinLevel(ParallelPort::OutputPins[i]);
    return levels;
}

QString signal(int pin)
{
    for (const auto& connectorPin : ParallelPort::ConnectorPins) {
        if (connectorPin.pin == pin)
            return QLatin1String(connectorPin.signal);
    }
    return {};
}

QString wireName(int pin)
{
    // Padding to two digits turns 2 into 02; a pin missing from the table ends at the underscore.
    return QStringLiteral("pin%1_%2").arg(pin, 2, 10, QLatin1Char('0')).arg(signal(pin));
}

} // namespace OutputLevels
