/*
 * Runs the whole simulator, tester window and pin view together, and drives it with mouse clicks
 * as a user would. A click in the tester writes to the simulated port, and the pin view shows the
 * new levels; a click on an input pin goes the other way, into the status register and both
 * recordings. The recording cases read the files back and compare their lines. A Simulator takes
 * ownership of the trace and waveform writers it is given, and null stands for a recording not
 * wanted.
 */
#include "RecordingFiles.h"
#include "connector/ConnectorGeometry.h"
#include "connector/ConnectorWidget.h"
#include "connector/PinView.h"
#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"
#include "port/ParallelPort.h"
#include "sim/Simulator.h"
#include "window/TesterWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ParallelPort;

class TestSimulator : public QObject {
    Q_OBJECT

private slots:
    void testPinViewStandsBesideTheTester();
    void testPinViewFollowsTheTestersWrites();
    void testRecordingStartsBeforeTheTestersStartUp();
    void testInputClickReachesViewRegisterAndRecordings();
    void testClosingTheTesterEndsTheProgram();
    void testFinishSaysWhetherTheRecordingsAreComplete_data();
    void testFinishSaysWhetherTheRecordingsAreComplete();
};

void TestSimulator::testPinViewStandsBesideTheTester()
{
    Simulator simulator(nullptr, nullptr);
    simulator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&simulator.pinView()));
    // Frame geometry includes the window manager's decoration, so it is read only once the window
    // is on screen.
    const QRect tester = simulator.form().frameGeometry();
    const QRect view = simulator.pinView().frameGeometry();
    // Beside the tester where the screen has room, inside the screen always.
    const QRect available = simulator.form().screen()->availableGeometry();
    QVERIFY(available.contains(view));
    // Standing side by side is required only if the screen is wide enough. With the tester's right
    // edge at 699 and a view 500 wide the sum is 1223: an available right edge of 1279 demands it,
    // while 1023 leaves only the check that the view is on the screen.
    if (tester.right() + 24 + view.width() <= available.right()) {
        QVERIFY(!tester.intersects(view));
        QVERIFY(view.left() > tester.right());
    }
    QCOMPARE(simulator.pinView().windowTitle(), QStringLiteral("DB-25 connector"));
}

void TestSimulator::testPinViewFollowsTheTestersWrites()
{
    Simulator simulator(nullptr, nullptr);
    simulator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&simulator.form()));
    const PinView& view = simulator.pinView();
    const auto highPins = [&] {
        QList<int> pins;
        // Only outputs are collected; the inputs read high when idle and would fill every list.
        // The pins come in the order of OutputPins, which the expected lists rely on.
        for (int pin : OutputPins) {
            if (view.shownLevel(pin))
                pins << pin;
        }
        return pins;
    };
    // The start-up idles the port.
    QCOMPARE(highPins(), QList<int>{});

    const auto click = [&](const char* name) {
        // Buttons are found by object name, so renaming one in the window breaks this test. The
        // click is handled before mouseClick returns, and the levels can be compared straight
        // away.
        auto* button = simulator.form().findChild<QAbstractButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    click("BtnInit");
    QCOMPARE(highPins(), QList<int>{16});
    // The third data line is D2 on pin 4, as D0 is on pin 2. Pin 16 stays high: a data button
    // leaves the control lines alone.
    click("BtnLED3");
    QCOMPARE(highPins(), (QList<int>{4, 16}));
    // Raises the four control lines and no data line; pin 4, lit just before, goes low again.
    click("BtnAllON");
    QCOMPARE(highPins(), (QList<int>{1, 14, 16, 17}));
}

void TestSimulator::testRecordingStartsBeforeTheTestersStartUp()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pins.vcd"));
    {
        QString error;
        auto vcd = VcdWriter::open(path, &error);
        QVERIFY2(vcd, qPrintable(error));
        // The simulator is built but never shown, so the changes found below come from its
        // construction. Leaving the block destroys it together with its writer, before the file is
        // read.
        Simulator simulator(nullptr, std::move(vcd));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // After the power-on levels, the start-up's idle drops the three inverted control lines.
    const qsizetype dumpEnd = lines.indexOf("$end", lines.indexOf("$dumpvars"));
    QVERIFY(dumpEnd > 0);
    QVERIFY(lines.at(dumpEnd + 1).startsWith('#'));
    // The digit is the new level, the letter the signal's code in the file. The fourth control
    // line, Init, is not inverted and is already low at power-on, so it records no change.
    QCOMPARE(lines.mid(dumpEnd + 2, 3), (QList<QByteArray>{"0i", "0j", "0l"}));
}

void TestSimulator::testInputClickReachesViewRegisterAndRecordings()
{
    RecordingFiles files;
    QVERIFY2(files.trace && files.vcd, qPrintable(files.error));
    // The writers are moved out of files below, but the paths are references into it and are still
    // needed once the simulator is gone.
    const QString& tracePath = files.tracePath;
    const QString& vcdPath = files.vcdPath;
    {
        Simulator simulator(std::move(files.trace), std::move(files.vcd));
        simulator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&simulator.pinView()));
        ConnectorWidget* connector = simulator.pinView().connector();
        const auto click = [connector](int pin) {
            QTest::mouseClick(connector, Qt::LeftButton, {},
                              ConnectorGeometry::pinCentre(pin).toPoint());
        };
        click(15);
        QVERIFY(!simulator.pinView().shownLevel(15));
        // Idle is 0x7F: the inputs are high, and Busy, which the register inverts, shows as 0 in
        // bit 7. nError is bit 3, so pulling it low gives 0x77.
        QCOMPARE(simulator.port().statusRegister(), quint8(0x77));
        click(11);
        QVERIFY(!simulator.pinView().shownLevel(11));
        // Busy going low sets bit 7 because of the inversion: 0x77 becomes 0xF7. Raising nError
        // again then adds 0x08 and gives 0xFF.
        QCOMPARE(simulator.port().statusRegister(), quint8(0xF7));
        click(15);
        QVERIFY(simulator.pinView().shownLevel(15));
        QCOMPARE(simulator.port().statusRegister(), quint8(0xFF));
        QVERIFY(simulator.finish());
    }
    QFile traceFile(tracePath);
    QVERIFY(traceFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> traced = traceFile.readAll().trimmed().split('\n');
    // Only the last three lines are compared, since the start-up's own entries come before them.
    QCOMPARE(traced.mid(traced.size() - 3),
             (QList<QByteArray>{"switch pin15_nError 0", "switch pin11_Busy 0",
                                "switch pin15_nError 1"}));

    // In the waveform, after the start-up's idle: nError falls, Busy falls, nError rises.
    QFile vcdFile(vcdPath);
    QVERIFY(vcdFile.open(QIODevice::ReadOnly));
    QList<QByteArray> changes;
    for (const QByteArray& line : vcdFile.readAll().split('\n')) {
        if (line == "0q" || line == "1q" || line == "0n" || line == "1n")
            changes << line;
    }
    // The first two entries are the initial levels of Busy (n) and nError (q), both high; the
    // three clicks follow in the order they were made.
    QCOMPARE(changes, (QList<QByteArray>{"1n", "1q", "0q", "0n", "1q"}));
}

void TestSimulator::testClosingTheTesterEndsTheProgram()
{
    Simulator simulator(nullptr, nullptr);
    simulator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&simulator.pinView()));
    // The pin view is still open when the tester closes; the event loop ends all the same.
    QTimer::singleShot(0, &simulator.form(), &QWidget::close);
    // Keeps a program that does not end from hanging the test: after five seconds the loop exits
    // with 1 and the comparison below fails.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestSimulator::testFinishSaysWhetherTheRecordingsAreComplete_data()
{
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QString>("vcd");
    QTest::addColumn<bool>("complete");

    QTest::newRow("both written") << "trace.txt"
                                  << "pins.vcd" << true;
    // On Linux /dev/full can be opened, but writing to it fails for lack of space. Opening the
    // writer therefore succeeds, and the loss has to show in what finish() returns.
    QTest::newRow("the trace on a full device") << "/dev/full"
                                                << "pins.vcd" << false;
    QTest::newRow("the waveform on a full device") << "trace.txt"
                                                   << "/dev/full" << false;
}

void TestSimulator::testFinishSaysWhetherTheRecordingsAreComplete()
{
    QFETCH(QString, trace);
    QFETCH(QString, vcd);
    QFETCH(bool, complete);

    QTemporaryDir dir;
    const auto inDir = [&dir](const QString& name) {
        // An absolute name is used as it is, which lets /dev/full through; other names go into the
        // temporary directory.
        return name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);
    };
    QString error;
    auto traceWriter = TraceWriter::open(inDir(trace), &error);
    QVERIFY2(traceWriter, qPrintable(error));
    auto vcdWriter = VcdWriter::open(inDir(vcd), &error);
    QVERIFY2(vcdWriter, qPrintable(error));
    Simulator simulator(std::move(traceWriter), std::move(vcdWriter));
    simulator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&simulator.form()));
    QCOMPARE(simulator.finish(), complete);
    // This also runs for the row whose trace fails: a lost trace must not keep the waveform from
    // being completed.
    if (!vcd.startsWith(QLatin1Char('/'))) {
        // The waveform has its end time after the start-up's changes.
        QFile file(inDir(vcd));
        // The simulator is still alive here, so finish() itself must have brought the waveform's
        // last lines into the file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        // The last line is a timestamp with no change after it. Were the line before it the $end
        // of the initial values, the start-up's changes would be missing.
        QVERIFY(lines.constLast().startsWith('#'));
        QVERIFY(lines.at(lines.size() - 2) != "$end");
    }
}

// Widgets need a full QApplication, hence not the GUI-less main.
QTEST_MAIN(TestSimulator)
#include "tst_simulator.moc"
