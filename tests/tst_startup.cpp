// Whole processes through the shared start-up path: a termination signal ends them promptly in
// every state, boxes open included, with 128 + the signal's number; a misspelt option is
// refused by name with status 2, by both programs.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

// Generous: the machine may be loaded. A program that ignores the signal never ends at all.
constexpr int StartBoundMs = 60000;
constexpr int EndBoundMs = 20000;

// The children get the test's own environment with only the platform plugin changed, so that their
// windows and boxes open without a display.
QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// A missing directory gives an empty list and so counts as no port. Device nodes are listed only
// under QDir::System; QDir::Files would miss them.
bool machineHasAPort()
{
    return !QDir(QStringLiteral("/proc/sys/dev/parport")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty() ||
           !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("parport*")}, QDir::System).isEmpty();
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void testSignalEndsEveryState_data();
    void testSignalEndsEveryState();
    void testMisspeltOptionIsRefused_data();
    void testMisspeltOptionIsRefused();
};

// Three signals by five states, fifteen rows. The signal goes out as soon as the ready text is
// seen, so that text fixes the moment under test.
void TestStartup::testSignalEndsEveryState_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("ready"); // the line on standard error that says the state is on
    QTest::addColumn<int>("signal");

    const QString tester = QStringLiteral(TESTER_PARALELA);
    const QString standIn = QStringLiteral(STARTUP_STANDIN);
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

void TestStartup::testSignalEndsEveryState()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, ready);
    QFETCH(int, signal);
    if (program == QLatin1String(TESTER_PARALELA) && machineHasAPort())
        QSKIP("this machine has a parallel port, which the tester would use");

    // A QVERIFY or QCOMPARE that fails returns from the test; the QProcess destructor then kills a
    // child still running, so none outlives its row.
    QProcess process;
    process.setProcessEnvironment(offscreen());
    // waitForReadyRead watches the current read channel alone. Left at standard output, it would
    // sleep out its full second while the awaited line lay on standard error.
    process.setReadChannel(QProcess::StandardError);
    process.start(program, args);
    QVERIFY2(process.waitForStarted(StartBoundMs), qPrintable(process.errorString()));
    QByteArray said;
    QElapsedTimer waiting;
    waiting.start();
    // The text may come in pieces, so it is gathered and searched as a whole. The one-second
    // slices let the child's end and the deadline be checked while nothing is printed.
    while (!said.contains(ready.toLocal8Bit()) && process.state() == QProcess::Running &&
           waiting.elapsed() < StartBoundMs) {
        process.waitForReadyRead(1000);
        said += process.readAllStandardError();
    }
    QVERIFY2(said.contains(ready.toLocal8Bit()),
             qPrintable(QStringLiteral("waited for \"%1\" on standard error, got: %2")
                            .arg(ready, QString::fromLocal8Bit(said))));

    // Sent only after the ready text: a signal that came before the program had its handler would
    // kill it by default action, and the exit status below would be CrashExit.
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY2(process.waitForFinished(EndBoundMs),
             qPrintable(QStringLiteral("still running %1 ms after signal %2")
                            .arg(EndBoundMs)
                            .arg(signal)));
    // A process killed by the signal itself is reported as CrashExit. NormalExit with 128 + signal
    // means that the program caught it and left by its own exit: 143 for SIGTERM (15), 130 for
    // SIGINT (2), 129 for SIGHUP (1).
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + signal);
}

void TestStartup::testMisspeltOptionIsRefused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    // What the message has to name: the whole argument with its value for --prot=/dev/parport1,
    // but for -port only the option, not the path after it.
    QTest::addColumn<QString>("named");

    for (const auto& [name, program] :
         {std::pair{"tester", TESTER_PARALELA}, std::pair{"sim", TESTER_PARALELA_SIM}}) {
        QTest::addRow("%s --prot=", name)
            << program << QStringList{"--prot=/dev/parport1"} << "--prot=/dev/parport1";
        QTest::addRow("%s -port", name)
            << program << QStringList{"-port", "/dev/parport1"} << "-port";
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
    // A program that cannot start fails here too, as this wait then returns false.
    QVERIFY2(process.waitForFinished(StartBoundMs),
             qPrintable(QStringLiteral("%1 did not end").arg(program)));
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(said.contains(QStringLiteral("unknown option: ") + named), qPrintable(said));
    QVERIFY2(process.readAllStandardOutput().isEmpty(), "nothing on standard output");
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
