/*
 * Turns the bytes read from the port's registers into pin levels, and those levels into the names
 * and sentences a view shows. levelsFromRegisters fills a PinLevels from the registers and
 * compares the outputs with the bytes last written; explanation, readBackNote, statusText and
 * dataText then only read that value. The arrays outputs, mismatched and asWritten share one
 * index, with the data pins at 0-7 and the control pins at 8-11, and the loops over them depend on
 * that order.
 */
#include "pins/PinLevels.h"

#include "port/ParallelPort.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <span>

using namespace ParallelPort;

namespace {
constexpr int DataCount = int(DataLines.size());
constexpr quint8 ControlPinBits = 0x0F;
} // namespace

// The registers are compared whole, so a change in a bit that belongs to no pin also makes two
// values differ. Of the fields, timeUs alone is left out.
bool PinLevels::sameAs(const PinLevels& other) const
{
    return outputs == other.outputs && inputs == other.inputs && mismatched == other.mismatched &&
           asWritten == other.asWritten && registers == other.registers &&
           readable == other.readable && everRead == other.everRead;
}

// The position in OutputPins is the index: pin 2 gives 0, and pin 1 gives 8, the first place after
// the eight data pins. Callers test for -1 before they index an array with it.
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

// The context has to match the one in the QT_TRANSLATE_NOOP marks; with another, the lookup finds
// nothing and the English source text comes back.
QString text(const char* source)
{
    return QCoreApplication::translate("PinLevels", source);
}

} // namespace

QString PinLevels::explanation() const
{
    // Tested before readable: a port refused before its first good read has both flags false, and
    // its levels are then not even the last known ones.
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
        // The data names were added first, so the first eight entries are D0 to D7 and one range
        // can replace them; the names of control lines stay behind it.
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
    // The range is a single entry but stands for eight lines, so allData keeps the plural. For
    // example, 0x55 written and 0xFF read differ by 0xAA, which names D1, D3, D5 and D7 and
    // suggests input mode.
    const QString sentence =
        names.size() == 1 && !allData
            ? text(QT_TRANSLATE_NOOP("PinLevels", "%1 does not follow its register: %2"))
            : text(QT_TRANSLATE_NOOP("PinLevels", "%1 do not follow their register: %2"));
    return sentence.arg(names.join(QStringLiteral(", ")), cause);
}

PinLevels levelsFromRegisters(const Registers& read, std::optional<quint8> writtenData,
                              std::optional<quint8> writtenControl, RegistersRead readable)
{
    PinLevels levels;
    // readable and everRead keep their default of true, as the bytes come from a reading; timeUs
    // stays 0 here.
    levels.registers = read;
    levels.asWritten = outputsAsWritten(readable);
    // A register the port cannot read gives back what was written: there is nothing to compare.
    if (!readable.data)
        writtenData.reset();
    if (!readable.control)
        writtenControl.reset();
    for (int i = 0; i < PinLevels::OutputCount; ++i)
        levels.outputs[std::size_t(i)] = pinLevel(read, OutputPins[std::size_t(i)]);
    for (int i = 0; i < PinLevels::InputCount; ++i)
        levels.inputs[std::size_t(i)] = pinLevel(read, StatusInputs[std::size_t(i)].pin);
    // XOR leaves a 1 where the two bytes differ. With no written byte the && gives false, so
    // nothing is mismatched before the first write.
    for (std::size_t i = 0; i < DataLines.size(); ++i)
        levels.mismatched[i] = writtenData && ((*writtenData ^ read.data) & DataLines[i].weight);
    for (std::size_t i = 0; i < ControlLines.size(); ++i) {
        // Bits 4-7 do not count: 0x0C written and 0xCC read differ by 0xC0, which ControlPinBits
        // masks out, so no control pin is mismatched.
        const auto bit = quint8(1u << ControlLines[i].bit);
        levels.mismatched[DataLines.size() + i] =
            writtenControl && ((*writtenControl ^ read.control) & bit & ControlPinBits);
    }
    return levels;
}

bool PinLevels::isAsWritten(int pin) const
{
    const int output = outputIndex(pin);
    return output >= 0 && asWritten[std::size_t(output)];
}

QString PinLevels::readBackNote() const
{
    QStringList pins;
    bool data = false;
    for (int i = 0; i < OutputCount; ++i) {
        if (!asWritten[std::size_t(i)])
            continue;
        pins << QString::number(OutputPins[std::size_t(i)]);
        data = data || i < DataCount;
    }
    if (pins.isEmpty())
        return {};
    const QString list = pins.join(QStringLiteral(", "));
    // The sentence about ppdev is for control pins alone; one data pin in the list is enough to
    // choose the general one below.
    if (!data) {
        return QCoreApplication::translate(
                   "PinLevels", "Pins %1 show what was written (dashed ring): through ppdev the "
                                "control register reads back the driver's copy, not the port. "
                                "Only a loopback plug (the self-test) proves that they move.")
            .arg(list);
    }
    return QCoreApplication::translate("PinLevels",
                                       "Pins %1 show what was written (dashed ring): the port "
                                       "cannot read them back. Only a loopback plug (the "
                                       "self-test) proves that they move.")
        .arg(list);
}

namespace {

struct PinBit {
    int pin;
    quint8 mask;
};

// "0x7F (pin 11=0 10=1 …)" in @p format: @p value and, from its highest bit down, the bit of
// each pin in @p bits; dashes when nothing was read.
QString bitsByPin(const QString& format, bool read, quint8 value, std::span<PinBit> bits)
{
    // This reorders the caller's array in place, highest mask first, so the pins come out in the
    // order of the byte's binary digits.
    std::ranges::sort(bits, std::greater<>(), &PinBit::mask);
    QStringList shown;
    for (const PinBit& bit : bits) {
        shown << QStringLiteral("%1=%2").arg(bit.pin).arg(
            read ? QString::number((value & bit.mask) ? 1 : 0) : QStringLiteral("-"));
    }
    const QString hex =
        read ? QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, u'0')
             : QStringLiteral("--");
    return format.arg(hex, shown.join(QLatin1Char(' ')));
}

} // namespace

QString PinLevels::statusText() const
{
    std::array<PinBit, StatusInputs.size()> bits{};
    std::ranges::transform(StatusInputs, bits.begin(), [](const StatusInput& input) {
        return PinBit{input.pin, input.mask};
    });
    // everRead, not readable, decides on the dashes: after a failed read the last known register
    // value is still shown.
    return bitsByPin(QCoreApplication::translate("PinLevels", "Status 0x379 = %1 (pin %2)"),
                     everRead, registers.status, bits);
}

QString PinLevels::dataText() const
{
    std::array<PinBit, DataLines.size()> bits{};
    // The weight of each line serves as its mask, so 0x55 is shown as 9=0 8=1 7=0 6=1 5=0 4=1 3=0
    // 2=1.
    std::ranges::transform(DataLines, bits.begin(), [](const DataLine& line) {
        return PinBit{line.pin, line.weight};
    });
    return bitsByPin(QCoreApplication::translate("PinLevels", "Data 0x378 = %1 (pin %2)"), everRead,
                     registers.data, bits);
}

// The flags are inverted, since true in RegistersRead means read from the hardware: with data true
// and control false, entries 0-7 are false and 8-11 true.
PinLevels::Outputs outputsAsWritten(RegistersRead registers)
{
    PinLevels::Outputs asWritten{};
    for (std::size_t i = 0; i < PinLevels::Outputs().size(); ++i)
        asWritten[i] = i < DataLines.size() ? !registers.data : !registers.control;
    return asWritten;
}
