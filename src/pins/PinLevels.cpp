#include "pins/PinLevels.h"

#include "port/ParallelPort.h"

#include <QCoreApplication>
#include <QStringList>

using namespace ParallelPort;

namespace {
constexpr int DataCount = int(DataLines.size());
constexpr quint8 ControlPinBits = 0x0F;
} // namespace

bool PinLevels::sameAs(const PinLevels& other) const
{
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

namespace {

QString text(const char* source)
{
    return QCoreApplication::translate("PinLevels", source);
}

} // namespace

QString PinLevels::explanation() const
{
    if (!everRead) {
        return readable ? text(QT_TRANSLATE_NOOP("PinLevels", "Nothing has been read from the "
                                                              "port yet."))
                        : text(QT_TRANSLATE_NOOP("PinLevels", "The port could not be read: "
                                                              "nothing has been read from it "
                                                              "yet."));
    }
    if (!readable)
        return text(QT_TRANSLATE_NOOP("PinLevels", "The port could not be read: the levels are "
                                                   "the last known ones."));
    QStringList names;
    bool data = false;
    bool control = false;
    int dataCount = 0;
    for (int i = 0; i < OutputCount; ++i) {
        if (!mismatched[std::size_t(i)])
            continue;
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
        names.erase(names.begin(), names.begin() + DataCount);
        names.prepend(QStringLiteral("D0–D7"));
    }
    // A data register that reads back other than written is most often a port left in input
    // (reverse, ECP) mode; control lines that change under the tester, another program.
    const QString cause =
        !control ? text(QT_TRANSLATE_NOOP("PinLevels", "port in input mode?"))
        : !data  ? text(QT_TRANSLATE_NOOP("PinLevels", "another program is using the port?"))
                 : text(QT_TRANSLATE_NOOP("PinLevels", "no port, or one used by another "
                                                        "program?"));
    const QString sentence =
        names.size() == 1 && !allData
            ? text(QT_TRANSLATE_NOOP("PinLevels", "%1 does not follow its register: %2"))
            : text(QT_TRANSLATE_NOOP("PinLevels", "%1 do not follow their register: %2"));
    return sentence.arg(names.join(QStringLiteral(", ")), cause);
}

PinLevels levelsFromRegisters(const PortRegisters& read, std::optional<quint8> writtenData,
                              std::optional<quint8> writtenControl)
{
    PinLevels levels;
    for (std::size_t i = 0; i < DataLines.size(); ++i) {
        const quint8 weight = DataLines[i].weight;
        levels.outputs[i] = read.data & weight;
        levels.mismatched[i] = writtenData && ((*writtenData ^ read.data) & weight);
    }
    for (std::size_t i = 0; i < ControlLines.size(); ++i) {
        const ControlLine& line = ControlLines[i];
        const auto bit = quint8(1u << line.bit);
        levels.outputs[DataLines.size() + i] = bool(read.control & bit) != line.inverted;
        levels.mismatched[DataLines.size() + i] =
            writtenControl && ((*writtenControl ^ read.control) & bit & ControlPinBits);
    }
    for (std::size_t i = 0; i < StatusInputs.size(); ++i)
        levels.inputs[i] = bool(read.status & StatusInputs[i].mask) != StatusInputs[i].inverted;
    return levels;
}
