#pragma once

#include <QString>

/// The real tester's options for what it shows and records besides its window.
struct SessionOptions {
    bool pins = false; ///< --pins: the connector view beside the window
    QString tracePath; ///< --trace FILE; empty: no trace; "-": standard output
    QString vcdPath;   ///< --vcd FILE; empty: no waveform recording; "-": standard output
    QString error;     ///< why the options cannot be used; empty when they can

    /// Takes --pins, --trace FILE and --vcd FILE (also --trace=FILE, --vcd=FILE) out of
    /// @p argv (and @p argc), leaving every other argument in order.
    static SessionOptions take(int& argc, char** argv);
};

/// The lines of --help that describe these options.
QString sessionUsage();
