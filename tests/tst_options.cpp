// The command line both programs share, and the tester's own rows: what each argument sets,
// what is refused and with which message, and what is left for Qt, in order.

#include "app/TesterProgram.h"
#include "port/PortInstructions.h"
#include "sim/Simulator.h"
#include "startup/Options.h"
#include "startup/Startup.h"

#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <vector>

namespace {

// Any name other than "sim" selects the tester, so a misspelt program column would quietly run the
// tester's row.
const Program& programNamed(const QString& name)
{
    return name == QLatin1String("sim") ? simulatorProgram() : testerProgram();
}

// What @p o asks for, in one line: "help list direct pins port=… trace=… vcd=… version".
QString summary(const Options& o)
{
    // The parts are added in a fixed order, whatever the order on the command line: "--vcd w.vcd
    // --trace t.txt" still gives "trace=t.txt vcd=w.vcd". An option that was not given adds
    // nothing, so comparing the whole text also shows that nothing else was set.
    QStringList parts;
    if (o.help)
        parts << "help";
    // The tester's view is taken from the options whichever program was parsed, and so is the
    // simulator's below. A value that strays into the other program's options therefore shows up
    // in the text.
    const TesterOptions tester = TesterOptions::of(o);
    if (tester.listPorts)
        parts << "list";
    if (tester.direct)
        parts << "direct";
    if (tester.pins)
        parts << "pins";
    if (!tester.port.isEmpty())
        parts << "port=" + tester.port;
    // The recording paths are held as bytes and become text here only to be compared;
    // testRecordingNamesAreTakenAsBytes() covers names that are not valid text.
    if (!o.tracePath.isEmpty())
        parts << "trace=" + QString::fromLocal8Bit(o.tracePath);
    if (!o.vcdPath.isEmpty())
        parts << "vcd=" + QString::fromLocal8Bit(o.vcdPath);
    if (o.version)
        parts << "version";
    if (!o.selfTest.isEmpty())
        parts << "self-test=" + o.selfTest;
    const SimulatorOptions simulator = SimulatorOptions::of(o);
    if (!simulator.plug.isEmpty())
        parts << "plug=" + simulator.plug;
    // The first equals sign in each part is added here and the second belongs to the fault itself,
    // as in "fault=13=low".
    for (const QString& fault : simulator.plugFaults)
        parts << "fault=" + fault;
    return parts.join(' ');
}

// @p args parsed as @p program's command line: the options, with the error of the program's
// own check when the table found none, and in @p left what stays for Qt, in order.
Options parsed(const QString& program, const QStringList& args, QStringList& left)
{
    // Owns the bytes that argv points into, so it must outlive every use of argv and be completely
    // filled before the pointers are taken. The first entry stands for the program's name.
    std::vector<QByteArray> storage{"tester-paralela"};
    for (const QString& arg : args)
        storage.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    // The loop needs a reference: data() of a copied QByteArray would point into bytes that are
    // gone when the iteration ends.
    for (QByteArray& arg : storage)
        argv.push_back(arg.data());
    // As in main(), a null pointer follows the last argument and is not counted in argc, which is
    // why argc is taken from storage and not from argv.
    argv.push_back(nullptr);
    int argc = int(storage.size());

    const Program& chosen = programNamed(program);
    // The parser removes what it takes and lowers argc to match. For "--port=/dev/parport12 -sync"
    // argc goes from 3 to 2, and argv then holds the name, "-sync" and the closing null.
    Options options = CommandLine::parse(argc, argv.data(), chosen.options);
    // The program's own check is optional and runs only when the table found no error, so an
    // unknown option is reported rather than a complaint about the remaining ones.
    if (options.error.isEmpty() && chosen.check)
        options.error = chosen.check(options);
    left.clear();
    // Starts at 1 to pass over the program's name. The argc used here is the one the parser has
    // lowered.
    for (int i = 1; i < argc; ++i)
        left << QString::fromLocal8Bit(argv[std::size_t(i)]);
    // Whatever the parser removed, the name must still be first and the null must still stand at
    // the new argc. A breach replaces any earlier error, so it fails rows that expect a refusal as
    // well as those that expect success.
    if (argv[std::size_t(argc)] != nullptr || QByteArray(argv[0]) != "tester-paralela")
        options.error = QStringLiteral("argv was left without its name or its end");
    return options;
}

} // namespace

// The parsing tests build a command line from text through parsed() and compare the outcome
// through summary(). The help tests compare usage() with the option tables in both directions:
// each option in the tables is in the help, and each one in the help is in the tables. The last
// test calls the parser itself, because its file name cannot pass through text unharmed.
class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void testParse_data();
    void testParse();
    void testQtsDocumentedOptionsAreLeftForQt_data();
    void testQtsDocumentedOptionsAreLeftForQt();
    void testHelpNamesEveryOption_data();
    void testHelpNamesEveryOption();
    void testHelpNamesOnlyItsOptions_data();
    void testHelpNamesOnlyItsOptions();
    void testVersion();
    void testRecordingNamesAreTakenAsBytes_data();
    void testRecordingNamesAreTakenAsBytes();
};

void TestOptions::testParse_data()
{
    QTest::addColumn<QString>("program"); // "tester" or "sim"
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("parsed"); // summary(); compared only when accepted
    QTest::addColumn<QString>("error");  // empty: accepted
    // Like the parsed column, this is compared only for accepted rows. A refused row puts none
    // here even if arguments remain, as with "-platform offscreen bar --baz".
    QTest::addColumn<QStringList>("left");

    const QString ok;
    const QStringList none;
    // Each row in this loop is added once for each program, tagged "tester: ..." and "sim: ...",
    // because both must treat the shared options alike.
    for (const char* program : {"tester", "sim"}) {
        // Fills the program column, and the caller streams the other four in the order declared
        // above. The return type is spelled out because a deduced one would drop the reference,
        // and QTestData cannot be copied.
        const auto row = [program](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", program, name) << QString::fromLatin1(program);
        };
        row("nothing") << none << "" << ok << none;
        row("--help") << QStringList{"--help"} << "help" << ok << none;
        row("-h") << QStringList{"-h"} << "help" << ok << none;
        row("--version") << QStringList{"--version"} << "version" << ok << none;
        row("trace") << QStringList{"--trace", "t.txt"} << "trace=t.txt" << ok << none;
        row("trace=") << QStringList{"--trace=t.txt"} << "trace=t.txt" << ok << none;
        row("trace to stdout") << QStringList{"--trace", "-"} << "trace=-" << ok << none;
        row("vcd") << QStringList{"--vcd", "w.vcd"} << "vcd=w.vcd" << ok << none;
        row("vcd=") << QStringList{"--vcd=w.vcd"} << "vcd=w.vcd" << ok << none;
        row("both files") << QStringList{"--vcd", "w.vcd", "--trace", "t.txt"}
                          << "trace=t.txt vcd=w.vcd" << ok << none;
        row("one to stdout") << QStringList{"--trace", "-", "--vcd", "w.vcd"} << "trace=- vcd=w.vcd"
                             << ok << none;
        // An option that needs a file takes the next word as it is, even one that is itself the
        // name of an option.
        row("a file name that looks like an option")
            << QStringList{"--vcd", "--trace"} << "vcd=--trace" << ok << none;
        row("an option given twice: the last counts")
            << QStringList{"--trace", "a.txt", "--trace=b.txt"} << "trace=b.txt" << ok << none;
        // A bare word is normally refused, but "offscreen" and "fusion" are kept as the values of
        // the Qt options before them. In the same way "--not-mine" is the window's title here and
        // not an unknown option.
        row("Qt's options stay, in order, with their values")
            << QStringList{"-platform", "offscreen",         "--vcd=w.vcd",   "-style",    "fusion",
                           "-reverse",  "-stylesheet=a.qss", "-qwindowtitle", "--not-mine"}
            << "vcd=w.vcd" << ok
            << QStringList{"-platform", "offscreen",         "-style",        "fusion",
                           "-reverse",  "-stylesheet=a.qss", "-qwindowtitle", "--not-mine"};

        row("trace without a file") << QStringList{"--trace"} << ""
                                    << "--trace needs a file name (- for standard output)" << none;
        row("vcd without a file") << QStringList{"--vcd"} << ""
                                  << "--vcd needs a file name (- for standard output)" << none;
        // The equals sign settles that the value is empty, so the "-h" after it is not taken as
        // the file name.
        row("vcd= empty") << QStringList{"--vcd=", "-h"} << ""
                          << "--vcd needs a file name (- for standard output)" << none;
        row("both to stdout") << QStringList{"--trace=-", "--vcd", "-"} << ""
                              << "--trace and --vcd cannot both write to standard output" << none;
        // Misspelt and unknown options are refused by name, never left for Qt.
        row("--prot=") << QStringList{"--prot=/dev/parport1"} << ""
                       << "unknown option: --prot=/dev/parport1" << none;
        row("-port") << QStringList{"-port", "/dev/parport1"} << ""
                     << "unknown option: -port" << none;
        row("--pin") << QStringList{"--pin"} << ""
                     << "unknown option: --pin" << none;
        row("--lsit-ports") << QStringList{"--lsit-ports"} << ""
                            << "unknown option: --lsit-ports" << none;
        row("a word") << QStringList{"foo"} << ""
                      << "unknown option: foo" << none;
        // Names are compared whole: "--vcdfile" is neither "--vcd" with something attached nor an
        // abbreviation of anything.
        row("a longer name is no option") << QStringList{"--vcdfile", "w.vcd"} << ""
                                          << "unknown option: --vcdfile" << none;
        row("unknown single-dash option") << QStringList{"-x"} << ""
                                          << "unknown option: -x" << none;
        row("unknown option with a value") << QStringList{"--trace", "t.txt", "--log=x"} << ""
                                           << "unknown option: --log=x" << none;
        row("a switch given a value") << QStringList{"--help=yes"} << ""
                                      << "unknown option: --help=yes" << none;
        // The word "offscreen" belongs to "-platform", so "bar" is the first argument that nobody
        // takes, and "--baz" goes unmentioned.
        row("the first unknown is named")
            << QStringList{"-platform", "offscreen", "bar", "--baz"} << ""
            << "unknown option: bar" << none;
        row("self-test") << QStringList{"--self-test", "norton"} << "self-test=norton" << ok
                         << none;
        row("self-test= pairs") << QStringList{"--self-test=2-15,17-11"} << "self-test=2-15,17-11"
                                << ok << none;
        row("self-test unknown plug")
            << QStringList{"--self-test", "laplink"} << ""
            << "unknown plug \"laplink\": give norton, checkit, or output-input pairs such as "
               "2-15,3-13"
            << none;
        // The first pair wires input 15 and the second tries to wire it again. The message quotes
        // the pair at fault and says which pin already holds the input.
        row("self-test bad pair") << QStringList{"--self-test", "2-15,2-15"} << ""
                                  << "bad pair \"2-15\": input 15 is already wired to pin 2"
                                  << none;
        row("self-test without plug")
            << QStringList{"--self-test"} << ""
            << "--self-test needs a plug: norton, checkit or output-input pairs such as 2-15,3-13"
            << none;
    }

    // The tester's own rows.
    const auto tester = [](const char* name) -> QTestData& {
        return QTest::addRow("tester: %s", name) << QStringLiteral("tester");
    };
    tester("port as two words") << QStringList{"--port", "/dev/parport1"} << "port=/dev/parport1"
                                << ok << none;
    tester("port with =") << QStringList{"--port=/dev/parport12", "-sync"} << "port=/dev/parport12"
                          << ok << QStringList{"-sync"};
    tester("port without device") << QStringList{"--port"} << ""
                                  << "--port needs a device, such as /dev/parport0" << none;
    tester("port that is no ppdev device")
        << QStringList{"--port", "/dev/watchdog"} << ""
        << "--port needs a device such as /dev/parport0, not \"/dev/watchdog\"" << none;
    tester("relative port") << QStringList{"--port", "parport0"} << ""
                            << "--port needs a device such as /dev/parport0, not \"parport0\""
                            << none;
    tester("list") << QStringList{"-platform", "offscreen", "--list-ports"} << "list" << ok
                   << QStringList{"-platform", "offscreen"};
    // --direct only where there are port instructions; elsewhere it is refused whatever comes
    // with it.
    const QString noPortInstructions =
        QStringLiteral("--direct needs the port instructions of x86 processors, which this build "
                       "for %1 does not have; without it the port is used through ppdev")
            .arg(QSysInfo::buildCpuArchitecture());
    // Which outcome is right depends on the processor the test was built for. Where the
    // instructions are lacking, the error is expected, and the "direct" in the parsed column is
    // not compared.
    tester("direct") << QStringList{"--direct"} << "direct"
                     << (PortInstructions::Exist ? ok : noPortInstructions) << none;
    tester("direct takes no port")
        << QStringList{"--direct", "--port", "/dev/parport0"} << ""
        << (PortInstructions::Exist
                ? QStringLiteral("--direct uses the port at 0x378 and takes no --port")
                : noPortInstructions)
        << none;
    // The arguments for Qt stand between the program's own, and what is left must close up around
    // the gaps. Only the trace goes to standard output, so the two recordings do not collide.
    tester("pins and both recordings")
        << QStringList{"--port", "/dev/parport1", "--pins",    "--trace",
                       "-",      "-platform",     "offscreen", "--vcd=pins.vcd"}
        << "pins port=/dev/parport1 trace=- vcd=pins.vcd" << ok
        << QStringList{"-platform", "offscreen"};
    tester("a file named like an option")
        << QStringList{"--vcd", "--pins"} << "vcd=--pins" << ok << none;
    tester("--pinsx") << QStringList{"--pinsx"} << ""
                      << "unknown option: --pinsx" << none;

    tester("self-test over a port")
        << QStringList{"--port", "/dev/parport1", "--self-test", "checkit"}
        << "port=/dev/parport1 self-test=checkit" << ok << none;
    tester("self-test opens no view") << QStringList{"--self-test", "checkit", "--pins"} << ""
                                      << "--self-test opens no window and takes no --pins" << none;
    // Each program is parsed with its own table, so an option of the other one is simply unknown
    // and gets no message of its own.
    tester("--plug is the simulator's") << QStringList{"--plug", "norton"} << ""
                                        << "unknown option: --plug" << none;

    // The simulator's own rows.
    const auto sim = [](const char* name) -> QTestData& {
        return QTest::addRow("sim: %s", name) << QStringLiteral("sim");
    };
    sim("plug") << QStringList{"--plug", "checkit"} << "plug=checkit" << ok << none;
    // Unlike a repeated "--trace", a repeated fault is added to the list. In the joined form only
    // the first equals sign separates the option from its value, so "--plug-fault=11=Inverted"
    // yields "11=Inverted", with its capital letter accepted and kept.
    sim("plug with faults, in order")
        << QStringList{"--plug=norton", "--plug-fault", "13=low", "--plug-fault=11=Inverted",
                       "--plug-fault",  "15=open"}
        << "plug=norton fault=13=low fault=11=Inverted fault=15=open" << ok << none;
    sim("bad plug") << QStringList{"--plug", "2-16"} << ""
                    << "bad pair \"2-16\": pin 16 is no input (the inputs are pins 10, 11, 12, 13 "
                       "and 15)"
                    << none;
    // Pin 2 is an output of the port, and a fault can only be put on one of the five inputs. The
    // next row has a proper input but an unknown kind, and gets the same message.
    sim("fault on an output")
        << QStringList{"--plug-fault", "2=low"} << ""
        << "bad plug fault \"2=low\": give an input pin (10, 11, 12, 13 or 15), =, and high, "
           "low, open or inverted, such as 13=low"
        << none;
    sim("unknown fault") << QStringList{"--plug-fault", "13=loose"} << ""
                         << "bad plug fault \"13=loose\": give an input pin (10, 11, 12, 13 or "
                            "15), =, and high, low, open or inverted, such as 13=low"
                         << none;
    sim("fault without value") << QStringList{"--plug-fault"} << ""
                               << "--plug-fault needs an input and a fault, such as 13=low" << none;

    // The simulator has none of them.
    for (const char* own : {"--pins", "--list-ports", "--direct"})
        QTest::addRow("sim: %s is the tester's", own)
            << "sim" << QStringList{own} << "" << QStringLiteral("unknown option: %1").arg(own)
            << none;
    // Kept apart from the loop above because this option comes with a value; the error names the
    // option alone and not the device after it.
    QTest::newRow("sim: --port is the tester's")
        << "sim" << QStringList{"--port", "/dev/parport0"} << ""
        << "unknown option: --port" << none;
}

void TestOptions::testParse()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, parsed);
    QFETCH(QString, error);
    QFETCH(QStringList, left);

    QStringList rest;
    // The leading colons are needed: QFETCH has just declared a local variable called parsed,
    // which hides the function.
    const Options options = ::parsed(program, args, rest);
    QCOMPARE(options.error, error);
    // A refused command line ends here, as its options and remaining arguments carry no promise.
    if (error.isEmpty()) {
        QCOMPARE(summary(options), parsed);
        QCOMPARE(rest, left);
    }
}

void TestOptions::testQtsDocumentedOptionsAreLeftForQt_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");

    // The options that QGuiApplication's and QApplication's documentation list, as a user
    // types them; each is accepted and left for Qt whole, after one of the programs' own.
    const QList<QStringList> documented{
        {"-platform", "offscreen"},
        {"-platformpluginpath", "/usr/lib/qt6/plugins"},
        {"-platformtheme", "gtk3"},
        {"-plugin", "evdevmouse"},
        {"-qmljsdebugger=port:3768"},
        {"-qwindowgeometry", "442x493+10+10"},
        {"-qwindowicon", "icon.png"},
        {"-qwindowtitle", "Tester"},
        {"-reverse"},
        {"-session", "session-1"},
        {"-display", ":0"},
        {"-geometry", "442x493"},
        {"-style", "fusion"},
        {"-style=fusion"},
        {"-stylesheet", "look.qss"},
        {"-stylesheet=look.qss"},
        {"-widgetcount"},
        {"-nograb"},
        {"-dograb"},
        {"-sync"},
    };
    for (const char* program : {"tester", "sim"})
        for (const QStringList& option : documented)
            QTest::addRow("%s: %s", program, qPrintable(option.join(' ')))
                << QString::fromLatin1(program) << option;
}

void TestOptions::testQtsDocumentedOptionsAreLeftForQt()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);

    QStringList left;
    // The program's own option comes first, so the parser must remove two arguments and then keep
    // everything after them. With "-style fusion" exactly those two words must be left.
    const Options options = parsed(program, QStringList{"--trace", "t.txt"} + args, left);
    QCOMPARE(options.error, QString());
    QCOMPARE(summary(options), QStringLiteral("trace=t.txt"));
    QCOMPARE(left, args);
}

void TestOptions::testHelpNamesEveryOption_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");

    // These are spelled as the help prints them, placeholder included, so a row whose value name
    // is missing or changed is noticed too. The last four belong to Qt and are in neither table.
    const QStringList shared{"--self-test PLUG", "--trace FILE", "--vcd FILE",
                             "-h, --help",       "--version",    "-platform NAME",
                             "-style NAME",      "-reverse",     "-display"};
    QTest::newRow("tester") << "tester"
                            << "tester-paralela"
                            << shared + QStringList{"--port /dev/parportN", "--list-ports",
                                                    "--direct", "--pins"};
    QTest::newRow("sim") << "sim"
                         << "tester-paralela-sim"
                         << shared + QStringList{"--plug PLUG", "--plug-fault PIN=KIND"};
}

void TestOptions::testHelpNamesEveryOption()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    QFETCH(QStringList, options);

    const Program& chosen = programNamed(program);
    QCOMPARE(QLatin1String(chosen.name), name);
    const QString help = usage(chosen);
    QVERIFY2(help.startsWith("Usage: " + name + ' '), qPrintable(help));
    for (const QString& option : options)
        QVERIFY2(help.contains(option), qPrintable(option));
    // Every row of the table, with its short form.
    for (std::span<const OptionRow> rows : {chosen.options, CommandLine::sharedRows()}) {
        for (const OptionRow& row : rows) {
            QVERIFY2(help.contains(QLatin1String(row.name)), row.name);
            // The short name is null for an option without one. Where it exists, both forms must
            // stand together, as in "-h, --help".
            if (row.shortName)
                QVERIFY2(help.contains(QStringLiteral("%1, %2").arg(row.shortName, row.name)),
                         row.shortName);
        }
    }
    // Every exit status is named; a refused port's only where the port can be refused.
    for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "128+N", "129 SIGHUP",
                               "130 SIGINT", "143 SIGTERM"})
        QVERIFY2(help.contains(QLatin1String(status)), status);
    // Comparing two truth values tests both directions: the tester must list status 4 and the
    // simulator must not. The line break and the blanks tie the digit to the start of a status
    // line, so a 4 elsewhere in the text does not count.
    QCOMPARE(help.contains(QLatin1String("\n  4 ")), name == QLatin1String("tester-paralela"));
    // Nothing wider than a terminal.
    for (const QString& line : help.split('\n'))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

void TestOptions::testHelpNamesOnlyItsOptions_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("tester") << "tester";
    QTest::newRow("sim") << "sim";
}

// Every --option the help mentions, the exit statuses' lines included, is one the program
// takes: the simulator's help once listed --list-ports, which it refuses.
void TestOptions::testHelpNamesOnlyItsOptions()
{
    QFETCH(QString, program);
    const Program& chosen = programNamed(program);
    const QString help = usage(chosen);
    // Matches two dashes, a lower-case letter and then as many letters and dashes as follow. From
    // "--plug-fault PIN=KIND" it takes "--plug-fault", not just "--plug", and Qt's options with a
    // single dash are passed over.
    auto mentioned = QRegularExpression(QStringLiteral("--[a-z][a-z-]*")).globalMatch(help);
    while (mentioned.hasNext()) {
        const QString name = mentioned.next().captured();
        bool known = false;
        for (std::span<const OptionRow> rows : {chosen.options, CommandLine::sharedRows()}) {
            for (const OptionRow& row : rows)
                known = known || name == QLatin1String(row.name);
        }
        QVERIFY2(known, qPrintable(name + " is in the help of " + QLatin1String(chosen.name)));
    }
}

void TestOptions::testVersion()
{
    const QString text = CommandLine::versionText(QStringLiteral("tester-paralela-sim"));
    // Only the form is fixed, a name and three numbers with dots between them, so a new version
    // number needs no change here.
    QVERIFY2(QRegularExpression(QStringLiteral("^tester-paralela-sim \\d+\\.\\d+\\.\\d+\\n$"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
}

void TestOptions::testRecordingNamesAreTakenAsBytes_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("joined"); // "--trace=NAME" rather than "--trace NAME"
    for (const char* option : {"--trace", "--vcd"}) {
        QTest::addRow("%s NAME", option) << QString::fromLatin1(option) << false;
        QTest::addRow("%s=NAME", option) << QString::fromLatin1(option) << true;
    }
}

// A file name is the bytes the user gave, whether or not they are valid text in the locale: a
// byte 0xFF is not read as U+FFFD, which would name another file, and empty that one.
void TestOptions::testRecordingNamesAreTakenAsBytes()
{
    QFETCH(QString, option);
    QFETCH(bool, joined);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    // The literal is split because a hexadecimal escape takes every hexadecimal digit that
    // follows, and the "b" of "b.keep" is one. Joined, it would be read as part of the escape; the
    // name below is split for the same reason.
    const QByteArray named = folder + "a\xff"
                                      "b.keep";
    const QByteArray lookAlike = folder + "a\xef\xbf\xbd"
                                          "b.keep"; // U+FFFD in UTF-8
    {
        // The look-alike is made before anything is parsed, in a block of its own, so that it is
        // closed and its five bytes are written before a recording is opened.
        QFile other(QFile::decodeName(lookAlike));
        QVERIFY(other.open(QIODevice::WriteOnly));
        QCOMPARE(other.write("kept\n"), 5);
    }
    // The command line is put together from bytes here and not through parsed(), which takes
    // QStrings: the byte 0xFF would be lost before the parser saw it.
    std::vector<QByteArray> strings{"tester-paralela-sim"};
    if (joined) {
        strings.push_back(option.toLatin1() + '=' + named);
    } else {
        strings.push_back(option.toLatin1());
        strings.push_back(named);
    }
    std::vector<char*> argv;
    for (QByteArray& string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    int argc = int(strings.size());
    const Options options = CommandLine::parse(argc, argv.data(), simulatorProgram().options);
    QCOMPARE(options.error, QString());

    QString error;
    bool opened = false;
    if (option == QLatin1String("--trace")) {
        // The writer gets the path just as the parser stored it, so the test covers the whole way
        // from argument to file. Its result is noted in opened because the writer itself is gone
        // at the end of the block.
        auto trace = TraceWriter::open(options.tracePath, &error);
        opened = trace != nullptr;
    } else {
        auto vcd = VcdWriter::open(options.vcdPath, &error);
        opened = vcd != nullptr;
    }
    QVERIFY2(opened, qPrintable(error));
    struct stat st {};
    // Asks the system for the exact bytes, without Qt's conversion of file names, which could hide
    // the very mistake looked for.
    QVERIFY2(::stat(named.constData(), &st) == 0, "the file named was not made");
    QFile other(QFile::decodeName(lookAlike));
    QVERIFY(other.open(QIODevice::ReadOnly));
    // Had the name been turned into text on the way, the recording would have opened this file and
    // emptied it.
    QCOMPARE(other.readAll(), QByteArray("kept\n"));
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
