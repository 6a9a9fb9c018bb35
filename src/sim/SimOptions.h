#pragma once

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

/// The simulator's exit statuses.
namespace SimExit {
constexpr int Closed = 0;          ///< the window was closed and every recording is complete
constexpr int CommandLine = 2;     ///< a command line refused, or an output file not opened
constexpr int RecordingFailed = 3; ///< a recording stopped before the end (said on stderr)
constexpr int SignalBase = 128;    ///< + the signal's number: ended by SIGHUP, SIGINT, SIGTERM

/// The status at the end: an incomplete recording counts before the signal that ended the
/// program (@p signal, 0 for none).
int status(bool recordingsComplete, int signal);
} // namespace SimExit
