#include "port/ParallelPortModel.h"

#include "port/ParallelPort.h"

#include <QStringBuilder>

using namespace ParallelPort;

namespace {
constexpr quint8 ControlWritableBits = 0x3F;
} // namespace

QString formatOperation(const PortOperation& op)
{
    // A trace writes one of these for every operation of the running effect, so the line is
    // put together in one go rather than through arg()'s parsing of a pattern.
    const auto hex = [](quint16 word) {
        std::array<char, 4> digits{};
        for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit, word >>= 4)
            *digit = "0123456789abcdef"[word & 0xF];
        return digits;
    };
    const std::array<char, 4> address = hex(op.address);
    const std::array<char, 4> word = hex(op.word);
    return QLatin1String(op.kind == PortOperation::Out ? "out 0x" : "in 0x") %
           QLatin1String(address.data(), address.size()) % QLatin1String(" 0x") %
           QLatin1String(word.data(), word.size());
}

quint8 ParallelPortModel::readByte(quint16 address) const
{
    switch (address) {
    case DataPort:
        return (m_control & ControlDirectionBit) ? 0xFF : m_data;
    case StatusPort:
        return m_status;
    case ControlPort:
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
        break;
    }
}

void ParallelPortModel::writeByte(quint16 address, quint8 value)
{
    latch(address, value);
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
    if (m_refused)
        throw PortRefused();
    latch(address, quint8(word));
    latch(quint16(address + 1), quint8(word >> 8));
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
    for (const auto& observer : m_observers)
        observer(op);
}

bool ParallelPortModel::pinLevel(int pin) const
{
    for (const auto& line : DataLines) {
        if (line.pin == pin)
            return readByte(DataPort) & line.weight;
    }
    for (const auto& line : ControlLines) {
        if (line.pin == pin)
            return bool(m_control & (1u << line.bit)) != line.inverted;
    }
    for (const auto& input : StatusInputs) {
        if (input.pin == pin)
            return bool(m_status & input.mask) != input.inverted;
    }
    return false;
}

bool ParallelPortModel::setInputLevel(int pin, bool high)
{
    for (const auto& input : StatusInputs) {
        if (input.pin != pin)
            continue;
        const quint8 status =
            high != input.inverted ? m_status | input.mask : m_status & quint8(~input.mask);
        if (status != m_status) {
            m_status = status;
            for (const auto& observer : m_inputObservers)
                observer();
        }
        return true;
    }
    return false;
}
