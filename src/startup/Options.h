#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <span>

/// What a command line asked for. The simulator takes the options both programs share; the
/// tester adds its own rows (--port, --list-ports, --direct, --pins).
struct Options {
    bool help = false;
    bool version = false;
    /// --trace FILE, the command line's bytes (a file name need not be text); empty: no
    /// trace; "-": standard output
    QByteArray tracePath;
    QByteArray vcdPath; ///< --vcd FILE, as tracePath; empty: no waveform recording
    QString selfTest;   ///< --self-test PLUG: the loopback test without the window; empty: none

    bool pins = false;      ///< --pins: the connector view beside the window
    bool listPorts = false; ///< --list-ports
    bool direct = false;    ///< --direct: port instructions in place of ppdev
    QString port;           ///< --port DEVICE

    QString plug;           ///< the simulator's --plug PLUG; empty: none fitted
    QStringList plugFaults; ///< the simulator's --plug-fault PIN=KIND, in order

    QString error; ///< why the command line cannot be used; empty when it can
};

/**
 * One option of a program: its names, what it sets, and its lines of --help.
 *
 * A switch sets @c flag; an option with a value (@c value names it in --help) sets @c text,
 * or @c file for a file name, from the next argument or from "--name=VALUE". @c missing and
 * @c help are English, marked with QT_TRANSLATE_NOOP("Options", …) and translated where they
 * are said.
 */
struct OptionRow {
    const char* name;                           ///< "--trace"
    const char* shortName = nullptr;            ///< "-h", or none
    const char* value = nullptr;                ///< "FILE" for an option with a value
    bool Options::*flag = nullptr;              ///< what a switch sets
    QString Options::*text = nullptr;           ///< what an option with a value sets
    const char* missing = nullptr;              ///< said when the value is missing or empty
    QString (*check)(const QString&) = nullptr; ///< why a value is refused; empty: accepted
    const char* help = "";                      ///< its lines of --help, '\n' between lines
    /// What an option that may be given again sets: each value is appended (in place of
    /// @c text).
    QStringList Options::*list = nullptr;
    QByteArray Options::*file =
        nullptr;                ///< what an option naming a file sets (in place of @c text)
    bool printsAndEnds = false; ///< prints something and ends with status 0 (--help)
};

namespace CommandLine {

/// The options both programs take: --self-test, --trace, --vcd, --help, --version.
std::span<const OptionRow> sharedRows();

/**
 * Takes the options of @p own and the shared ones out of @p argv (and @p argc), leaving Qt's
 * documented options (qtOptionsHelp()) and their values, in order, for QApplication. Anything
 * else is refused: Options::error names the first argument that is no option of the program.
 * Checks of the values are made here, before any privilege is used or dropped.
 */
Options parse(int& argc, char** argv, std::span<const OptionRow> own);

/// The option lines of --help: @p own's rows, then the shared ones, then Qt's.
QString optionsHelp(std::span<const OptionRow> own);

/// The exit statuses as --help lists them, from ExitStatus::Meanings: @p own's rows that print
/// and end join status 0, and @p failedToo (translated in "Options"; may be null) says
/// what else ends with status 1.
QString exitStatusHelp(std::span<const OptionRow> own, const char* failedToo);

/// @p text as lines no wider than 80 columns, the first after @p head, each further one
/// indented to @p column.
QString hanging(const QString& head, int column, const QString& text);

/// What --version prints: "NAME VERSION".
QString versionText(const QString& program);

} // namespace CommandLine
