#include "window/EffectTick.h"

#include <array>

namespace {

// Mode 1: the data indicators lit at barStep 1..16; a bar that grows from LED1 to LED8 and
// then shrinks from the LED1 side.
constexpr std::array<quint8, 16> BarTable{0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF,
                                          0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00};

// Mode 2: per patternIndex 0..6, the byte for the port (none: keep PortData), the indicators
// switched off, then the indicators toggled.
struct PatternRow {
    std::optional<quint8> portData;
    quint8 switchOff;
    quint8 toggle;
};
const std::array<PatternRow, 7> PatternTable{{
    {0x81, 0x00, 0x81},
    {0x42, 0x00, 0x42},
    {0x24, 0x00, 0x24},
    {0x18, 0x00, 0x18},
    {0x24, 0x18, 0x24},
    {0x42, 0x00, 0x42},
    {std::nullopt, 0x81, 0x00},
}};

} // namespace

EffectTick effectTick(const EffectCounters& counters, int mode, quint8 lit)
{
    EffectTick tick;
    EffectCounters& next = tick.next;
    next = counters;
    if (mode == 0) {
        if (counters.lastEffectMode == 1) {
            tick.clearFirst = true;
            next.lastEffectMode = 0;
        }
        tick.toggleBit = counters.patternIndex;
        if (counters.barStep >= 1 && counters.barStep <= int(BarTable.size()))
            tick.indicatorsAfter = BarTable[counters.barStep - 1];
        if (next.patternIndex == 8)
            next.patternIndex = -1;
        if (next.barStep == 16)
            next.barStep = -1;
    } else {
        if (counters.lastEffectMode == 0) {
            tick.clearFirst = true;
            next.lastEffectMode = 1;
            lit = 0;
        }
        if (counters.patternIndex >= 0 && counters.patternIndex < int(PatternTable.size())) {
            const PatternRow& row = PatternTable[counters.patternIndex];
            tick.portData = row.portData;
            tick.indicatorsBefore = quint8((lit & ~row.switchOff) ^ row.toggle);
        }
        if (next.patternIndex == 6)
            next.patternIndex = -1;
    }
    if (next.barStep > 18)
        next.barStep = -1;
    ++next.patternIndex;
    ++next.barStep;
    return tick;
}
