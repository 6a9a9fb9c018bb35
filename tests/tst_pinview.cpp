/*
 * Runs PinView and its connector picture against a ParallelPortModel in place of hardware and
 * checks levels, colours, explanations, polling and history. The tests build port, pin source and
 * view in that order, so the view is destroyed before the objects it was built on. With a
 * ModelPinSource the view follows writes made straight to the port, and clicks on input pins
 * switch them. With a ReadBackPinSource it learns levels from writes sent through the source and
 * from polling, which runs only while the view is shown.
 */
#include "connector/ConnectorGeometry.h"
#include "connector/ConnectorWidget.h"
#include "connector/PinView.h"
#include "pins/ModelPinSource.h"
#include "pins/PinHistory.h"
#include "pins/ReadBackPinSource.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"

#include <QTest>

using namespace ParallelPort;

namespace {

// One step of a test row. A word covers two 8-bit registers: the low byte goes to the address and
// the high byte to the next one.
struct Write {
    quint16 address;
    quint16 word;
};

} // namespace

// QFETCH and addColumn keep the list in a QVariant, which needs the type declared here.
Q_DECLARE_METATYPE(QList<Write>)

class TestPinView : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs the two slots by name: the _data slot fills the table, then the test runs once
    // for each row.
    void testLevelsAfterWrites_data();
    void testLevelsAfterWrites();
    void testInputsShowTheirLevelsGroundNone();
    void testClickOnAnInputSwitchesIt();
    void testOutputsAstrayAreExplained();
    void testRealPortSaysNothingReadYet();
    void testPollsOnlyWhileShown();
    void testHistoryFollowsThePort();
};

void TestPinView::testLevelsAfterWrites_data()
{
    QTest::addColumn<QList<Write>>("writes");
    QTest::addColumn<QList<int>>("highPins");

    // With no write the control register acts as 0: pins 1, 14 and 17 are inverted and so high,
    // while pin 16 is not inverted and stays low.
    QTest::newRow("power-on: the inverted control lines are high")
        << QList<Write>{} << QList<int>{1, 14, 17};
    // 0x0B is binary 1011: bits 0, 1 and 3 pull the inverted pins 1, 14 and 17 low, and the clear
    // bit 2 keeps pin 16 low. Later rows start from this state to light single pins.
    QTest::newRow("idle") << QList<Write>{{ControlPort, 0x0B0B}, {DataPort, 0x0000}}
                          << QList<int>{};
    QTest::newRow("code 15 lights only pin 16")
        << QList<Write>{{ControlPort, 0x0B0B}, {ControlPort, 0x0F0F}} << QList<int>{16};
    QTest::newRow("code 10 lights only pin 1")
        << QList<Write>{{ControlPort, 0x0A0A}} << QList<int>{1};
    QTest::newRow("code 9 lights only pin 14")
        << QList<Write>{{ControlPort, 0x0909}} << QList<int>{14};
    QTest::newRow("code 3 lights only pin 17")
        << QList<Write>{{ControlPort, 0x0303}} << QList<int>{17};
    QTest::newRow("code 4 lights all four")
        << QList<Write>{{ControlPort, 0x0404}} << QList<int>{1, 14, 16, 17};
    // 0xA5 has bits 0, 2, 5 and 7 set; data bit n is on pin n + 2, which gives pins 2, 4, 7 and 9.
    QTest::newRow("data byte 0xa5")
        << QList<Write>{{ControlPort, 0x0B0B}, {DataPort, 0xA5A5}} << QList<int>{2, 4, 7, 9};
    QTest::newRow("the last write counts")
        << QList<Write>{{ControlPort, 0x0B0B}, {DataPort, 0xFFFF}, {DataPort, 0x8080}}
        << QList<int>{9};
    // 0x0404 first lights all four control pins. The word 0x0BFF at the status address then puts
    // 0xFF there and 0x0B into the control register after it, so all four go low again.
    QTest::newRow("a status write's high byte lands in the control register")
        << QList<Write>{{ControlPort, 0x0404}, {StatusPort, 0x0BFF}} << QList<int>{};
    QTest::newRow("another port's writes change nothing")
        << QList<Write>{{ControlPort, 0x0B0B}, {0x278, 0xFFFF}, {0x3BC, 0xFFFF}} << QList<int>{};
}

void TestPinView::testLevelsAfterWrites()
{
    QFETCH(QList<Write>, writes);
    QFETCH(QList<int>, highPins);

    ParallelPortModel port;
    ModelPinSource source(port);
    PinView view(source);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The writes come after the view is built and shown, so it has to follow each change and
    // cannot pass by reading the port once at the start.
    for (const Write& write : writes)
        port.outw(write.address, write.word);

    const QImage picture = view.connector()->grab().toImage();
    // Each output is checked three ways: the level the view reports, the level of the model, and
    // the colour painted at the pin's centre.
    for (int pin : OutputPins) {
        const bool high = highPins.contains(pin);
        const QString which = QStringLiteral("pin %1").arg(pin);
        QVERIFY2(view.shownLevel(pin) == high, qPrintable(which));
        QVERIFY2(port.pinLevel(pin) == high, qPrintable(which));
        const QPoint centre = ConnectorGeometry::pinCentre(pin).toPoint();
        QCOMPARE(QColor(picture.pixel(centre)),
                 QColor(high ? ConnectorWidget::HighColor : ConnectorWidget::LowColor));
    }
}

void TestPinView::testInputsShowTheirLevelsGroundNone()
{
    ParallelPortModel port;
    ModelPinSource source(port);
    PinView view(source);
    // Whatever the port drives, ground has no level; the inputs show their own.
    port.outw(ControlPort, 0x0404);
    // All outputs are now high, so a level leaking from an output to a ground or input pin would
    // show up below.
    port.outw(DataPort, 0xFFFF);
    // Inputs are high until set, so pin 12 is the one status pin expected low.
    port.setInputLevel(12, false);
    for (const auto& pin : ConnectorPins) {
        if (pin.kind == PinKind::Ground)
            QVERIFY2(!view.shownLevel(pin.pin), qPrintable(QString::number(pin.pin)));
        if (pin.kind == PinKind::Status)
            QVERIFY2(view.shownLevel(pin.pin) == (pin.pin != 12),
                     qPrintable(QString::number(pin.pin)));
    }
    // 0 and 26 lie just outside the connector's pins 1 to 25 and must be answered without a level
    // too.
    QVERIFY(!view.shownLevel(0));
    QVERIFY(!view.shownLevel(26));
}

void TestPinView::testClickOnAnInputSwitchesIt()
{
    ParallelPortModel port;
    ModelPinSource source(port);
    PinView view(source);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.connector()->inputsSwitchable());
    // The click goes to the connector widget at the same centre the picture is drawn from, so the
    // widget must already be shown and laid out.
    const auto click = [&view](int pin) {
        QTest::mouseClick(view.connector(), Qt::LeftButton, {},
                          ConnectorGeometry::pinCentre(pin).toPoint());
    };
    click(11); // Busy: inverted in the register
    // Pin 11 going low sets bit 7 because of the inversion, so the register reads 0xFF. Pin 10 low
    // then clears bit 6, giving 0xBF, and pin 11 high again clears bit 7, giving 0x3F.
    QVERIFY(!view.shownLevel(11));
    QCOMPARE(port.statusRegister(), quint8(0xFF));
    click(10);
    QVERIFY(!view.shownLevel(10));
    QCOMPARE(port.statusRegister(), quint8(0xBF));
    click(11);
    QVERIFY(view.shownLevel(11));
    QCOMPARE(port.statusRegister(), quint8(0x3F));
    QCOMPARE(QColor(view.connector()->grab().toImage().pixel(
                 ConnectorGeometry::pinCentre(10).toPoint())),
             QColor(ConnectorWidget::InputLowColor));

    // A real port's inputs are no switches.
    ReadBackPinSource readBack(port);
    PinView real(readBack);
    real.show();
    QVERIFY(QTest::qWaitForWindowExposed(&real));
    QVERIFY(!real.connector()->inputsSwitchable());
    QTest::mouseClick(real.connector(), Qt::LeftButton, {},
                      ConnectorGeometry::pinCentre(13).toPoint());
    // Pin 13 is bit 4, so a click that got through would have turned 0x3F into 0x2F.
    QCOMPARE(port.statusRegister(), quint8(0x3F));
}

void TestPinView::testRealPortSaysNothingReadYet()
{
    ParallelPortModel port;
    ReadBackPinSource source(port);
    PinView view(source);
    QCOMPARE(view.explanation(), QStringLiteral("Nothing has been read from the port yet."));
    // The view is never shown here, so no poll runs: the write through the source alone must
    // supply the first reading.
    source.outw(ControlPort, 0x0B0B);
    QCOMPARE(view.explanation(), QString());
}

void TestPinView::testOutputsAstrayAreExplained()
{
    ParallelPortModel port;
    ModelPinSource source(port);
    PinView view(source);
    port.outw(ControlPort, 0x0B0B);
    port.outw(DataPort, 0x5555);
    QCOMPARE(view.explanation(), QString());
    port.outw(DataPort, 0x0000);
    QCOMPARE(view.connector()->mismatched(), PinLevels::Outputs{});

    // Control bit 5 turns the data lines round: they no longer show the byte written.
    port.outw(ControlPort, 0x2B2B);
    // The last byte written was 0x00 but the turned lines read high, so all eight data pins
    // disagree with their register.
    QCOMPARE(view.explanation(),
             QStringLiteral("D0–D7 do not follow their register: port in input mode?"));
    for (int pin = 2; pin <= 9; ++pin) {
        QVERIFY(view.shownLevel(pin));
        QVERIFY(view.connector()->mismatched()[std::size_t(PinLevels::outputIndex(pin))]);
    }
    port.outw(DataPort, 0xFFFF); // what the lines read is now what was written
    QCOMPARE(view.explanation(), QString());
    // Clearing bit 5 makes the data lines outputs again, and they follow the register once more.
    port.outw(ControlPort, 0x0B0B);
    port.outw(DataPort, 0x0000);
    QCOMPARE(view.explanation(), QString());
    QCOMPARE(view.connector()->mismatched(), PinLevels::Outputs{});
}

void TestPinView::testPollsOnlyWhileShown()
{
    ParallelPortModel port;
    ReadBackPinSource source(port);
    PinView view(source);
    QVERIFY(!source.isPolling());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(source.isPolling());
    port.setInputLevel(13, false);
    QTRY_VERIFY_WITH_TIMEOUT(!view.shownLevel(13), 10000);
    view.hide();
    QVERIFY(!source.isPolling());
    // Hidden, nothing reads the port: no input operation comes while events run.
    port.clearOperations();
    // The change is made while hidden. The view must keep the old low level until it is shown
    // again.
    port.setInputLevel(13, true);
    QCoreApplication::processEvents();
    QVERIFY(port.operations().empty());
    QVERIFY(!view.shownLevel(13));
    view.show();
    QVERIFY(source.isPolling());
    // There is no wait here: show() itself must bring a fresh reading, not the next poll.
    QVERIFY(view.shownLevel(13));
}

void TestPinView::testHistoryFollowsThePort()
{
    ParallelPortModel port;
    ModelPinSource source(port);
    PinView view(source);
    port.outw(ControlPort, 0x0B0B);
    port.outw(DataPort, 0x0000); // no change
    port.inw(DataPort);
    port.outw(DataPort, 0x0101);
    port.outw(DataPort, 0x0000);

    const PinHistory& history = view.history();
    // Reduces a pin's history to its levels, so that order and number can be compared without the
    // times.
    const auto changes = [&](int outputIndex) {
        QList<bool> levels;
        for (const auto& change : history.changes(outputIndex))
            levels << change.level;
        return levels;
    };
    // Outputs are numbered with the data pins first, 0 to 7 for pins 2 to 9, then the control pins
    // from 8. Only real changes are kept: the repeated zero and the read leave no entry.
    QCOMPARE(changes(0), (QList<bool>{true, false})); // pin 2
    QCOMPARE(changes(8), (QList<bool>{false}));       // pin 1
    QCOMPARE(changes(10), (QList<bool>{}));           // pin 16 was low already
    // Both writes can fall into the same millisecond, so equal times are allowed.
    QVERIFY(history.changes(0).front().timeMs <= history.changes(0).back().timeMs);
}

// The tests show widgets, so this main creates a full QApplication.
QTEST_MAIN(TestPinView)
#include "tst_pinview.moc"
