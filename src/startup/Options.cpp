#include "startup/Options.h"

#include "port/LoopbackPlug.h"
#include "startup/ExitStatus.h"
#include "startup/Language.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <csignal>
#include <utility>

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
     &Options::tracePath},
    {"--vcd", nullptr, "FILE", nullptr, nullptr,
     QT_TRANSLATE_NOOP("Options", "--vcd needs a file name (- for standard output)"), nullptr,
     QT_TRANSLATE_NOOP("Options", "record the twelve outputs and the five status inputs to\n"
                                  "FILE as a Value Change Dump (IEEE 1364, microseconds\n"
                                  "since start) for GTKWave, PulseView or sigrok-cli -I\n"
                                  "vcd, as it happens; - is standard output"),
     &Options::vcdPath},
    {.name = "--help",
     .shortName = "-h",
     .flag = &Options::help,
     .help = QT_TRANSLATE_NOOP("Options", "show this help"),
     .printsAndEnds = true},
    {.name = "--version",
     .flag = &Options::version,
     .help = QT_TRANSLATE_NOOP("Options", "show the version"),
     .printsAndEnds = true},
}};

QString translated(const char* source)
{
    return Language::translate("Options", source);
}

// Qt's documented command-line options (QGuiApplication and QApplication), which both programs
// accept and leave to QApplication, with the name --help gives their value. Those in
// ValuedQtOptions take the next argument as their value; JoinedQtOptions carry it after "=".
struct QtOption {
    const char* name;
    const char* value;
};
const std::array<const char*, 5> PlainQtOptions{"-reverse", "-widgetcount", "-nograb", "-dograb",
                                                "-sync"};
const std::array<QtOption, 12> ValuedQtOptions{{{"-platform", "NAME"},
                                                {"-platformpluginpath", "PATH"},
                                                {"-platformtheme", "NAME"},
                                                {"-plugin", "NAME"},
                                                {"-qwindowgeometry", "GEOMETRY"},
                                                {"-qwindowicon", "ICON"},
                                                {"-qwindowtitle", "TITLE"},
                                                {"-session", "NAME"},
                                                {"-display", "HOST:SCREEN"},
                                                {"-geometry", "GEOMETRY"},
                                                {"-style", "NAME"},
                                                {"-stylesheet", "FILE"}}};
const std::array<QtOption, 3> JoinedQtOptions{
    {{"-style=", "NAME"}, {"-stylesheet=", "FILE"}, {"-qmljsdebugger=", "PORT"}}};

// How many arguments from @p arg on are one of Qt's options: 0 when it is none.
int qtOptionLength(const QString& arg)
{
    for (const char* name : PlainQtOptions) {
        if (arg == QLatin1String(name))
            return 1;
    }
    for (const QtOption& option : ValuedQtOptions) {
        if (arg == QLatin1String(option.name))
            return 2;
    }
    for (const QtOption& option : JoinedQtOptions) {
        if (arg.startsWith(QLatin1String(option.name)))
            return 1;
    }
    return 0;
}

// Searches the program's own rows before the shared ones, so an own row wins over a shared one of
// the same name. The pointer leads into one of those tables and is null for an unknown name.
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

// "A, B and C", or with @p last "or": "A, B or C".
QString listed(const QStringList& items, const char* last = QT_TRANSLATE_NOOP("Options", "and"))
{
    if (items.size() < 2)
        return items.join(QString());
    return QStringLiteral("%1 %2 %3")
        .arg(items.mid(0, items.size() - 1).join(QStringLiteral(", ")), translated(last),
             items.back());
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
            if (row->flag)
                options.*(row->flag) = true;
            else
                options.own.insert(QLatin1String(row->name), {});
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
        if (row->text)
            options.*(row->text) = value;
        else
            options.own[QLatin1String(row->name)].append(value);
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
    QStringList qt;
    for (const QtOption& option : ValuedQtOptions) {
        qt << QLatin1String(option.name) + QLatin1Char(' ') + QLatin1String(option.value);
        for (const QtOption& joined : JoinedQtOptions) {
            if (QLatin1String(joined.name) == QLatin1String(option.name) + QLatin1Char('='))
                qt << QLatin1String(joined.name) + QLatin1String(joined.value);
        }
    }
    for (const QtOption& joined : JoinedQtOptions) {
        const QLatin1String name(joined.name);
        const bool valued = std::ranges::any_of(ValuedQtOptions, [&](const QtOption& option) {
            return name == QLatin1String(option.name) + '=';
        });
        if (!valued)
            qt << name + QLatin1String(joined.value);
    }
    for (const char* name : PlainQtOptions)
        qt << QLatin1String(name);
    return rowsHelp(own) + rowsHelp(Shared) + QLatin1Char('\n') +
           hanging(QString(), 0,
                   translated(QT_TRANSLATE_NOOP("Options",
                                                "Qt's own command-line options are accepted too "
                                                "and left to Qt: %1. Qt's settings in the "
                                                "environment (QT_QPA_PLATFORM and others) count "
                                                "as well."))
                       .arg(listed(qt)));
}

QString exitStatusHelp(std::span<const OptionRow> own, const char* failedToo, bool portCanRefuse)
{
    constexpr int Column = 9; // where the meaning of every status starts
    QStringList printing;
    for (std::span<const OptionRow> rows : {sharedRows(), own}) {
        for (const OptionRow& row : rows) {
            if (row.printsAndEnds)
                printing << QLatin1String(row.name);
        }
    }
    QString text = translated(QT_TRANSLATE_NOOP("Options", "Exit status:")) + QLatin1Char('\n');
    for (const ExitStatus::Meaning& meaning : ExitStatus::Meanings) {
        if (meaning.status == ExitStatus::PortUnusable && !portCanRefuse)
            continue;
        QString says = translated(meaning.text);
        if (meaning.status == ExitStatus::Closed && !printing.isEmpty())
            says = translated(QT_TRANSLATE_NOOP("Options", "%1; or %2 printed"))
                       .arg(says, listed(printing, QT_TRANSLATE_NOOP("Options", "or")));
        if (meaning.status == ExitStatus::Failed && failedToo)
            says = translated(QT_TRANSLATE_NOOP("Options", "%1, or %2"))
                       .arg(translated(failedToo), says);
        if (meaning.also)
            says = translated(QT_TRANSLATE_NOOP("Options", "%1; or %2"))
                       .arg(says, translated(meaning.also));
        if (meaning.status == ExitStatus::SignalBase) {
            QStringList endings;
            for (const auto& [number, name] :
                 {std::pair{SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}})
                endings << QStringLiteral("%1 %2")
                               .arg(ExitStatus::SignalBase + number)
                               .arg(QLatin1String(name));
            says += QLatin1Char(' ') + endings.join(QStringLiteral(", "));
        }
        text += hanging((QStringLiteral("  ") + QLatin1String(meaning.shown)).leftJustified(Column),
                        Column, says);
    }
    return text;
}

QString hanging(const QString& head, int column, const QString& text)
{
    constexpr int Width = 80;
    QString out;
    QString line = head;
    bool empty = true; // nothing of text on this line yet
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!empty && line.size() + 1 + word.size() > Width) {
            out += line + QLatin1Char('\n');
            line = QString(column, QLatin1Char(' '));
            empty = true;
        }
        line += (empty ? QString() : QStringLiteral(" ")) + word;
        empty = false;
    }
    return out + line + QLatin1Char('\n');
}

QString versionText(const QString& program)
{
    return QStringLiteral("%1 %2\n").arg(program, QStringLiteral(TESTER_VERSION));
}

} // namespace CommandLine
