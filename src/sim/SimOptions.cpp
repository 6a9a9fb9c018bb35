#include "SimOptions.h"

#include <array>

namespace {

struct FileOption {
    QLatin1String name;
    QString SimOptions::*path;
    const char* needs; // the message when the file name is missing
};

const std::array<FileOption, 2> FileOptions{{
    {QLatin1String("--trace"), &SimOptions::tracePath,
     "--trace needs a file name (- for standard output)"},
    {QLatin1String("--vcd"), &SimOptions::vcdPath,
     "--vcd needs a file name (- for standard output)"},
}};

} // namespace

SimOptions parseSimOptions(const QStringList& arguments)
{
    SimOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        const FileOption* option = nullptr;
        for (const auto& candidate : FileOptions) {
            if (arg == candidate.name || arg.startsWith(candidate.name + QLatin1Char('=')))
                option = &candidate;
        }
        if (!option) {
            options.error = QStringLiteral("unknown option: %1").arg(arg);
            return options;
        }
        QString value;
        if (arg.size() > option->name.size())
            value = arg.mid(option->name.size() + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        if (value.isEmpty()) {
            options.error = QLatin1String(option->needs);
            return options;
        }
        options.*(option->path) = value;
    }
    if (options.tracePath == QLatin1String("-") && options.vcdPath == QLatin1String("-"))
        options.error = QStringLiteral("--trace and --vcd cannot both write to standard output");
    return options;
}

QString simUsage(const QString& program)
{
    return QStringLiteral(
               "Usage: %1 [--trace FILE] [--vcd FILE]\n"
               "The parallel port tester on a simulated port at 0x378, with a window that shows\n"
               "the DB-25 connector's pins and their timeline over the last 10 seconds.\n"
               "\n"
               "  --trace FILE  write every port operation to FILE as it happens, one line each:\n"
               "                \"out 0x037a 0x0b0b\" (address, word written) or\n"
               "                \"in 0x0378 0x00ff\" (address, word read); - is standard output\n"
               "  --vcd FILE    record the twelve output pins to FILE as a Value Change Dump\n"
               "                (IEEE 1364, microseconds since start), for GTKWave, PulseView or\n"
               "                sigrok-cli -I vcd; written as it happens; - is standard output\n"
               "  -h, --help    show this help\n"
               "\n"
               "Writing a recording never holds up the window: what a slow reader has not taken\n"
               "waits in memory. A FIFO is written once its reader opens it. The first write\n"
               "that fails (a full disk, a reader gone, the file removed) stops that recording\n"
               "and is said on standard error. SIGTERM, SIGINT and SIGHUP close the window as\n"
               "\"Sair\" does, and the recordings get their end.\n"
               "\n"
               "Exit status:\n"
               "  0    the window was closed and every recording is complete\n"
               "  2    the command line was refused or an output file could not be opened\n"
               "  3    a recording stopped before the end\n"
               "  128+N  ended by signal N: 129 SIGHUP, 130 SIGINT, 143 SIGTERM (every\n"
               "       recording complete; 3 otherwise)\n"
               "\n"
               "Qt's own settings (QT_QPA_PLATFORM and others) are read from the environment.\n")
        .arg(program);
}

namespace SimExit {

int status(bool recordingsComplete, int signal)
{
    if (!recordingsComplete)
        return RecordingFailed;
    return signal != 0 ? SignalBase + signal : Closed;
}

} // namespace SimExit
