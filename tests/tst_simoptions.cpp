/*
 * Checks the simulator's command line as plain functions, with no window or process:
 * parseSimOptions turns a list of arguments into options or an error, simUsage gives the help
 * text, and SimExit::status chooses the exit status. The parsing and status cases are tables whose
 * columns their test fetches by name, so a column and its QFETCH must keep the same name and type.
 */
#include "sim/SimOptions.h"

#include <QTest>

#include <csignal>

class TestSimOptions : public QObject {
    Q_OBJECT

private slots:
    void testParse_data();
    void testParse();
    void testUsageNamesEveryOption();
    void testExitStatus_data();
    void testExitStatus();
};

void TestSimOptions::testParse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QString>("vcd");
    QTest::addColumn<QString>("error"); // empty: accepted

    // A null string compares equal to an empty one in QCOMPARE, so this stands for no path and for
    // no error alike.
    const QString none;
    QTest::newRow("nothing") << QStringList{} << false << none << none << none;
    QTest::newRow("--help") << QStringList{"--help"} << true << none << none << none;
    QTest::newRow("-h") << QStringList{"-h"} << true << none << none << none;
    QTest::newRow("trace") << QStringList{"--trace", "t.txt"} << false << "t.txt" << none << none;
    QTest::newRow("trace=") << QStringList{"--trace=t.txt"} << false << "t.txt" << none << none;
    QTest::newRow("trace to stdout") << QStringList{"--trace", "-"} << false << "-" << none << none;
    QTest::newRow("vcd") << QStringList{"--vcd", "w.vcd"} << false << none << "w.vcd" << none;
    QTest::newRow("vcd=") << QStringList{"--vcd=w.vcd"} << false << none << "w.vcd" << none;
    QTest::newRow("vcd to stdout") << QStringList{"--vcd", "-"} << false << none << "-" << none;
    QTest::newRow("both files") << QStringList{"--vcd", "w.vcd", "--trace", "t.txt"} << false
                                << "t.txt"
                                << "w.vcd" << none;
    QTest::newRow("one to stdout") << QStringList{"--trace", "-", "--vcd", "w.vcd"} << false << "-"
                                   << "w.vcd" << none;
    // A file name is whatever follows the option, so --trace is the path here and no trace is
    // requested.
    QTest::newRow("a file name that looks like an option")
        << QStringList{"--vcd", "--trace"} << false << none << "--trace" << none;

    QTest::newRow("trace without a file") << QStringList{"--trace"} << false << none << none
                                          << "--trace needs a file name (- for standard output)";
    QTest::newRow("vcd without a file") << QStringList{"--vcd"} << false << none << none
                                        << "--vcd needs a file name (- for standard output)";
    // An empty value after the equals sign gets the same message as a value that is absent
    // altogether.
    QTest::newRow("vcd= empty") << QStringList{"--vcd="} << false << none << none
                                << "--vcd needs a file name (- for standard output)";
    QTest::newRow("unknown option") << QStringList{"--vcdfile", "w.vcd"} << false << none << none
                                    << "unknown option: --vcdfile";
    // The two spellings set the same path, so b.txt from the joined form replaces a.txt from the
    // separate one.
    QTest::newRow("an option given twice: the last counts")
        << QStringList{"--trace", "a.txt", "--trace=b.txt"} << false << "b.txt" << none << none;
    QTest::newRow("unknown single-dash option")
        << QStringList{"-x"} << false << none << none << "unknown option: -x";
    // The error names the whole argument, value included, and a valid option before it does not
    // hide it.
    QTest::newRow("unknown option with a value")
        << QStringList{"--trace", "t.txt", "--log=x"} << false << none << none
        << "unknown option: --log=x";
    // There are no positional arguments: a bare word is refused with the same message as an
    // unknown option.
    QTest::newRow("stray argument")
        << QStringList{"w.vcd"} << false << none << none << "unknown option: w.vcd";
    QTest::newRow("both to stdout") << QStringList{"--trace", "-", "--vcd", "-"} << false << "-"
                                    << "-"
                                    << "--trace and --vcd cannot both write to standard output";
}

void TestSimOptions::testParse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, help);
    QFETCH(QString, trace);
    QFETCH(QString, vcd);
    QFETCH(QString, error);

    const SimOptions options = parseSimOptions(arguments);
    QCOMPARE(options.error, error);
    // A refused command line is judged by its message alone. The help and path columns of the
    // error rows are therefore not compared, as with the two "-" of the last row.
    if (!error.isEmpty())
        return;
    QCOMPARE(options.help, help);
    QCOMPARE(options.tracePath, trace);
    QCOMPARE(options.vcdPath, vcd);
}

void TestSimOptions::testUsageNamesEveryOption()
{
    const QString usage = simUsage(QStringLiteral("tester-paralela-sim"));
    // The trailing space makes sure the given program name is followed by something, not merely
    // the start of a longer word.
    QVERIFY(usage.startsWith(QLatin1String("Usage: tester-paralela-sim ")));
    for (const char* option : {"--trace FILE", "--vcd FILE", "--help"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    // Every exit status is named.
    for (const char* status :
         {"\n  0 ", "\n  2 ", "\n  3 ", "128+N", "129 SIGHUP", "130 SIGINT", "143 SIGTERM"})
        QVERIFY2(usage.contains(QLatin1String(status)), status);
}

void TestSimOptions::testExitStatus_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");

    QTest::newRow("closed") << true << 0 << 0;
    // Without a signal, the completeness of the recordings decides between 0 and 3.
    QTest::newRow("a recording failed") << false << 0 << 3;
    // A signal gives 128 plus its number: SIGHUP is 1, hence 129, SIGINT is 2, hence 130, and
    // SIGTERM is 15, hence 143.
    QTest::newRow("SIGHUP") << true << int(SIGHUP) << 129;
    QTest::newRow("SIGINT") << true << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << true << int(SIGTERM) << 143;
    // The failed recording outranks the signal: the result is 3, not 143, so a caller learns that
    // the files are incomplete however the program ended.
    QTest::newRow("SIGTERM after a recording failed") << false << int(SIGTERM) << 3;
}

void TestSimOptions::testExitStatus()
{
    QFETCH(bool, complete);
    QFETCH(int, signal);
    QFETCH(int, status);
    QCOMPARE(SimExit::status(complete, signal), status);
}

// The guiless main creates only a QCoreApplication, which is enough because nothing here touches a
// widget.
QTEST_GUILESS_MAIN(TestSimOptions)
#include "tst_simoptions.moc"
