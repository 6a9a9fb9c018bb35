/*
 * Turns the argument list into a SimOptions and supplies the help text. parseSimOptions()
 * registers the options of the FileOptions table with its parser and later reads their values back
 * through the same table, so both steps agree on names and fields. A problem is neither thrown nor
 * printed: it becomes the message in the error field. Callers must look at that field before the
 * paths, since a path may already be filled in when an error is set.
 */
#include "sim/SimOptions.h"

#include <QCommandLineParser>

#include <array>

namespace {

// One row per option that takes a file name. The member pointer lets a single loop fill the right
// field of a SimOptions.
struct FileOption {
    QLatin1String name;
    QString SimOptions::*path;
    const char* needs; // the message when the file name is missing
};

// The size is spelled out, so adding a row means raising the 2 as well.
const std::array<FileOption, 2> FileOptions{{
    {QLatin1String("trace"), &SimOptions::tracePath,
     "--trace needs a file name (- for standard output)"},
    {QLatin1String("vcd"), &SimOptions::vcdPath, "--vcd needs a file name (- for standard output)"},
}};

// The argument that named @p unknown, as the user wrote it ("--vcdfile", "-x").
QString spelling(const QStringList& arguments, const QString& unknown)
{
    for (const QString& arg : arguments) {
        // The dashes come off a copy, while arg keeps what the user typed. With "--vcdfile=x" and
        // the unknown name "vcdfile", the copy becomes "vcdfile=x", its part before the equals
        // sign matches, and "--vcdfile=x" is returned whole.
        QString name = arg;
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        if (arg.startsWith(QLatin1Char('-')) && name.section(QLatin1Char('='), 0, 0) == unknown)
            return arg;
    }
    return unknown;
}

} // namespace

SimOptions parseSimOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Without this mode "-vcd" would be read as the three short options v, c and d.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    for (const auto& option : FileOptions)
        parser.addOption(QCommandLineOption(option.name, QString(), QStringLiteral("FILE")));

    SimOptions options;
    // The parser takes the program's name first.
    if (!parser.parse(QStringList{QString()} + arguments)) {
        // Only an option at the very end can lack its value.
        for (const auto& option : FileOptions) {
            if (!arguments.isEmpty() && arguments.constLast() == QLatin1String("--") + option.name)
                options.error = QLatin1String(option.needs);
        }
        // A missing file name takes precedence over an unknown option, and only the first unknown
        // one is reported.
        if (options.error.isEmpty() && !parser.unknownOptionNames().isEmpty())
            options.error = QStringLiteral("unknown option: %1")
                                .arg(spelling(arguments, parser.unknownOptionNames().constFirst()));
        // What neither check explains, such as a value given to --help, gets the parser's own
        // text.
        if (options.error.isEmpty())
            options.error = parser.errorText();
        return options;
    }
    // Bare arguments have no meaning here: "out.vcd" on its own is refused as "unknown option:
    // out.vcd".
    if (!parser.positionalArguments().isEmpty()) {
        options.error =
            QStringLiteral("unknown option: %1").arg(parser.positionalArguments().constFirst());
        return options;
    }
    options.help = parser.isSet(help);
    for (const auto& option : FileOptions) {
        if (!parser.isSet(option.name))
            continue;
        // For a repeated option this is the last value, so "--trace a --trace b" yields b.
        const QString value = parser.value(option.name);
        // "--trace=" gets through the parser with an empty value. An empty path means that no
        // trace was asked for, so without this check the request would be dropped silently.
        if (value.isEmpty()) {
            options.error = QLatin1String(option.needs);
            return options;
        }
        options.*(option.path) = value;
    }
    // Either one may use standard output alone; together their two formats would be mixed in one
    // stream.
    if (options.tracePath == QLatin1String("-") && options.vcdPath == QLatin1String("-"))
        options.error = QStringLiteral("--trace and --vcd cannot both write to standard output");
    return options;
}

QString simUsage(const QString& program)
{
    // The literals join into one string, so a line ends only where \n stands: "each input " and
    // "switched:" print as one line. The program name replaces %1.
    return QStringLiteral(
               "Usage: %1 [--trace FILE] [--vcd FILE]\n"
               "The parallel port tester on a simulated port at 0x378, with a window that shows\n"
               "the DB-25 connector's pins and their timeline over the last 10 seconds. A click\n"
               "on a status input (pins 10, 11, 12, 13, 15) switches it high or low.\n"
               "\n"
               "  --trace FILE  write every port operation to FILE as it happens, one line each:\n"
               "                \"out 0x037a 0x0b0b\" (address, word written) or\n"
               "                \"in 0x0378 0x00ff\" (address, word read), and each input "
               "switched:\n"
               "                \"switch pin10_nAck 0\" (pin, level); - is standard output\n"
               "  --vcd FILE    record the twelve outputs and the five status inputs to FILE as\n"
               "                a Value Change Dump (IEEE 1364, microseconds since start), for\n"
               "                GTKWave, PulseView or sigrok-cli -I vcd; written as it happens;\n"
               "                - is standard output\n"
               "  -h, --help    show this help\n"
               "\n"
               "Writing a recording never holds up the window: what a slow reader has not taken\n"
               "waits in memory. A FIFO is written once its reader opens it. The first write\n"
               "that fails (a full disk, a reader gone, the file removed) stops that recording\n"
               "and is said on standard error. SIGTERM, SIGINT and SIGHUP close the window as\n"
               "\"Sair\" does, and the recordings get their end.\n"
               "\n"
               "Exit status:\n"
               "  0      the window was closed and every recording is complete\n"
               "  2      the command line was refused or an output file could not be opened\n"
               "  3      a recording stopped before the end\n"
               "  128+N  ended by signal N, every recording complete: 129 SIGHUP, 130 SIGINT,\n"
               "         143 SIGTERM\n"
               "\n"
               "Qt's own settings (QT_QPA_PLATFORM and others) are read from the environment.\n")
        .arg(program);
}
