#pragma once

#include "startup/Startup.h"

#include <QString>

/// What the tester's own options asked for.
struct TesterOptions {
    bool pins = false;      ///< --pins: the connector view beside the window
    bool listPorts = false; ///< --list-ports
    bool direct = false;    ///< --direct: port instructions in place of ppdev
    QString port;           ///< --port DEVICE

    /// The tester's options in @p options, as testerProgram()'s rows parsed them.
    static TesterOptions of(const Options& options);
};

/// The real tester's command line and help: the shared options, and its own --port,
/// --list-ports, --direct and --pins.
const Program& testerProgram();
