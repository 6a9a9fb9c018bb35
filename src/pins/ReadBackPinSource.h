#pragma once

#include "pins/PinSource.h"
#include "port/IOSpace.h"
#include "port/PortOperation.h"

#include <optional>
#include <vector>

class QTimer;

/**
 * The pins of a real port, read back through its I/O space.
 *
 * The tester writes through this source (it forwards every access to the port unchanged), so
 * it knows the last byte written to the data and the control register and reads the registers
 * back after each write; while watched it also polls them, about every PollIntervalMs, for
 * the inputs. Reading back never writes, and never touches 0x37B: the data and status bytes
 * come from one input at 0x378, status and control from one at 0x379. The outputs of a
 * register that the port cannot read from the hardware (IOSpace::readsHardware) are shown as
 * written, and never said not to follow.
 */
class ReadBackPinSource final : public PinSource, public IOSpace, public ObservedPort {
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 20;

    /// Reads @p port, which must outlive the source; nothing is read before the first write
    /// or the first poll.
    explicit ReadBackPinSource(IOSpace& port, Clock clock = {}, QObject* parent = nullptr);

    void outw(quint16 address, quint16 word) override;
    quint16 inw(quint16 address) override;
    /// Hands the port over; until the tester's next access takes it back, nothing is read, so
    /// that the poll never claims a port another program uses.
    void release() override;
    /// As the port answers it.
    bool readsHardware(quint16 address) const override;

    void setWatched(bool watched) override;
    /// Whether the poll runs: only while watched.
    bool isPolling() const;

    /// @p observer is called after every access of the tester that took place, never for
    /// the source's own reads.
    void addObserver(Observer observer) override { m_observers.push_back(std::move(observer)); }

    /// Reads the registers once and tells of any change, unless the port is handed over. A port
    /// that cannot be read leaves the levels as they were, marked unreadable; nothing is
    /// thrown.
    void readBack();

private:
    void remember(quint16 address, quint8 value);
    RegistersRead registersRead() const;

    IOSpace& m_port;
    QTimer* m_poll;
    std::vector<Observer> m_observers;
    bool m_released = false;
    std::optional<quint8> m_writtenData;
    std::optional<quint8> m_writtenControl;
};
