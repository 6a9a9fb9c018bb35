#include "startup/Options.h"

#include "port/LoopbackPlug.h"
#include "startup/Language.h"

#include <QStringList>

#include <array>

namespace {

// The texts of the rows are translated where they are said (Language), in the context
// "Options", as the programs' own rows are.
const std::array<OptionRow, 5> Shared{{
    {"--self-test", nullptr, "PLUG", nullptr, &Options::selfTest,
     QT_TRANSLATE_NOOP("Options", "--self-test needs a plug: norton, checkit or output-input "
                                  "pairs such as 2-15,3-13"),
     LoopbackPlug::refusal,
     QT_TRANSLATE_NOOP("Options", "test the port with a loopback plug, without opening the\n"
                                  "window: norton (2-15,3-13,4-12,5-10,6-11), checkit\n"
                                  "(1-13,14-12,16-10,17-11,2-15) or the plug's own\n"
                                  "output-input pairs, such as 2-15,3-13; prints one line\n"
                                  "per connection and a verdict")},
    {"--trace", nullptr, "FILE", nullptr, nullptr,
     QT_TRANSLATE_NOOP("Options", "--trace needs a file name (- for standard output)"), nullptr,
     QT_TRANSLATE_NOOP("Options", "write every port access of the window to FILE as it\n"
                                  "happens, one line each: \"out 0x037a 0x0b0b\" (address,\n"
                                  "word written) or \"in 0x0378 0x00ff\" (address, word\n"
                                  "read), and in the simulator each input switched:\n"
                                  "\"switch pin10_nAck 0\" (pin, level); - is standard output"),
     nullptr, &Options::tracePath},
    {"--vcd", nullptr, "FILE", nullptr, nullptr,
     QT_TRANSLATE_NOOP("Options", "--vcd needs a file name (- for standard output)"), nullptr,
     QT_TRANSLATE_NOOP("Options", "record the twelve outputs and the five status inputs to\n"
                                  "FILE as a Value Change Dump (IEEE 1364, microseconds\n"
                                  "since start) for GTKWave, PulseView or sigrok-cli -I\n"
                                  "vcd, as it happens; - is standard output"),
     nullptr, &Options::vcdPath},
    {"--help", "-h", nullptr, &Options::help, nullptr, nullptr, nullptr,
     QT_TRANSLATE_NOOP("Options", "show this help")},
    {"--version", nullptr, nullptr, &Options::version, nullptr, nullptr, nullptr,
     QT_TRANSLATE_NOOP("Options", "show the version")},
}};

QString translated(const char* source)
{
    return Language::translate("Options", source);
}

// Qt's documented command-line options (QGuiApplication and QApplication), which both programs
// accept and leave to QApplication. Those in ValuedQtOptions take the next argument as their
// value; -style and -stylesheet also come as "-style=NAME".
const std::array<const char*, 5> PlainQtOptions{"-reverse", "-widgetcount", "-nograb", "-dograb",
                                                "-sync"};
const std::array<const char*, 12> ValuedQtOptions{
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-display",         "-geometry",           "-style",         "-stylesheet"};
const std::array<const char*, 3> JoinedQtOptions{"-style=", "-stylesheet=", "-qmljsdebugger="};

// How many arguments from @p arg on are one of Qt's options: 0 when it is none.
int qtOptionLength(const QString& arg)
{
    for (const char* name : PlainQtOptions) {
        if (arg == QLatin1String(name))
            return 1;
    }
    for (const char* name : ValuedQtOptions) {
        if (arg == QLatin1String(name))
            return 2;
    }
    for (const char* name : JoinedQtOptions) {
        if (arg.startsWith(QLatin1String(name)))
            return 1;
    }
    return 0;
}

const OptionRow* find(const QString& name, std::span<const OptionRow> own)
{
    for (std::span<const OptionRow> rows : {own, CommandLine::sharedRows()}) {
        for (const OptionRow& row : rows) {
            if (name == QLatin1String(row.name) ||
                (row.shortName && name == QLatin1String(row.shortName)))
                return &row;
        }
    }
    return nullptr;
}

QString rowsHelp(std::span<const OptionRow> rows)
{
    constexpr int Column = 24; // where the help of every row starts
    QString text;
    for (const OptionRow& row : rows) {
        QString names = QStringLiteral("  ");
        if (row.shortName)
            names += QLatin1String(row.shortName) + QStringLiteral(", ");
        names += QLatin1String(row.name);
        if (row.value)
            names += QLatin1Char(' ') + QLatin1String(row.value);
        const QStringList lines = translated(row.help).split(QLatin1Char('\n'));
        if (names.size() + 2 > Column)
            text += names + QLatin1Char('\n') + QString(Column, QLatin1Char(' '));
        else
            text += names.leftJustified(Column);
        text +=
            lines.join(QLatin1Char('\n') + QString(Column, QLatin1Char(' '))) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

namespace CommandLine {

std::span<const OptionRow> sharedRows()
{
    return Shared;
}

Options parse(int& argc, char** argv, std::span<const OptionRow> own)
{
    Options options;
    const auto refuse = [&options](const QString& why) {
        if (options.error.isEmpty())
            options.error = why;
    };
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (const int length = qtOptionLength(arg)) {
            for (int k = 0; k < length && i < argc; ++k)
                argv[kept++] = argv[i++];
            --i;
            continue;
        }
        const qsizetype equals =
            arg.startsWith(QLatin1String("--")) ? arg.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals < 0 ? arg : arg.left(equals);
        const OptionRow* row = find(name, own);
        if (!row || (equals >= 0 && !row->value)) {
            refuse(translated(QT_TRANSLATE_NOOP("Options", "unknown option: %1")).arg(arg));
            continue;
        }
        if (!row->value) {
            options.*(row->flag) = true;
            continue;
        }
        // The value's own bytes: a file name need not be text in the locale.
        QByteArray bytes;
        if (equals >= 0)
            bytes = QByteArray(argv[i]).mid(QByteArray(argv[i]).indexOf('=') + 1);
        else if (i + 1 < argc)
            bytes = argv[++i];
        if (bytes.isEmpty()) {
            refuse(translated(row->missing));
            continue;
        }
        if (row->file) {
            options.*(row->file) = bytes;
            continue;
        }
        const QString value = QString::fromLocal8Bit(bytes);
        if (row->list)
            (options.*(row->list)).append(value);
        else
            options.*(row->text) = value;
        if (row->check)
            refuse(row->check(value));
    }
    if (options.tracePath == "-" && options.vcdPath == "-")
        refuse(translated(QT_TRANSLATE_NOOP(
            "Options", "--trace and --vcd cannot both write to standard output")));
    argc = kept;
    argv[argc] = nullptr;
    return options;
}

QString optionsHelp(std::span<const OptionRow> own)
{
    return rowsHelp(own) + rowsHelp(Shared) + QLatin1Char('\n') +
           translated(QT_TRANSLATE_NOOP(
               "Options",
               "Qt's own command-line options are accepted too and left to Qt: -platform NAME,\n"
               "-platformpluginpath PATH, -platformtheme NAME, -plugin NAME, -qwindowgeometry\n"
               "GEOMETRY, -qwindowicon ICON, -qwindowtitle TITLE, -session NAME, -display\n"
               "HOST:SCREEN, -geometry GEOMETRY, -style NAME, -style=NAME, -stylesheet FILE,\n"
               "-stylesheet=FILE, -qmljsdebugger=PORT, -reverse, -widgetcount, -nograb, -dograb\n"
               "and -sync. Qt's settings in the environment (QT_QPA_PLATFORM and others) count\n"
               "as well.\n"));
}

QString exitStatusHelp()
{
    return translated(QT_TRANSLATE_NOOP(
        "Options", "Exit status:\n"
                   "  0      the window was closed and every recording is complete; or --help,\n"
                   "         --version or --list-ports printed; or every connection of\n"
                   "         --self-test followed\n"
                   "  1      the process's capabilities could not be given up, or standard output\n"
                   "         could not be written; or a connection of --self-test failed, or no\n"
                   "         plug was found\n"
                   "  2      the command line was refused (an unknown plug or a bad pair\n"
                   "         included) or an output file could not be opened\n"
                   "  3      a recording stopped before the end (said on standard error)\n"
                   "  4      --self-test could not use the port (the reason and the remedy on\n"
                   "         standard error)\n"
                   "  128+N  ended by signal N, every recording complete: 129 SIGHUP, 130 SIGINT,\n"
                   "         143 SIGTERM\n"));
}

QString versionText(const QString& program)
{
    return QStringLiteral("%1 %2\n").arg(program, QStringLiteral(TESTER_VERSION));
}

} // namespace CommandLine
