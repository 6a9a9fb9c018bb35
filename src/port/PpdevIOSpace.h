#pragma once

#include "port/IOSpace.h"

#include <QString>

#include <functional>
#include <memory>

/**
 * The calls the ppdev space makes on a parallel-port device: open, close and the ppdev
 * ioctls. The real device is PpdevFile; tests put a fake device here.
 */
class PpdevDevice {
public:
    virtual ~PpdevDevice() = default;

    /// Opens the device without claiming the port. 0, or an errno value.
    virtual int open() = 0;
    /// Closes the device; the kernel releases a claim that is still held.
    virtual void close() = 0;
    /// One ppdev ioctl (PPCLAIM, PPWDATA, …) on the open device. 0, or an errno value;
    /// EINTR from PPCLAIM means that the port stayed busy for the whole claim bound.
    virtual int ioctl(unsigned long request, void* argument) = 0;
};

/**
 * The I/O space of one parallel port reached through ppdev, the way the tester's window sees
 * a classic port at 0x378: each byte of an access goes to the claimed port's register at the
 * same offset from 0x378, as the ISA bus splits a 16-bit access (the byte at the address,
 * then the byte at the address + 1).
 *
 * - 0x378 data: PPWDATA / PPRDATA.
 * - 0x379 status: writes do nothing (a read-only register); reads PPRSTATUS.
 * - 0x37A control: bits 0-3 are written with PPWCONTROL, bit 5 (data direction) with
 *   PPDATADIR; reads give bits 6-7 set, bits 4-5 as last written and bits 0-3 from PPRCONTROL,
 *   as the hardware reads back. The driver answers PPRCONTROL from its own copy of what was
 *   written, never from the register: readsHardware() is false for 0x37A.
 * - 0x37B: writes are dropped (on an EPP port they would start an address cycle), reads 0xFF.
 * - Any access that reaches another address throws PortRefused and touches nothing.
 *
 * The device is claimed at the first access and kept until release() or destruction. A port
 * that cannot be opened, claimed or accessed throws PortRefused; failure() says why, and the
 * next access tries again. A port that another program holds is the exception: once a claim
 * has found it busy, accesses are refused at once, without asking the driver, for
 * BusyBackoffMs; the first access after that claims again, and works once the holder has let
 * go.
 */
class PpdevIOSpace final : public IOSpace {
public:
    /// What the last refused access failed at.
    enum class Stage {
        None,    ///< nothing has failed
        NoPort,  ///< there is no device to use
        Open,    ///< opening the device
        Claim,   ///< claiming the port (EINTR: busy)
        Access,  ///< a register ioctl
        Address, ///< an address outside the port's four registers
    };
    struct Failure {
        Stage stage = Stage::None;
        int error = 0; ///< the errno value, or 0
        /// The port is still busy: an earlier refusal already said so, and no access has
        /// worked since.
        bool repeated = false;
    };

    /// How long a busy port is left alone before it is claimed again, in milliseconds.
    static constexpr int BusyBackoffMs = 3000;

    /// A space over @p device; without a device every access is refused with Stage::NoPort.
    /// @p clock gives milliseconds on a monotonic clock (the steady clock when empty).
    explicit PpdevIOSpace(std::unique_ptr<PpdevDevice> device, std::function<qint64()> clock = {});
    ~PpdevIOSpace() override;

    /// Opens the device now without claiming it, so that a process can open it before it drops
    /// its privileges. False when that failed; failure() says why, and accesses try again.
    bool open();

    void outw(quint16 address, quint16 word) override;
    quint16 inw(quint16 address) override;
    /// PPRELEASE when the port is claimed; the next access claims it again.
    void release() override;
    /// True for the data and status registers, which the driver reads from the port; false for
    /// the control register and every other address.
    bool readsHardware(quint16 address) const override;

    Failure failure() const { return m_failure; }
    bool isClaimed() const { return m_claimed; }

private:
    void acquire();
    [[noreturn]] void refuse(Stage stage, int error);
    void call(unsigned long request, void* argument);
    void writeRegister(unsigned address, quint8 value);
    quint8 readRegister(unsigned address);

    std::unique_ptr<PpdevDevice> m_device;
    std::function<qint64()> m_clock;
    bool m_busy = false;       ///< the last claim found the port held by another program
    qint64 m_claimAgainAt = 0; ///< while busy, when to ask the driver again
    bool m_open = false;
    bool m_claimed = false;
    quint8 m_controlHigh = 0; ///< control bits 4-5 as last written
    Failure m_failure;
};
