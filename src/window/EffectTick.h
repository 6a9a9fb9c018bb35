#pragma once

#include <QtGlobal>

#include <optional>

/// The running-light effect's counters, all 0 when the program starts.
struct EffectCounters {
    qint32 patternIndex = 0;   ///< mode 1: the data bit to flip; mode 2: the pattern's step
    qint32 barStep = 0;        ///< mode 1: the indicator bar's step; counts on in mode 2
    qint32 lastEffectMode = 0; ///< the mode of the last tick: 0 for "1", 1 for "2"
};

/**
 * What one tick of the effect does, in this order: when clearFirst, 0 is written to the data
 * register, the data indicators go off and lastEffectMode takes its next value; PortData is set
 * to portData and the data indicators to indicatorsBefore where given; then the one port
 * access, ToggleBit(toggleBit) when given and WritePort() otherwise; then the data indicators
 * show indicatorsAfter where given; and last the counters become next. A refused port access
 * ends the tick there, so the counters stay for the next tick to retry.
 */
struct EffectTick {
    bool clearFirst = false;
    std::optional<quint8> portData;
    std::optional<quint8> indicatorsBefore;
    std::optional<int> toggleBit;
    std::optional<quint8> indicatorsAfter;
    EffectCounters next;
};

/// The tick that follows @p counters in @p mode (0 for "1", 1 for "2") while the data
/// indicators show @p lit (LED1 the lowest bit).
EffectTick effectTick(const EffectCounters& counters, int mode, quint8 lit);
