// The self-test asked for from the connector view, in the simulator and in the real tester's
// session: the verdict and the rings on the connector, the port put back to what the window
// last wrote, and the refusal while the running light is on.
#include "PortTrace.h"
#include "app/TesterSession.h"
#include "connector/ConnectorGeometry.h"
#include "connector/ConnectorWidget.h"
#include "connector/PinView.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"
#include "sim/Simulator.h"
#include "widgets/LedIndicator.h"
#include "window/TesterWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ParallelPort;

namespace {

void click(QWidget& window, const char* name)
{
    // A wrong name fails the test here, but the check returns from this helper only and the
    // calling test runs on. The same holds for the check in runFromView.
    auto* button = window.findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs the self-test with @p plug as a user does: types the plug and presses the button.
void runFromView(PinView& view, const QString& plug)
{
    auto* box = view.findChild<QLineEdit*>(QStringLiteral("selfTestPlug"));
    auto* run = view.findChild<QPushButton*>(QStringLiteral("runSelfTest"));
    QVERIFY2(box && run, "the view has its self-test row");
    box->setText(plug);
    QTest::mouseClick(run, Qt::LeftButton);
}

// The twelve indicators of the window, "1" lit, in the panels' order.
QString indicators(TForm1& form)
{
    // After clicks on BtnLED1, BtnLED7, BtnStrobe and BtnInit from idle this reads "100000101010":
    // eight data LEDs, then the four control lines. An indicator that is not found counts as
    // unlit.
    QString lit;
    for (const char* name : {"LED1", "LED2", "LED3", "LED4", "LED5", "LED6", "LED7", "LED8",
                             "Strobe", "AFeed", "Init", "SLCT"}) {
        auto* led = form.findChild<ThhALed*>(QLatin1String(name));
        lit += led && led->Value() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return lit;
}

// The rings on the connector: "13 red", "3 green"…, by pin.
QStringList rings(const ConnectorWidget& connector)
{
    QStringList marks;
    for (const auto& mark : connector.testMarks())
        marks << QStringLiteral("%1 %2").arg(mark.pin).arg(mark.passed ? "green" : "red");
    // The order is that of text, not of numbers, so "10 green" comes before "2 green". Expected
    // lists must be written the same way.
    marks.sort();
    return marks;
}

SimulatorOptions plugged(const QString& plug, const QStringList& faults = {})
{
    // Only the plug and its faults are named; the other options keep their defaults.
    return {.plug = plug, .plugFaults = faults};
}

} // namespace

class TestWindowSelfTest : public QObject {
    Q_OBJECT

private slots:
    void testRegistersAndIndicatorsKept_data();
    void testRegistersAndIndicatorsKept();
    void testFaultIsDrawnOnTheConnector();
    void testNoPlugMarksNothing();
    void testRefusedWhileTheEffectRuns();
    void testBadPlugTypedIsSaid();
    void testPluggedInputIsNoSwitch();
    void testTesterSessionPutsThePortBack();
};

void TestWindowSelfTest::testRegistersAndIndicatorsKept_data()
{
    QTest::addColumn<QString>("plug");
    // The clicks give the registers different contents before the run, so that putting back a
    // fixed idle state would not be enough to pass.
    QTest::addColumn<QStringList>("clicks"); // what the user did in the window before

    QTest::newRow("norton, idle") << "norton" << QStringList();
    QTest::newRow("norton, lines lit")
        << "norton" << QStringList{"BtnLED1", "BtnLED7", "BtnStrobe", "BtnInit"};
    QTest::newRow("checkit, all on") << "checkit" << QStringList{"BtnAllON"};
    QTest::newRow("checkit, some") << "checkit" << QStringList{"BtnLED3", "BtnSLCT", "BtnAutoF"};
}

void TestWindowSelfTest::testRegistersAndIndicatorsKept()
{
    QFETCH(QString, plug);
    QFETCH(QStringList, clicks);

    Simulator simulator(nullptr, nullptr, plugged(plug));
    simulator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&simulator.form()));
    for (const QString& name : clicks)
        click(simulator.form(), qPrintable(name));
    // Taken after the clicks and before the run: registers, indicators and the view's levels are
    // three separate records of the state, and each is compared afterwards.
    const quint8 data = simulator.port().dataRegister();
    const quint8 control = simulator.port().controlRegister();
    const QString lit = indicators(simulator.form());
    QList<int> levels;
    for (int pin : OutputPins)
        levels << simulator.pinView().shownLevel(pin);

    runFromView(simulator.pinView(), plug);
    // Only the first line is compared; the verdict may go on with further lines. Both plugs used
    // here have five connections.
    QCOMPARE(simulator.pinView().selfTestVerdict().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("passed: all 5 connections follow"));
    QCOMPARE(simulator.port().dataRegister(), data);
    QCOMPARE(simulator.port().controlRegister(), control);
    QCOMPARE(indicators(simulator.form()), lit);
    QList<int> after;
    for (int pin : OutputPins)
        after << simulator.pinView().shownLevel(pin);
    QCOMPARE(after, levels);
    // The window goes on from where it was: its next click toggles as before.
    click(simulator.form(), "BtnLED2");
    // BtnLED2 drives D1, which is bit 1. With LED1 and LED7 lit the register goes from 0x41 to
    // 0x43, and with all lit from 0xFF to 0xFD. A window that had lost track of its last write
    // would give another value.
    QCOMPARE(simulator.port().dataRegister(), quint8(data ^ 0x02));
}

void TestWindowSelfTest::testFaultIsDrawnOnTheConnector()
{
    // The fault holds pin 13 low whatever pin 3 drives, which breaks one of the plug's five wires.
    Simulator simulator(nullptr, nullptr, plugged(QStringLiteral("norton"), {"13=low"}));
    simulator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&simulator.pinView()));
    runFromView(simulator.pinView(), QStringLiteral("norton"));
    const ConnectorWidget& connector = *simulator.pinView().connector();
    // A wire marks both of its ends, so the broken one gives two red rings, 3 and 13, and the
    // other four give eight green ones.
    QCOMPARE(rings(connector),
             (QStringList{"10 green", "11 green", "12 green", "13 red", "15 green", "2 green",
                          "3 red", "4 green", "5 green", "6 green"}));
    QCOMPARE(connector.testText(13), QStringLiteral("pin 3 (D1) → pin 13 (Select): stuck low"));
    QVERIFY2(
        connector.accessibleDescription().contains(QStringLiteral("pin 13 (Select): stuck low")),
        qPrintable(connector.accessibleDescription()));
    // Pin 7 belongs to no wire of this plug, so it has no result to show.
    QVERIFY(connector.testText(7).isEmpty());
    QVERIFY(simulator.pinView().selfTestVerdict().startsWith(
        QStringLiteral("FAILED: 1 of 5 connections do not follow")));
    // The plug's wires are drawn: the view knows all five.
    QCOMPARE(connector.plugWires().size(), std::size_t(5));
}

void TestWindowSelfTest::testNoPlugMarksNothing()
{
    Simulator simulator(nullptr, nullptr);
    simulator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&simulator.pinView()));
    // The typed plug says which wires to look for, but nothing is fitted. When no input follows at
    // all, the verdict is a missing plug and not five failures, so no pin is marked.
    runFromView(simulator.pinView(), QStringLiteral("checkit"));
    QCOMPARE(simulator.pinView().selfTestVerdict(),
             QStringLiteral("no plug found: no input follows any output (is the checkit plug "
                            "fitted?)"));
    QVERIFY(simulator.pinView().connector()->testMarks().empty());
    // The run has driven the outputs by now, so this shows that the idle control value was put
    // back even though the test found nothing.
    QCOMPARE(simulator.port().controlRegister(), ControlAllOff);
}

void TestWindowSelfTest::testRefusedWhileTheEffectRuns()
{
    Simulator simulator(nullptr, nullptr, plugged(QStringLiteral("norton")));
    simulator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&simulator.form()));
    click(simulator.form(), "spBtnLEDs");
    QVERIFY(simulator.form().Timer1()->isActive());
    int accesses = 0;
    simulator.port().addObserver([&accesses](const PortOperation&) { ++accesses; });
    runFromView(simulator.pinView(), QStringLiteral("norton"));
    // The refusal must come before the first access: not even a read may disturb the running
    // light.
    QCOMPARE(accesses, 0);
    QCOMPARE(simulator.pinView().selfTestVerdict(),
             QStringLiteral("The self-test cannot run while the running light is on: stop the "
                            "effect first."));
    QVERIFY(simulator.pinView().connector()->testMarks().empty());
    // Stopped, the test runs.
    click(simulator.form(), "spBtnLEDs");
    QVERIFY(!simulator.form().Timer1()->isActive());
    runFromView(simulator.pinView(), QStringLiteral("norton"));
    QVERIFY(accesses > 0);
    QVERIFY(simulator.pinView().selfTestVerdict().startsWith(QStringLiteral("passed")));
}

void TestWindowSelfTest::testBadPlugTypedIsSaid()
{
    Simulator simulator(nullptr, nullptr);
    simulator.show();
    // In a pair the output comes first and the input second. Pin 3 is the data line D1, so it
    // cannot be the second. The complaint appears as the verdict, where the user is looking.
    runFromView(simulator.pinView(), QStringLiteral("2-3"));
    QVERIFY2(simulator.pinView().selfTestVerdict().startsWith(
                 QStringLiteral("bad pair \"2-3\": pin 3 is no input")),
             qPrintable(simulator.pinView().selfTestVerdict()));
}

void TestWindowSelfTest::testPluggedInputIsNoSwitch()
{
    // With a plug of one wire, 2 to 15: pin 15 follows D0 and a click on it changes nothing;
    // pin 13 is still a switch.
    Simulator simulator(nullptr, nullptr, plugged(QStringLiteral("2-15")));
    simulator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&simulator.pinView()));
    ConnectorWidget& connector = *simulator.pinView().connector();
    // Clicks at the pin's drawn centre, so the widget has to find the pin from the position as it
    // does for a user.
    const auto clickPin = [&connector](int pin) {
        QTest::mouseClick(&connector, Qt::LeftButton, {},
                          ConnectorGeometry::pinCentre(pin).toPoint());
    };
    // An input with nothing attached reads high, so a low level here already shows that the wire
    // to pin 2 is at work.
    QVERIFY(!simulator.port().pinLevel(15)); // D0 is low after the start-up
    clickPin(15);
    QVERIFY(!simulator.port().pinLevel(15));
    // Both the model and the drawing are checked, because the view could show a flipped level
    // while the port kept the old one.
    QVERIFY(!connector.level(15));
    click(simulator.form(), "BtnLED1");
    // Raising D0 raises pin 15 through the plug, with no click on the input itself.
    QVERIFY(simulator.port().pinLevel(15));
    QVERIFY(connector.level(15));
    QVERIFY(connector.testText(15).contains(QStringLiteral("wired by the plug to pin 2")));
    // Pin 13 is not wired, so it rests high and a click on it pulls it low.
    QVERIFY(simulator.port().pinLevel(13));
    clickPin(13);
    QVERIFY(!simulator.port().pinLevel(13));
}

void TestWindowSelfTest::testTesterSessionPutsThePortBack()
{
    // The real tester's view writes through the read-back source, as the window does.
    ParallelPortModel port;
    // The plug is fitted to the model itself, because the session takes the port as it finds it
    // and no simulator options are involved.
    port.fitPlug(LoopbackPlug::parse(QStringLiteral("checkit")));
    TesterSession session(
        port, [](const HandlerError&) {}, true, nullptr, nullptr);
    session.show();
    QVERIFY(QTest::qWaitForWindowExposed(session.pinView()));
    click(session.form(), "BtnLED4");
    click(session.form(), "BtnAutoF");
    // The two clicks raise D3 and change nAutoFd, so both registers differ from their start-up
    // values when the test begins.
    const quint8 data = port.dataRegister();
    const quint8 control = port.controlRegister();
    const QString lit = indicators(session.form());
    runFromView(*session.pinView(), QStringLiteral("checkit"));
    QVERIFY2(session.pinView()->selfTestVerdict().startsWith(QStringLiteral("passed")),
             qPrintable(session.pinView()->selfTestVerdict()));
    QCOMPARE(port.dataRegister(), data);
    QCOMPARE(port.controlRegister(), control);
    QCOMPARE(indicators(session.form()), lit);
    // The view's levels are those of the registers put back.
    for (int pin : OutputPins)
        QCOMPARE(session.pinView()->shownLevel(pin), port.pinLevel(pin));
}

QTEST_MAIN(TestWindowSelfTest)
#include "tst_windowselftest.moc"
