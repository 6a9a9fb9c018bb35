/*
 * Turns the three register bytes into connector levels and words a Portuguese explanation for
 * outputs that do not read back as written. levelsFromRegisters() fills the arrays in table order,
 * data lines first and control lines after them, and the index lookups and explanation() depend on
 * that order. A pin in neither table gets -1 from the lookups and false from level().
 */
#include "pins/PinLevels.h"

#include "port/ParallelPort.h"

#include <QStringList>

using namespace ParallelPort;

namespace {
constexpr int DataCount = int(DataLines.size());
constexpr quint8 ControlPinBits = 0x0F;
} // namespace

bool PinLevels::sameAs(const PinLevels& other) const
{
    // The time stamp is left out, or PinSource::publish() would report a change for every reading.
    return outputs == other.outputs && inputs == other.inputs && mismatched == other.mismatched &&
           readable == other.readable && everRead == other.everRead;
}

int PinLevels::outputIndex(int pin)
{
    for (int i = 0; i < OutputCount; ++i) {
        if (OutputPins[std::size_t(i)] == pin)
            return i;
    }
    return -1;
}

int PinLevels::inputIndex(int pin)
{
    for (int i = 0; i < InputCount; ++i) {
        if (StatusInputs[std::size_t(i)].pin == pin)
            return i;
    }
    return -1;
}

QString PinLevels::signal(int pin)
{
    for (const auto& connectorPin : ConnectorPins) {
        if (connectorPin.pin == pin)
            return QLatin1String(connectorPin.signal);
    }
    return {};
}

QString PinLevels::wireName(int pin)
{
    return QStringLiteral("pin%1_%2").arg(pin, 2, 10, QLatin1Char('0')).arg(signal(pin));
}

bool PinLevels::level(int pin) const
{
    if (const int output = outputIndex(pin); output >= 0)
        return outputs[std::size_t(output)];
    if (const int input = inputIndex(pin); input >= 0)
        return inputs[std::size_t(input)];
    return false;
}

bool PinLevels::isMismatched(int pin) const
{
    const int output = outputIndex(pin);
    return output >= 0 && mismatched[std::size_t(output)];
}

QString PinLevels::explanation() const
{
    // Tested before readable alone, because the message below speaks of last known levels and
    // there are none before a first reading.
    if (!everRead) {
        return readable ? QStringLiteral("Nada foi lido da porta ainda.")
                        : QStringLiteral("A porta não pôde ser lida: nada foi lido dela ainda.");
    }
    if (!readable)
        return QStringLiteral("A porta não pôde ser lida: os níveis são os últimos conhecidos.");
    QStringList names;
    bool data = false;
    bool control = false;
    int dataCount = 0;
    for (int i = 0; i < OutputCount; ++i) {
        if (!mismatched[std::size_t(i)])
            continue;
        // Holds because the data pins fill the first DataCount places of OutputPins.
        const bool isData = i < DataCount;
        data = data || isData;
        control = control || !isData;
        dataCount += isData ? 1 : 0;
        names << signal(OutputPins[std::size_t(i)]);
    }
    if (names.isEmpty())
        return {};
    const bool allData = dataCount == DataCount;
    if (allData) {
        // The data names were added first, so the first eight entries are exactly D0 to D7, and
        // any control names stay behind the range that replaces them.
        names.erase(names.begin(), names.begin() + DataCount);
        names.prepend(QStringLiteral("D0–D7"));
    }
    // A data register that reads back other than written is most often a port left in input
    // (reverse, ECP) mode; control lines that change under the tester, another program.
    const QString cause = !control ? QStringLiteral("porta em modo de entrada?")
                          : !data
                              ? QStringLiteral("outro programa está usando a porta?")
                              : QStringLiteral("porta inexistente ou usada por outro programa?");
    // The collapsed range is a single entry but stands for eight lines, so it still takes the
    // plural verb.
    const QString verb =
        names.size() == 1 && !allData ? QStringLiteral("não segue") : QStringLiteral("não seguem");
    return QStringLiteral("%1 %2 o registrador: %3")
        .arg(names.join(QStringLiteral(", ")), verb, cause);
}

PinLevels levelsFromRegisters(const PortRegisters& read, std::optional<quint8> writtenData,
                              std::optional<quint8> writtenControl)
{
    PinLevels levels;
    for (std::size_t i = 0; i < DataLines.size(); ++i) {
        const quint8 weight = DataLines[i].weight;
        levels.outputs[i] = read.data & weight;
        // XOR leaves the bits that differ: written 0xFF and read 0xFE give 0x01, marking only the
        // line of that weight. With nothing written yet, no line is marked.
        levels.mismatched[i] = writtenData && ((*writtenData ^ read.data) & weight);
    }
    for (std::size_t i = 0; i < ControlLines.size(); ++i) {
        const ControlLine& line = ControlLines[i];
        const auto bit = quint8(1u << line.bit);
        // Comparing with the inverted flag flips the level where the connector inverts the line: a
        // register bit of 1 then gives low, and 0 gives high.
        levels.outputs[DataLines.size() + i] = bool(read.control & bit) != line.inverted;
        // Both bytes are register values, so inversion plays no part here; the mask limits the
        // comparison to bits 0-3.
        levels.mismatched[DataLines.size() + i] =
            writtenControl && ((*writtenControl ^ read.control) & bit & ControlPinBits);
    }
    for (std::size_t i = 0; i < StatusInputs.size(); ++i)
        levels.inputs[i] = bool(read.status & StatusInputs[i].mask) != StatusInputs[i].inverted;
    return levels;
}
