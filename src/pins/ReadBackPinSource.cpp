#include "pins/ReadBackPinSource.h"

#include "port/ParallelPort.h"

#include <QTimer>

#include <exception>

using namespace ParallelPort;

ReadBackPinSource::ReadBackPinSource(IOSpace& port, Clock clock, QObject* parent)
    : PinSource(std::move(clock), parent)
    , m_port(port)
    , m_poll(new QTimer(this))
{
    m_poll->setInterval(PollIntervalMs);
    connect(m_poll, &QTimer::timeout, this, &ReadBackPinSource::readBack);
    // Not read yet: on ppdev the first access claims the port, which resets its control lines
    // until the tester's start-up idles them; that first access is the tester's. Until a read
    // works, the view says that nothing was read rather than show levels as read.
    PinLevels nothingRead = levels();
    nothingRead.everRead = false;
    nothingRead.asWritten = outputsAsWritten(registersRead());
    publish(nothingRead);
}

void ReadBackPinSource::outw(quint16 address, quint16 word)
{
    m_released = false;
    m_port.outw(address, word);
    for (const auto& observer : m_observers)
        observer({PortOperation::Out, address, word});
    // The port takes the low byte at the address and the high byte at the next one.
    remember(address, quint8(word));
    remember(quint16(address + 1), quint8(word >> 8));
    readBack();
}

quint16 ReadBackPinSource::inw(quint16 address)
{
    m_released = false;
    const quint16 word = m_port.inw(address);
    for (const auto& observer : m_observers)
        observer({PortOperation::In, address, word});
    return word;
}

void ReadBackPinSource::release()
{
    m_port.release();
    m_released = true;
}

bool ReadBackPinSource::readsHardware(quint16 address) const
{
    return m_port.readsHardware(address);
}

RegistersRead ReadBackPinSource::registersRead() const
{
    return {m_port.readsHardware(DataPort), m_port.readsHardware(ControlPort)};
}

void ReadBackPinSource::remember(quint16 address, quint8 value)
{
    if (address == DataPort)
        m_writtenData = value;
    else if (address == ControlPort)
        m_writtenControl = value;
}

void ReadBackPinSource::setWatched(bool watched)
{
    if (watched == m_poll->isActive())
        return;
    if (!watched) {
        m_poll->stop();
        return;
    }
    readBack();
    m_poll->start();
}

bool ReadBackPinSource::isPolling() const
{
    return m_poll->isActive();
}

void ReadBackPinSource::readBack()
{
    if (m_released)
        return;
    Registers registers;
    try {
        const quint16 dataStatus = m_port.inw(DataPort);
        const quint16 statusControl = m_port.inw(StatusPort);
        registers = {quint8(dataStatus), quint8(statusControl), quint8(statusControl >> 8)};
    } catch (const std::exception&) {
        // The tester's own accesses report a refused port; the view only says it cannot read.
        PinLevels unreadable = levels();
        unreadable.readable = false;
        publish(unreadable);
        return;
    }
    publish(levelsFromRegisters(registers, m_writtenData, m_writtenControl, registersRead()));
}
