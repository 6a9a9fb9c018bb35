#pragma once

#include "port/ParallelPort.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

/**
 * What the connector's pins do at one moment: the twelve outputs and the five status inputs
 * at their connector levels (true is high), which outputs do not read back as written, and
 * which are shown as written because the port cannot read them back at all.
 *
 * Outputs are in ParallelPort::OutputPins order (data pins 2-9, then control pins 1, 14, 16,
 * 17); inputs in StatusInputs order (pins 10, 11, 12, 13, 15).
 */
struct PinLevels {
    static constexpr int OutputCount = int(ParallelPort::OutputPins.size());
    static constexpr int InputCount = int(ParallelPort::StatusInputs.size());
    using Outputs = std::array<bool, OutputCount>;
    using Inputs = std::array<bool, InputCount>;

    /// Microseconds on a monotonic clock, when the registers were read.
    qint64 timeUs = 0;
    Outputs outputs{};
    Inputs inputs{};
    /// The outputs whose register reads back other than was written.
    Outputs mismatched{};
    /// The outputs whose register the port cannot read back (the control lines through
    /// ppdev): their level is the one written, never compared, never mismatched.
    Outputs asWritten{};
    /// The registers as they were read.
    ParallelPort::Registers registers{};
    /// False when the port could not be read: the levels are the last ones known.
    bool readable = true;
    /// Whether the levels come from a reading: levels made from registers do. A source that
    /// has read nothing yet (a real port before its first access) publishes false, and the
    /// levels are then no reading at all.
    bool everRead = true;

    /// Whether the pins are the same, whatever the time stamps.
    bool sameAs(const PinLevels& other) const;

    /// The output index (0-11) of connector pin @p pin, or -1.
    static int outputIndex(int pin);
    /// The input index (0-4) of connector pin @p pin, or -1.
    static int inputIndex(int pin);
    /// The connector's signal name of pin @p pin (1-25): "D0", "nStrobe"…; empty for no pin.
    static QString signal(int pin);
    /// A name that says pin and signal: "pin02_D0", "pin17_nSelectIn".
    static QString wireName(int pin);
    /// The level of connector pin @p pin; false for ground and unknown pins.
    bool level(int pin) const;
    /// Whether output pin @p pin does not read back as written.
    bool isMismatched(int pin) const;
    /// Whether output pin @p pin shows the level written, the port being unable to read it.
    bool isAsWritten(int pin) const;

    /// One line that says which outputs do not follow their register and the likely cause;
    /// empty when all do.
    QString explanation() const;

    /// What the view says of the outputs shown as written, and what proves them; empty when
    /// every output is read back.
    QString readBackNote() const;
    /// "Status 0x379 = 0x7f · pins 11 10 12 13 15 = 0 1 1 1 1": the status register as read
    /// and its five input bits, from bit 7 down, by pin.
    QString statusText() const;
    /// "Data 0x378 = 0x55 · pins 9 8 7 6 5 4 3 2 = 0 1 0 1 0 1 0 1": the data register as read
    /// and its bits, from bit 7 down, by pin.
    QString dataText() const;
};

/// Which registers a port reads from the hardware (IOSpace::readsHardware); the others read
/// back as written.
struct RegistersRead {
    bool data = true;
    bool control = true;
};

/**
 * The levels that registers read back as @p read give, compared with the last bytes written
 * to data and control (none: nothing to compare yet). Only what a port reads back faithfully
 * is compared: the whole data byte and control bits 0-3 (bits 4-7 read as the chip or the
 * driver has them, whatever was written). The outputs of a register that @p readable says the
 * port does not read from the hardware are marked as written and never compared.
 */
PinLevels levelsFromRegisters(const ParallelPort::Registers& read,
                              std::optional<quint8> writtenData,
                              std::optional<quint8> writtenControl, RegistersRead readable = {});

/// Which of @p registers' outputs (data, control) are shown as written.
PinLevels::Outputs outputsAsWritten(RegistersRead registers);
