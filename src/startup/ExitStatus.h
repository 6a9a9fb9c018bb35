#pragma once

/// The exit statuses of both programs, the tester and the simulator.
namespace ExitStatus {
constexpr int Closed = 0;          ///< the window was closed and every recording is complete
constexpr int Failed = 1;          ///< capabilities not given up, or standard output not written
constexpr int CommandLine = 2;     ///< a command line refused, or an output file not opened
constexpr int RecordingFailed = 3; ///< a recording stopped before the end (said on stderr)
constexpr int PortUnusable = 4;    ///< --self-test: the port refused every access (said why)
constexpr int SelfTestFailed = 1;  ///< --self-test: a connection failed, or no plug was found
constexpr int SignalBase = 128;    ///< + the signal's number: ended by SIGHUP, SIGINT, SIGTERM

/// The status at the end: an incomplete recording counts before the signal that ended the
/// program (@p signal, 0 for none).
int status(bool recordingsComplete, int signal);
} // namespace ExitStatus
