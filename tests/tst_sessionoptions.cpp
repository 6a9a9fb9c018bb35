/*
 * Builds a writable argc and argv from each row, passes them to SessionOptions::take, and checks
 * both the options it returns and the arguments it leaves behind. The second half matters as much
 * as the first, because what remains is for other parsers and has to keep its order, its program
 * name and its terminating null.
 */
#include "app/SessionOptions.h"

#include <QTest>

#include <vector>

class TestSessionOptions : public QObject {
    Q_OBJECT

private slots:
    void testTake_data();
    void testTake();
};

void TestSessionOptions::testTake_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("pins");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QString>("vcd");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("left"); // for the other parsers, in order

    QTest::newRow("none") << QStringList{} << false << "" << "" << "" << QStringList{};
    QTest::newRow("all three, others kept in order")
        << QStringList{"--port", "/dev/parport1", "--pins", "--trace", "-", "-platform",
                       "offscreen", "--vcd=pins.vcd"}
        << true << "-" << "pins.vcd" << ""
        << QStringList{"--port", "/dev/parport1", "-platform", "offscreen"};
    // The separate form takes the next argument as the file name whatever it looks like, so --pins
    // becomes the path here and pins stays false.
    QTest::newRow("a file named like an option") << QStringList{"--vcd", "--pins"} << false
                                                 << "" << "--pins" << "" << QStringList{};
    QTest::newRow("missing file")
        << QStringList{"--trace"} << false << "" << "" << "--trace needs a file name (- for "
                                                          "standard output)"
        << QStringList{};
    // Taking goes on after an error: --pins is still honoured and removed although the empty
    // --vcd= has already set the message.
    QTest::newRow("empty file") << QStringList{"--vcd=", "--pins"} << true << "" << ""
                                << "--vcd needs a file name (- for standard output)"
                                << QStringList{};
    QTest::newRow("both to standard output")
        << QStringList{"--trace=-", "--vcd", "-"} << false << "-" << "-"
        << "--trace and --vcd cannot both write to standard output" << QStringList{};
    // Names match whole, not by prefix, and unknown arguments are left in place without an error.
    QTest::newRow("a longer name is not ours")
        << QStringList{"--pinsx", "--vcdfile"} << false << "" << "" << ""
        << QStringList{"--pinsx", "--vcdfile"};
}

void TestSessionOptions::testTake()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, pins);
    QFETCH(QString, trace);
    QFETCH(QString, vcd);
    QFETCH(QString, error);
    QFETCH(QStringList, left);

    // The strings own the bytes that argv points into, so storage must be complete before the
    // pointers are taken and must outlive them.
    std::vector<QByteArray> storage{QByteArray("tester-paralela")};
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = int(storage.size());

    const SessionOptions options = SessionOptions::take(argc, argv.data());
    QCOMPARE(options.pins, pins);
    QCOMPARE(options.tracePath, trace);
    QCOMPARE(options.vcdPath, vcd);
    QCOMPARE(options.error, error);
    QStringList rest;
    for (int i = 1; i < argc; ++i)
        rest << QString::fromLocal8Bit(argv[std::size_t(i)]);
    QCOMPARE(rest, left);
    // The null has to move down to the new argc, since parsers may stop at it instead of counting.
    QCOMPARE(argv[std::size_t(argc)], nullptr);
    QCOMPARE(QByteArray(argv[0]), QByteArray("tester-paralela"));
}

QTEST_GUILESS_MAIN(TestSessionOptions)
#include "tst_sessionoptions.moc"
