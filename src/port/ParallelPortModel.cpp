/*
 * Keeps a parallel port's register bytes in memory and derives the status byte from them. outw()
 * latches a word as two bytes, then performed() records the operation and tells the observers;
 * inw() joins two readByte() results and reports the same way. The status byte is computed by
 * heldStatus() from the switch positions, the plug and the faults, so setInputLevel(), fitPlug()
 * and, while something is fitted, each data or control write recompute it after changing their
 * part.
 */
#include "port/ParallelPortModel.h"

#include "port/ParallelPort.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

using namespace ParallelPort;

namespace {
constexpr quint8 ControlWritableBits = 0x3F;
} // namespace

quint8 ParallelPortModel::readByte(quint16 address) const
{
    switch (address) {
    case DataPort:
        // The latched byte survives while the direction bit is set, so clearing that bit makes it
        // readable again.
        return (m_control & ControlDirectionBit) ? 0xFF : m_data;
    case StatusPort:
        return m_status;
    case ControlPort:
        // The two unkept bits read as 1: writing 0x05 stores 0x05 and reads back 0xC5.
        return m_control | quint8(~ControlWritableBits);
    default:
        return 0xFF;
    }
}

inline void ParallelPortModel::latch(quint16 address, quint8 value)
{
    switch (address) {
    case DataPort:
        m_data = value;
        break;
    case ControlPort:
        m_control = value & ControlWritableBits;
        break;
    default:
        // Returning here skips the rewiring, since no output has changed.
        return;
    }
    if (m_wired)
        wire();
}

inline void ParallelPortModel::performed(PortOperation op)
{
    if (m_recording)
        m_operations.push_back(op);
    if (!m_observers.empty())
        notify(op);
}

void ParallelPortModel::outw(quint16 address, quint16 word)
{
    // Checked before any latch, so a refused write leaves the registers, the record and the
    // observers untouched.
    if (m_refused)
        throw PortRefused();
    latch(address, quint8(word));
    latch(quint16(address + 1), quint8(word >> 8));
    // Reported once per word and after both latches, so an observer already reads the new levels.
    performed({.kind = PortOperation::Out, .address = address, .word = word});
}

quint16 ParallelPortModel::inw(quint16 address)
{
    if (m_refused)
        throw PortRefused();
    const auto word = quint16(readByte(address) | (readByte(quint16(address + 1)) << 8));
    performed({.kind = PortOperation::In, .address = address, .word = word});
    return word;
}

void ParallelPortModel::notify(PortOperation op)
{
    // An observer must not add another from inside its call: growing the vector would invalidate
    // this loop.
    for (const auto& observer : m_observers)
        observer(op);
}

bool ParallelPortModel::pinLevel(int pin) const
{
    // Goes through readByte() so that the data pins read high while the direction bit is set,
    // whatever is latched.
    return ParallelPort::pinLevel({readByte(DataPort), m_status, readByte(ControlPort)}, pin);
}

bool ParallelPortModel::setInputLevel(int pin, bool high)
{
    if (inputHeld(pin))
        return false;
    for (const auto& input : StatusInputs) {
        if (input.pin != pin)
            continue;
        // m_switched holds register bits, not pin levels: for an inverted input, high clears the
        // bit and low sets it.
        m_switched =
            high != input.inverted ? m_switched | input.mask : m_switched & quint8(~input.mask);
        const quint8 status = heldStatus();
        // Setting the level an input already has still succeeds, but calls no observer.
        if (status != m_status) {
            m_status = status;
            for (const auto& observer : m_inputObservers)
                observer();
        }
        return true;
    }
    return false;
}

void ParallelPortModel::fitPlug(std::optional<LoopbackPlug> plug, std::vector<PlugFault> faults)
{
    m_plug = std::move(plug);
    m_faults = std::move(faults);
    m_wired = m_plug.has_value() || !m_faults.empty();
    m_status = heldStatus();
}

bool ParallelPortModel::inputHeld(int pin) const
{
    if (m_plug && m_plug->outputFor(pin))
        return true;
    // An inverted fault alone drives nothing, so without a plug wire the switch still moves that
    // input.
    return std::ranges::any_of(m_faults, [pin](const PlugFault& fault) {
        return fault.input == pin && fault.kind != PlugFault::Inverted;
    });
}

void ParallelPortModel::wire()
{
    // The plug's inputs change with the outputs, not by a switch: the input observers are not
    // told, and whoever follows the writes reads the new levels after each one.
    m_status = heldStatus();
}

quint8 ParallelPortModel::heldStatus() const
{
    quint8 status = m_switched;
    for (const auto& input : StatusInputs) {
        // Empty means that nothing drives the input, and its switched bit stays.
        std::optional<bool> high;
        if (const int output = m_plug ? m_plug->outputFor(input.pin) : 0)
            high = pinLevel(output);
        // Faults apply in list order, each to the result so far: low then inverted ends high,
        // inverted then low ends low.
        for (const PlugFault& fault : m_faults) {
            if (fault.input != input.pin)
                continue;
            switch (fault.kind) {
            case PlugFault::High:
            case PlugFault::Open:
                high = true;
                break;
            case PlugFault::Low:
                high = false;
                break;
            case PlugFault::Inverted:
                if (high)
                    high = !*high;
                break;
            }
        }
        if (high)
            status = *high != input.inverted ? status | input.mask : status & quint8(~input.mask);
    }
    return status;
}

std::optional<PlugFault> PlugFault::parse(const QString& text, QString* error)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('='));
    bool isNumber = false;
    // Pin 0 stands for text without exactly one equals sign, such as "13" or "13=low=x".
    const int pin = parts.size() == 2 ? parts[0].trimmed().toInt(&isNumber) : 0;
    const QString kind = parts.size() == 2 ? parts[1].trimmed().toLower() : QString();
    const bool isInput = std::ranges::any_of(
        StatusInputs, [pin](const StatusInput& input) { return input.pin == pin; });
    const std::array<std::pair<const char*, Kind>, 4> kinds{{
        {"high", High},
        {"low", Low},
        {"open", Open},
        {"inverted", Inverted},
    }};
    for (const auto& [name, value] : kinds) {
        // Spaces and case are already gone, so " 13 = LOW " gives pin 13 and Low.
        if (isNumber && isInput && kind == QLatin1String(name))
            return PlugFault{pin, value};
    }
    if (error) {
        *error = tr("bad plug fault \"%1\": give an input pin (10, 11, 12, 13 or "
                    "15), =, and high, low, open or inverted, such as 13=low")
                     .arg(text);
    }
    return std::nullopt;
}

QString PlugFault::refusal(const QString& text)
{
    QString error;
    // Relies on parse() writing the error only when it fails.
    parse(text, &error);
    return error;
}
