#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <span>

/// What a command line asked for: the options both programs share, and the program's own
/// (the tester's and the simulator's rows, which each reads into fields of its own).
struct Options {
    bool help = false;
    bool version = false;
    /// --trace FILE, the command line's bytes (a file name need not be text); empty: no
    /// trace; "-": standard output
    QByteArray tracePath;
    QByteArray vcdPath; ///< --vcd FILE, as tracePath; empty: no waveform recording
    QString selfTest;   ///< --self-test PLUG: the loopback test without the window; empty: none

    /// The program's own options that were given, by name ("--port"): the values of one that
    /// takes a value, in order (one that may be given again can have several), none for a
    /// switch.
    QMap<QString, QStringList> own;

    QString error; ///< why the command line cannot be used; empty when it can

    /// Whether the program's own option @p name was given.
    bool given(const char* name) const { return own.contains(QLatin1String(name)); }
    /// The last value given to the program's own option @p name; empty when not given.
    QString value(const char* name) const
    {
        const QStringList values = own.value(QLatin1String(name));
        return values.isEmpty() ? QString() : values.back();
    }
};

/**
 * One option of a program: its names, what it sets, and its lines of --help.
 *
 * A shared switch sets @c flag; a shared option with a value (@c value names it in --help) sets
 * @c text, or @c file for a file name, from the next argument or from "--name=VALUE". A
 * program's own rows set none of them: what they were given goes to Options::own. @c missing and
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
/// and end join status 0, @p failedToo (translated in "Options"; may be null) says what
/// else ends with status 1, and the statuses of a refused port are left out unless
/// @p portCanRefuse.
QString exitStatusHelp(std::span<const OptionRow> own, const char* failedToo, bool portCanRefuse);

/// @p text as lines no wider than 80 columns, the first after @p head, each further one
/// indented to @p column.
QString hanging(const QString& head, int column, const QString& text);

/// What --version prints: "NAME VERSION".
QString versionText(const QString& program);

} // namespace CommandLine
