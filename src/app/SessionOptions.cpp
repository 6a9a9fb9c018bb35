/*
 * Picks this program's recording and display options out of the command line and closes up argv
 * behind them. take makes one pass, matching arguments against the FileOptions table, and checks
 * the two paths against each other once both are known. Errors are returned as text in the result,
 * with argv still fully compacted.
 */
#include "app/SessionOptions.h"

#include <array>

namespace {

struct FileOption {
    // Must include the dashes, as it is compared with the whole argument.
    QLatin1String name;
    QString SessionOptions::*path;
};

const std::array<FileOption, 2> FileOptions{{
    {QLatin1String("--trace"), &SessionOptions::tracePath},
    {QLatin1String("--vcd"), &SessionOptions::vcdPath},
}};

} // namespace

SessionOptions SessionOptions::take(int& argc, char** argv)
{
    SessionOptions options;
    // argv[0] stays in place. kept never passes i, so arguments can be moved down within the same
    // array.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--pins")) {
            options.pins = true;
            continue;
        }
        const FileOption* option = nullptr;
        for (const auto& candidate : FileOptions) {
            // The equals sign is required, so "--traces" is not taken for --trace.
            if (arg == candidate.name || arg.startsWith(candidate.name + QLatin1Char('=')))
                option = &candidate;
        }
        if (!option) {
            argv[kept++] = argv[i];
            continue;
        }
        // "--trace=a.txt" has 13 characters against 7, so the value starts at index 8. In the
        // separate form the next argument is taken whatever it looks like.
        QString value;
        if (arg.size() > option->name.size())
            value = arg.mid(option->name.size() + 1);
        else if (i + 1 < argc)
            value = QString::fromLocal8Bit(argv[++i]);
        // The first error is kept; later ones do not replace it.
        if (value.isEmpty() && options.error.isEmpty())
            options.error =
                QStringLiteral("%1 needs a file name (- for standard output)").arg(option->name);
        options.*(option->path) = value;
    }
    if (options.error.isEmpty() && options.tracePath == QLatin1String("-") &&
        options.vcdPath == QLatin1String("-"))
        options.error = QStringLiteral("--trace and --vcd cannot both write to standard output");
    argc = kept;
    // Keeps the rule that argv ends with a null pointer after the count shrinks.
    argv[argc] = nullptr;
    return options;
}

QString sessionUsage()
{
    return QStringLiteral(
        "  --pins                show the DB-25 connector beside the window: the twelve\n"
        "                        outputs as the port's registers read back, the five status\n"
        "                        inputs live, and which outputs do not follow their register\n"
        "  --trace FILE          write every port access of the window to FILE as it happens,\n"
        "                        one line each: \"out 0x037a 0x0b0b\" (address, word written)\n"
        "                        or \"in 0x0378 0x00ff\" (address, word read); - is standard\n"
        "                        output\n"
        "  --vcd FILE            record the twelve outputs and the five status inputs, as\n"
        "                        read back, to FILE as a Value Change Dump (IEEE 1364,\n"
        "                        microseconds since start) for GTKWave, PulseView or\n"
        "                        sigrok-cli -I vcd; - is standard output\n");
}
