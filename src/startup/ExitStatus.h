#pragma once

#include <QtGlobal>

#include <array>

/// The exit statuses of both programs, the tester and the simulator.
namespace ExitStatus {
constexpr int Closed = 0;          ///< the window was closed and every recording is complete
constexpr int Failed = 1;          ///< capabilities not given up, or standard output not written
constexpr int CommandLine = 2;     ///< a command line refused, or an output file not opened
constexpr int RecordingFailed = 3; ///< a recording stopped before the end (said on stderr)
constexpr int PortUnusable = 4;    ///< --self-test: the port refused every access (said why)
constexpr int SelfTestFailed = 1;  ///< --self-test: a connection failed, or no plug was found
constexpr int SignalBase = 128;    ///< + the signal's number: ended by SIGHUP, SIGINT, SIGTERM

/// What a status means, as --help lists it (CommandLine::exitStatusHelp()). The texts are
/// English, translated in the context "Options" with the rest of --help.
struct Meaning {
    int status;
    const char* shown; ///< "0", or "128+N" for SignalBase
    const char* text;
    const char* also = nullptr; ///< what --self-test ends with this status for, if anything
};

constexpr std::array<Meaning, 6> Meanings{{
    {Closed, "0",
     QT_TRANSLATE_NOOP("Options", "the window was closed and every recording is complete"),
     QT_TRANSLATE_NOOP("Options", "every connection of --self-test followed")},
    {Failed, "1", QT_TRANSLATE_NOOP("Options", "standard output could not be written"),
     QT_TRANSLATE_NOOP("Options", "a connection of --self-test failed, or no plug was found")},
    {CommandLine, "2",
     QT_TRANSLATE_NOOP("Options", "the command line was refused (an unknown plug or a bad "
                                  "pair included) or an output file could not be opened")},
    {RecordingFailed, "3",
     QT_TRANSLATE_NOOP("Options", "a recording stopped before the end (said on standard error)")},
    {PortUnusable, "4",
     QT_TRANSLATE_NOOP("Options", "--self-test could not use the port (the reason and the "
                                  "remedy on standard error)")},
    {SignalBase, "128+N",
     QT_TRANSLATE_NOOP("Options", "ended by signal N, every recording complete:")},
}};
static_assert(SelfTestFailed == Failed, "--self-test's failure shares status 1's line");

/// The status at the end: an incomplete recording counts before the signal that ended the
/// program (@p signal, 0 for none).
int status(bool recordingsComplete, int signal);
} // namespace ExitStatus
