#pragma once

#include "startup/ExitStatus.h"

#include <QString>
#include <QStringList>

/// The simulator's command line.
struct SimOptions {
    bool help = false;
    QString tracePath; ///< empty: no trace; "-": standard output
    QString vcdPath;   ///< empty: no waveform recording; "-": standard output
    QString error;     ///< why the command line was refused; empty when it was not
};

/// Reads the arguments after the program name.
SimOptions parseSimOptions(const QStringList& arguments);

/// What --help prints.
QString simUsage(const QString& program);

/// The simulator's exit statuses: the tester's.
namespace SimExit = ExitStatus;
