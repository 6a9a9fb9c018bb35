#pragma once

#include <QtGlobal>

#include <array>

/**
 * The register map of the standard PC parallel port at its fixed base 0x378, the control codes
 * the tester writes, and the lines and pins of its DB-25 connector.
 *
 * A pin is "on" when it is at high level. Control bits 0, 1 and 3 are inverted at the connector
 * (writing 1 puts the pin low), bit 2 is not.
 */
namespace ParallelPort {

constexpr quint16 DataPort = 0x378;    ///< data lines, pins 2-9
constexpr quint16 StatusPort = 0x379;  ///< status inputs (StatusInputs); never written
constexpr quint16 ControlPort = 0x37A; ///< control lines, pins 1, 14, 16, 17
constexpr quint16 NextPort = 0x37B;    ///< receives the high byte of control writes
/// The registers the tester reaches, DataPort to NextPort.
constexpr int RegisterCount = NextPort - DataPort + 1;

/// Control bit 5: set, the data lines are inputs (bidirectional ports) and stop driving their pins.
constexpr quint8 ControlDirectionBit = 0x20;

// Each control code is a complete state of the four control pins.
constexpr quint8 ControlAllOff = 11;    ///< all four pins low (the idle state)
constexpr quint8 ControlAllOn = 4;      ///< all four pins high
constexpr quint8 ControlStrobeOn = 10;  ///< pin 1 high only
constexpr quint8 ControlAutoFeedOn = 9; ///< pin 14 high only
constexpr quint8 ControlInitOn = 15;    ///< pin 16 high only
constexpr quint8 ControlSelectInOn = 3; ///< pin 17 high only

/// One data line: bit n of DataPort drives pin n + 2.
struct DataLine {
    int bit;
    quint8 weight;
    int pin;
};

constexpr std::array<DataLine, 8> DataLines{{
    {0, 0x01, 2},
    {1, 0x02, 3},
    {2, 0x04, 4},
    {3, 0x08, 5},
    {4, 0x10, 6},
    {5, 0x20, 7},
    {6, 0x40, 8},
    {7, 0x80, 9},
}};

/// One control line: bit n of ControlPort drives a pin, inverted for bits 0, 1 and 3.
struct ControlLine {
    int bit;
    bool inverted;
    int pin;
    quint8 onCode; ///< the control code that raises this pin alone
};

constexpr std::array<ControlLine, 4> ControlLines{{
    {0, true, 1, ControlStrobeOn},
    {1, true, 14, ControlAutoFeedOn},
    {2, false, 16, ControlInitOn},
    {3, true, 17, ControlSelectInOn},
}};

/// One status input of the connector: its pin and its bit of StatusPort.
struct StatusInput {
    int pin;
    quint8 mask;
    bool inverted; ///< Busy (pin 11) reads 0 in the register while the pin is high
    const char* signal;
};

/// The five status inputs, in pin order.
constexpr std::array<StatusInput, 5> StatusInputs{{
    {10, 0x40, false, "nAck"},
    {11, 0x80, true, "Busy"},
    {12, 0x20, false, "PaperOut"},
    {13, 0x10, false, "Select"},
    {15, 0x08, false, "nError"},
}};

/// What a connector pin carries.
enum class PinKind { Data, Control, Status, Ground };

struct ConnectorPin {
    int pin;
    PinKind kind;
    const char* signal;
};

/// The 25 pins of the port's female DB-25 connector, in pin order.
constexpr std::array<ConnectorPin, 25> ConnectorPins{{
    {1, PinKind::Control, "nStrobe"},
    {2, PinKind::Data, "D0"},
    {3, PinKind::Data, "D1"},
    {4, PinKind::Data, "D2"},
    {5, PinKind::Data, "D3"},
    {6, PinKind::Data, "D4"},
    {7, PinKind::Data, "D5"},
    {8, PinKind::Data, "D6"},
    {9, PinKind::Data, "D7"},
    {10, PinKind::Status, "nAck"},
    {11, PinKind::Status, "Busy"},
    {12, PinKind::Status, "PaperOut"},
    {13, PinKind::Status, "Select"},
    {14, PinKind::Control, "nAutoFd"},
    {15, PinKind::Status, "nError"},
    {16, PinKind::Control, "nInit"},
    {17, PinKind::Control, "nSelectIn"},
    {18, PinKind::Ground, "GND"},
    {19, PinKind::Ground, "GND"},
    {20, PinKind::Ground, "GND"},
    {21, PinKind::Ground, "GND"},
    {22, PinKind::Ground, "GND"},
    {23, PinKind::Ground, "GND"},
    {24, PinKind::Ground, "GND"},
    {25, PinKind::Ground, "GND"},
}};

/// The twelve output pins in the order the tester's panels show them: data, then control.
constexpr std::array<int, 12> OutputPins{2, 3, 4, 5, 6, 7, 8, 9, 1, 14, 16, 17};

/// The three registers as read: data (0x378), status (0x379), control (0x37A).
struct Registers {
    quint8 data = 0;
    quint8 status = 0;
    quint8 control = 0;

    friend bool operator==(const Registers&, const Registers&) = default;
};

/**
 * The level of connector pin @p pin (1-25) that registers reading @p read give: true for high.
 * Ground and unknown pins are low. The one rule from register bits to pins, used by the
 * in-memory port and by the pin levels of a port read back alike, so it lives with the map.
 */
constexpr bool pinLevel(const Registers& read, int pin)
{
    for (const DataLine& line : DataLines) {
        if (line.pin == pin)
            return read.data & line.weight;
    }
    for (const ControlLine& line : ControlLines) {
        if (line.pin == pin)
            return bool(read.control & (1u << line.bit)) != line.inverted;
    }
    for (const StatusInput& input : StatusInputs) {
        if (input.pin == pin)
            return bool(read.status & input.mask) != input.inverted;
    }
    return false;
}

} // namespace ParallelPort
