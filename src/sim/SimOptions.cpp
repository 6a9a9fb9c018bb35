#include "SimOptions.h"

SimOptions parseSimOptions(const QStringList& arguments)
{
    SimOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--trace") || arg.startsWith(QLatin1String("--trace="))) {
            QString value;
            if (arg.contains(QLatin1Char('=')))
                value = arg.section(QLatin1Char('='), 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            if (value.isEmpty()) {
                options.error = QStringLiteral("--trace needs a file name (- for standard output)");
                return options;
            }
            options.tracePath = value;
        } else {
            options.error = QStringLiteral("unknown option: %1").arg(arg);
            return options;
        }
    }
    return options;
}

QString simUsage(const QString& program)
{
    return QStringLiteral(
               "Usage: %1 [--trace FILE]\n"
               "The parallel port tester on a simulated port at 0x378.\n"
               "\n"
               "  --trace FILE  write every port operation to FILE as it happens, one line each:\n"
               "                \"out 0x037a 0x0b0b\" (address, word written) or\n"
               "                \"in 0x0378 0x00ff\" (address, word read); - is standard output\n"
               "  -h, --help    show this help\n"
               "\n"
               "Qt's own settings (QT_QPA_PLATFORM and others) are read from the environment.\n")
        .arg(program);
}
