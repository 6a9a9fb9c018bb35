#include "port/PpdevIOSpace.h"

#include "port/ParallelPort.h"

#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>

namespace {

constexpr quint8 ControlLowBits = 0x0F;
constexpr quint8 ControlHighBits = 0x30;
constexpr quint8 ControlReadsSet = 0xC0;

// Whether an address is one of the port's four registers.
bool isPortRegister(unsigned address)
{
    return address >= ParallelPort::DataPort && address <= ParallelPort::NextPort;
}

} // namespace

PpdevIOSpace::PpdevIOSpace(std::unique_ptr<PpdevDevice> device, std::function<qint64()> clock)
    : m_device(std::move(device))
    , m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
    }
}

PpdevIOSpace::~PpdevIOSpace()
{
    release();
    if (m_device && m_open)
        m_device->close();
}

void PpdevIOSpace::refuse(Stage stage, int error)
{
    m_failure = {.stage = stage, .error = error};
    throw PortRefused();
}

bool PpdevIOSpace::open()
{
    if (m_open)
        return true;
    if (!m_device) {
        m_failure = {.stage = Stage::NoPort};
        return false;
    }
    if (const int error = m_device->open()) {
        m_failure = {.stage = Stage::Open, .error = error};
        return false;
    }
    m_open = true;
    // A new open starts with the driver's default control register.
    m_controlHigh = 0;
    return true;
}

void PpdevIOSpace::acquire()
{
    if (m_claimed)
        return;
    // Every claim of a busy port waits out its bound: asking at every access would hold the
    // window for most of each second while the effect runs.
    const qint64 now = m_clock();
    if (m_busy && now < m_claimAgainAt) {
        m_failure = {.stage = Stage::Claim, .error = EINTR, .repeated = true};
        throw PortRefused();
    }
    if (!open())
        throw PortRefused();
    if (const int error = m_device->ioctl(PPCLAIM, nullptr)) {
        // A claim that gave up may still be queued in the kernel, which would hand the port
        // to it later; closing the device withdraws it. The next access opens again.
        m_device->close();
        m_open = false;
        const bool wasBusy = m_busy;
        m_busy = error == EINTR;
        m_claimAgainAt = now + BusyBackoffMs;
        m_failure = {.stage = Stage::Claim, .error = error, .repeated = m_busy && wasBusy};
        throw PortRefused();
    }
    m_busy = false;
    m_claimed = true;
}

void PpdevIOSpace::release()
{
    if (!m_claimed)
        return;
    m_claimed = false;
    if (const int error = m_device->ioctl(PPRELEASE, nullptr)) {
        // The claim is in an unknown state: start again from a fresh open.
        m_device->close();
        m_open = false;
        m_failure = {.stage = Stage::Claim, .error = error};
    }
}

bool PpdevIOSpace::readsHardware(quint16 address) const
{
    // PPRDATA and PPRSTATUS read the port; PPRCONTROL returns the driver's soft copy of bits
    // 0-3 (parport_pc_read_control), so a control line that does not move reads as written.
    return address == ParallelPort::DataPort || address == ParallelPort::StatusPort;
}

void PpdevIOSpace::call(unsigned long request, void* argument)
{
    if (const int error = m_device->ioctl(request, argument))
        refuse(Stage::Access, error);
}

void PpdevIOSpace::writeRegister(unsigned address, quint8 value)
{
    switch (address) {
    case ParallelPort::DataPort:
        call(PPWDATA, &value);
        break;
    case ParallelPort::ControlPort: {
        // PPWCONTROL writes bits 0-3 only; setting bit 5 there would reverse the data lines,
        // but clearing it would not turn them back. PPDATADIR does both.
        quint8 low = value & ControlLowBits;
        call(PPWCONTROL, &low);
        int reverse = (value & ParallelPort::ControlDirectionBit) ? 1 : 0;
        call(PPDATADIR, &reverse);
        m_controlHigh = value & ControlHighBits;
        break;
    }
    default:
        // The status register is read-only; the fourth register does nothing on an SPP port.
        break;
    }
}

quint8 PpdevIOSpace::readRegister(unsigned address)
{
    quint8 value = 0xFF;
    switch (address) {
    case ParallelPort::DataPort:
        call(PPRDATA, &value);
        return value;
    case ParallelPort::StatusPort:
        call(PPRSTATUS, &value);
        return value;
    case ParallelPort::ControlPort:
        call(PPRCONTROL, &value);
        return ControlReadsSet | m_controlHigh | (value & ControlLowBits);
    default:
        return value;
    }
}

void PpdevIOSpace::outw(quint16 address, quint16 word)
{
    const unsigned low = address;
    const unsigned high = low + 1;
    if (!isPortRegister(low) || !isPortRegister(high))
        refuse(Stage::Address, 0);
    acquire();
    writeRegister(low, quint8(word));
    writeRegister(high, quint8(word >> 8));
}

quint16 PpdevIOSpace::inw(quint16 address)
{
    const unsigned low = address;
    const unsigned high = low + 1;
    if (!isPortRegister(low) || !isPortRegister(high))
        refuse(Stage::Address, 0);
    acquire();
    const quint8 first = readRegister(low);
    return quint16(first | (readRegister(high) << 8));
}
