#pragma once

#include "startup/Startup.h"

/// The real tester's command line and help: the shared options, and its own --port,
/// --list-ports, --direct and --pins.
const Program& testerProgram();
