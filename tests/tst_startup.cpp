// Whole processes through the shared start-up path: a termination signal ends them promptly in
// every state, boxes open included, with 128 + the signal's number; a misspelt option is
// refused by name with status 2, by both programs; --self-test's exit statuses.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Generous: the machine may be loaded. A program that ignores the signal never ends at all.
constexpr int StartBoundMs = 60000;
// Counted from the sending of the signal, once the program has said it is in its state, so a slow
// start does not use up this time.
constexpr int EndBoundMs = 20000;

// Copies the test's own environment and replaces only the platform plugin, so that a child can
// build its windows and boxes on a machine without a display.
QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Either sign is enough: a subdirectory of the parport directory in /proc, or a parport* node in
// /dev. A directory that does not exist lists as empty and so counts as no port. QDir::System is
// needed because Qt leaves device nodes out of a listing without it.
bool machineHasAPort()
{
    return !QDir(QStringLiteral("/proc/sys/dev/parport"))
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                .isEmpty() ||
           !QDir(QStringLiteral("/dev"))
                .entryList({QStringLiteral("parport*")}, QDir::System)
                .isEmpty();
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the one of the same name ending in _data: that one fills the
    // table, then the test runs once for each row. A renamed slot needs its partner renamed too.
    void testSignalEndsEveryState_data();
    void testSignalEndsEveryState();
    void testMisspeltOptionIsRefused_data();
    void testMisspeltOptionIsRefused();
    void testSelfTestExitStatus_data();
    void testSelfTestExitStatus();
    void testSelfTestTracePutsRegistersBack();
};

void TestStartup::testSignalEndsEveryState_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("ready"); // the line on standard error that says the state is on
    QTest::addColumn<int>("signal");

    const QString tester = QStringLiteral(TESTER_PARALELA);
    const QString standIn = QStringLiteral(STARTUP_STANDIN);
    // std::pair deduces const char* from the literals, although their lengths differ, so the three
    // pairs share one type and can stand in one braced list.
    for (const auto& [name, signal] : {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGINT", SIGINT},
                                       std::pair{"SIGHUP", SIGHUP}}) {
        // With no port, the tester's window refuses to start and its report box opens while
        // the window is still being built; the advice goes to standard error first.
        QTest::addRow("tester, start-up box open, %s", name)
            << tester << QStringList{} << "tester-paralela: " << signal;
        QTest::addRow("start-up box open, %s", name)
            << standIn << QStringList{"box-at-start"} << "box open" << signal;
        QTest::addRow("later box open, %s", name)
            << standIn << QStringList{"box-later"} << "box open" << signal;
        QTest::addRow("before the window, %s", name)
            << standIn << QStringList{"before-window"} << "before the window" << signal;
        QTest::addRow("window open, %s", name)
            << standIn << QStringList{"window"} << "window open" << signal;
    }
}

// Starts the program, collects its standard error until the row's ready text shows, sends the
// signal, then checks how the process ended. Waiting for the text matters: a signal sent earlier
// would test some other state than the row names.
void TestStartup::testSignalEndsEveryState()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, ready);
    QFETCH(int, signal);
    if (program == QLatin1String(TESTER_PARALELA) && machineHasAPort())
        QSKIP("this machine has a parallel port, which the tester would use");

    QProcess process;
    process.setProcessEnvironment(offscreen());
    // waitForReadyRead() watches the current read channel, which is standard output by default.
    // Without this line, text on standard error would not wake the loop below.
    process.setReadChannel(QProcess::StandardError);
    process.start(program, args);
    QVERIFY2(process.waitForStarted(StartBoundMs), qPrintable(process.errorString()));
    QByteArray said;
    QElapsedTimer waiting;
    waiting.start();
    // The output is gathered in one buffer because the ready text may arrive in pieces. The loop
    // also stops when the process ends or the time is up, so the text is checked again after it.
    while (!said.contains(ready.toLocal8Bit()) && process.state() == QProcess::Running &&
           waiting.elapsed() < StartBoundMs) {
        // Waiting at most a second at a time lets the loop look again at the process state and the
        // clock while the program is silent.
        process.waitForReadyRead(1000);
        said += process.readAllStandardError();
    }
    QVERIFY2(said.contains(ready.toLocal8Bit()),
             qPrintable(QStringLiteral("waited for \"%1\" on standard error, got: %2")
                            .arg(ready, QString::fromLocal8Bit(said))));

    // A result of 0 says only that the signal was sent. What the program made of it shows in the
    // checks that follow.
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY2(
        process.waitForFinished(EndBoundMs),
        qPrintable(
            QStringLiteral("still running %1 ms after signal %2").arg(EndBoundMs).arg(signal)));
    // A process killed by the signal's default action would be reported as CrashExit. NormalExit
    // means that the program caught the signal and left by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // For example 143 for SIGTERM (15), 130 for SIGINT (2) and 129 for SIGHUP (1).
    QCOMPARE(process.exitCode(), 128 + signal);
}

void TestStartup::testMisspeltOptionIsRefused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");

    for (const auto& [name, program] :
         {std::pair{"tester", TESTER_PARALELA}, std::pair{"sim", TESTER_PARALELA_SIM}}) {
        // The argument is expected back whole, its value included.
        QTest::addRow("%s --prot=", name)
            << program << QStringList{"--prot=/dev/parport1"} << "--prot=/dev/parport1";
        // One dash instead of two is refused as well, and the option is named, not the value after
        // it.
        QTest::addRow("%s -port", name)
            << program << QStringList{"-port", "/dev/parport1"} << "-port";
        // The tester has an option --pins, so this row also shows that a shortened name is not
        // accepted.
        QTest::addRow("%s --pin", name) << program << QStringList{"--pin"} << "--pin";
        QTest::addRow("%s --lsit-ports", name)
            << program << QStringList{"--lsit-ports"} << "--lsit-ports";
        QTest::addRow("%s foo", name) << program << QStringList{"foo"} << "foo";
    }
}

void TestStartup::testMisspeltOptionIsRefused()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, named);

    QProcess process;
    process.setProcessEnvironment(offscreen());
    process.start(program, args);
    // The bound covers the whole run, since a refused option must end the program without any
    // signal. A program that cannot be started fails here too.
    QVERIFY2(process.waitForFinished(StartBoundMs),
             qPrintable(QStringLiteral("%1 did not end").arg(program)));
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    // The words before the name fix where it begins: "--port" in the message would not satisfy the
    // "-port" row. Text after the name is allowed.
    QVERIFY2(said.contains(QStringLiteral("unknown option: ") + named), qPrintable(said));
    QVERIFY2(process.readAllStandardOutput().isEmpty(), "nothing on standard output");
}

// The rows expect 0 when every connection follows, 1 when the test ran and found a fault or no
// plug, 2 when the command line is refused, and 4 when there is no port.
void TestStartup::testSelfTestExitStatus_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // a line of standard output; empty: nothing there
    QTest::addColumn<QString>("err"); // a part of standard error; empty: nothing there

    const QString sim = QStringLiteral(TESTER_PARALELA_SIM);
    const QString tester = QStringLiteral(TESTER_PARALELA);
    QTest::newRow("sim healthy norton")
        << sim << QStringList{"--plug", "norton", "--self-test", "norton"} << 0
        << "passed: all 5 connections follow"
        << "";
    QTest::newRow("sim healthy own plug, = forms")
        << sim << QStringList{"--plug=17-11,2-10", "--self-test=17-11,2-10"} << 0
        << "pin 17 (nSelectIn) → pin 11 (Busy): follows"
        << "";
    QTest::newRow("sim checkit, Select stuck low")
        << sim
        << QStringList{"--plug", "checkit", "--plug-fault", "13=low", "--self-test", "checkit"} << 1
        << "pin 1 (nStrobe) → pin 13 (Select): stuck low"
        << "";
    // The option is given twice, once in each form, and both faults must count: pins 15 and 11
    // fail, hence 2 of 5.
    QTest::newRow("sim two faults") << sim << QStringList{"--plug",
                                                          "norton",
                                                          "--plug-fault",
                                                          "15=open",
                                                          "--plug-fault=11=inverted",
                                                          "--self-test",
                                                          "norton"}
                                    << 1 << "FAILED: 2 of 5 connections do not follow"
                                    << "";
    QTest::newRow("sim no plug")
        << sim << QStringList{"--self-test", "norton"} << 1
        << "no plug found: no input follows any output (is the norton plug fitted?)"
        << "";
    QTest::newRow("sim unknown plug") << sim << QStringList{"--self-test", "laplink"} << 2 << ""
                                      << "unknown plug \"laplink\"";
    // The first pair is well formed. The bad second one must still refuse the whole list before
    // anything is printed.
    QTest::newRow("sim bad pair") << sim << QStringList{"--self-test", "2-15,18-13"} << 2 << ""
                                  << "bad pair \"18-13\": pin 18 is no output";
    QTest::newRow("sim bad plug") << sim << QStringList{"--plug", "3-3", "--self-test", "norton"}
                                  << 2 << ""
                                  << "bad pair \"3-3\"";
    QTest::newRow("sim bad fault")
        << sim << QStringList{"--plug-fault", "9=low", "--self-test", "norton"} << 2 << ""
        << "bad plug fault \"9=low\"";
    QTest::newRow("sim self-test without plug name") << sim << QStringList{"--self-test"} << 2 << ""
                                                     << "--self-test needs a plug";
    // This row is not skipped on a machine with a port, and without one it still expects 2 rather
    // than 4, so the plug's name must be refused before the port matters.
    QTest::newRow("tester unknown plug")
        << tester << QStringList{"--self-test", "laplink"} << 2 << ""
        << "unknown plug";
    QTest::newRow("tester self-test with --pins")
        << tester << QStringList{"--self-test", "norton", "--pins"} << 2 << ""
        << "--self-test opens no window";
    // On a machine without a parallel port the test cannot start: the port's status, 4.
    QTest::newRow("tester without a port")
        << tester << QStringList{"--self-test", "norton"} << 4 << ""
        << "No parallel port was found";
}

void TestStartup::testSelfTestExitStatus()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // Status 4 singles out the row that needs a machine without a port. The tester's other rows
    // expect a refusal and run anywhere.
    if (program == QLatin1String(TESTER_PARALELA) && status == 4 && machineHasAPort())
        QSKIP("this machine has a parallel port, which tests never open");
    QProcess process;
    // No display at all: the test opens no window.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An inherited value such as offscreen would let a program that needs a display start after
    // all, and hide the mistake.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    QVERIFY2(process.waitForFinished(StartBoundMs),
             qPrintable(QStringLiteral("%1 did not end").arg(program)));
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());
    // Read as UTF-8 because the expected lines contain an arrow, whatever the locale is.
    const QString printed = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The message carries both outputs, which a plain comparison of the numbers would not show.
    // Passing the two texts in one arg() call keeps a percent sign in the first from being taken
    // for a place marker.
    QVERIFY2(process.exitCode() == status,
             qPrintable(QStringLiteral("status %1, not %2\nout:\n%3\nerr:\n%4")
                            .arg(process.exitCode())
                            .arg(status)
                            .arg(printed, said)));
    // Standard output must hold the expected text as a complete line, while for standard error a
    // part is enough. An empty expectation demands silence.
    if (out.isEmpty())
        QVERIFY2(printed.isEmpty(), qPrintable(printed));
    else
        QVERIFY2(printed.split(QLatin1Char('\n')).contains(out), qPrintable(printed));
    if (err.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said));
    else
        QVERIFY2(said.contains(err), qPrintable(said));
}

void TestStartup::testSelfTestTracePutsRegistersBack()
{
    // The trace records the test's own accesses: the registers read first, the walk, and the
    // same two registers written back last.
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace"));
    const QString vcd = dir.filePath(QStringLiteral("vcd"));
    QProcess process;
    process.start(QStringLiteral(TESTER_PARALELA_SIM),
                  {"--plug", "checkit", "--self-test", "checkit", "--trace", trace, "--vcd", vcd});
    QVERIFY2(process.waitForFinished(StartBoundMs), "the simulator did not end");
    QCOMPARE(process.exitCode(), 0);
    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Also guards the indexing below, which takes the first two and the last two lines.
    QVERIFY2(lines.size() > 10, qPrintable(lines.join(QLatin1Char('\n'))));
    // The reads are 16 bits wide, with the lower address in the low byte. The word at 0x0378 thus
    // has the data register in its last two digits, and the word at 0x0379 has the control
    // register, 0x037a, in its first two.
    const QRegularExpression in(QStringLiteral("^in 0x0378 0x..(..)$"));
    const QRegularExpression inControl(QStringLiteral("^in 0x0379 0x(..)..$"));
    const auto data = in.match(lines[0]);
    const auto control = inControl.match(lines[1]);
    QVERIFY2(data.hasMatch() && control.hasMatch(), qPrintable(lines.join(QLatin1Char('\n'))));
    // Only the low six bits are expected back: a control byte read as 0xcb is written as 0x0b.
    const int controlBits = control.captured(1).toInt(nullptr, 16) & 0x3F;
    // Each write carries its byte in both halves of the word, and arg() fills both markers at
    // once: data 0x5a would give 0x5a5a. Data is restored before control.
    QCOMPARE(lines[lines.size() - 2], QStringLiteral("out 0x0378 0x%1%1").arg(data.captured(1)));
    QCOMPARE(lines.last(),
             QStringLiteral("out 0x037a 0x%1%1").arg(controlBits, 2, 16, QLatin1Char('0')));
    // Walking over Strobe wrote its control code: pin 1 alone high of the four.
    QVERIFY2(lines.contains(QStringLiteral("out 0x037a 0x0a0a")),
             qPrintable(lines.join(QLatin1Char('\n'))));
    // This keyword closes the header of a VCD file, so finding it shows that the header reached
    // the disk before the process ended.
    QFile waveform(vcd);
    QVERIFY(waveform.open(QIODevice::ReadOnly));
    QVERIFY(waveform.readAll().contains("$enddefinitions"));
}

// The test itself needs no display, as windows are opened only by the processes it starts.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
