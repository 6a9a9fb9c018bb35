#pragma once

#include "port/IOSpace.h"
#include "port/LoopbackPlug.h"
#include "port/ParallelPort.h"
#include "port/PortOperation.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

/// How one input of a fitted plug misbehaves.
struct PlugFault {
    Q_DECLARE_TR_FUNCTIONS(PlugFault)

public:
    enum Kind {
        High,     ///< stuck high, whatever drives it
        Low,      ///< stuck low
        Open,     ///< its wire broken: reads high, as an unconnected TTL input does
        Inverted, ///< follows its output inverted
    };
    int input; ///< 10, 11, 12, 13 or 15
    Kind kind;

    /// "13=low" (high, low, open or inverted): nothing, and the reason in @p error, when
    /// @p text is none of these.
    static std::optional<PlugFault> parse(const QString& text, QString* error = nullptr);
    /// Why @p text is no fault; empty when it is one. For a command line's check.
    static QString refusal(const QString& text);
};

/**
 * An in-memory PC parallel port (SPP) at 0x378 that behaves like the real registers.
 *
 * - 0x378 data: latches the byte written and reads it back; reads 0xFF while control bit 5
 *   (input direction) is set, since nothing drives the lines then.
 * - 0x379 status: ignores writes and reads the five inputs (StatusIdle until one is switched);
 *   with a plug fitted, the inputs it wires follow their outputs as the hardware's would.
 * - 0x37A control: keeps bits 0-5 as written and reads bits 6-7 as 1.
 * - 0x37B and every other address: ignore writes and read 0xFF.
 *
 * A 16-bit access is the byte access at the address followed by the one at the address + 1,
 * as the PC bus splits it for an 8-bit device. Every operation can be recorded in order and is
 * handed to the observers; the model can be told to refuse access, and then throws PortRefused
 * and records nothing.
 */
class ParallelPortModel final : public IOSpace, public ObservedPort {
public:
    /// What the status register reads: no printer attached, nothing busy, no error.
    static constexpr quint8 StatusIdle = 0x7F;

    using InputObserver = std::function<void()>;

    void outw(quint16 address, quint16 word) override;
    quint16 inw(quint16 address) override;

    quint8 readByte(quint16 address) const;

    quint8 dataRegister() const { return m_data; }
    quint8 controlRegister() const { return m_control; }
    quint8 statusRegister() const { return m_status; }

    /// The level of connector pin @p pin (1-25): true for high. Ground reads low; the status
    /// inputs read as they are switched, all high at first (nothing attached).
    bool pinLevel(int pin) const;

    /**
     * Puts status input @p pin (10, 11, 12, 13 or 15) at level @p high, as a switch wired to
     * that pin would; the status register follows (Busy inverted). Returns false, and changes
     * nothing, for any other pin and for an input the plug holds (inputHeld()). The input observers
     * are told of every change.
     */
    bool setInputLevel(int pin, bool high);

    /**
     * Fits @p plug to the connector: each input it wires takes its output's level after every
     * write (Busy inverted in the register, as the pin's level is), unless @p faults says that
     * input is stuck, open or inverted. A fault may also name an input the plug leaves unwired
     * (stuck or open; inverted has no output to follow there). No plug: the inputs are
     * switches again, at the levels they were switched to.
     */
    void fitPlug(std::optional<LoopbackPlug> plug, std::vector<PlugFault> faults = {});
    const std::optional<LoopbackPlug>& plug() const { return m_plug; }
    const std::vector<PlugFault>& plugFaults() const { return m_faults; }
    /// Whether the plug (or a fault) holds input @p pin, so that no switch moves it.
    bool inputHeld(int pin) const;

    /// Refusing access makes every operation throw PortRefused, as a process without the
    /// port permission sees it.
    void setRefused(bool refused) { m_refused = refused; }

    /// Recording is on by default; a long-running program switches it off and observes instead.
    void setRecording(bool recording) { m_recording = recording; }
    const std::vector<PortOperation>& operations() const { return m_operations; }
    void clearOperations() { m_operations.clear(); }

    void addObserver(Observer observer) override { m_observers.push_back(std::move(observer)); }
    /// @p observer is called after every change of a status input.
    void addInputObserver(InputObserver observer)
    {
        m_inputObservers.push_back(std::move(observer));
    }

private:
    // The write and the recording are inlined into outw()/inw(): the port path stays a handful
    // of instructions. Only the observers cost a call.
    void latch(quint16 address, quint8 value);
    void performed(PortOperation op);
    void notify(PortOperation op);
    void wire();
    quint8 heldStatus() const;

    quint8 m_data = 0;
    quint8 m_control = 0;
    quint8 m_status = StatusIdle;
    quint8 m_switched = StatusIdle; ///< the status register as the switches alone set it
    std::optional<LoopbackPlug> m_plug;
    std::vector<PlugFault> m_faults;
    bool m_wired = false; ///< a plug or a fault holds some input
    bool m_refused = false;
    bool m_recording = true;
    std::vector<PortOperation> m_operations;
    std::vector<Observer> m_observers;
    std::vector<InputObserver> m_inputObservers;
};
