// What the connector's pins do for given register contents: each output and input at its own
// pin, with the inversions of the hardware, and the names the recordings give the pins.

#include "pins/PinLevels.h"

#include <QTest>

class TestPinLevels : public QObject {
    Q_OBJECT

private slots:
    void testLevelsFromRegisters_data();
    void testLevelsFromRegisters();
    void testNames_data();
    void testNames();
};

void TestPinLevels::testLevelsFromRegisters_data()
{
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("control");
    QTest::addColumn<QList<int>>("high"); // every pin at high level, the others low

    // Register values as the PC's port documents them, not as any table here spells them:
    // control bits 0, 1 and 3 and status bit 7 (Busy) are inverted at the connector.
    const int idleControl = 0x0B;   // all four control pins low
    const int lowInputs = 0x87;     // all five status pins low
    QTest::newRow("idle, inputs low") << 0x00 << lowInputs << idleControl << QList<int>{};
    QTest::newRow("nothing attached: inputs high")
        << 0x00 << 0x7F << idleControl << QList<int>{10, 11, 12, 13, 15};
    QTest::newRow("D0 is pin 2") << 0x01 << lowInputs << idleControl << QList<int>{2};
    QTest::newRow("D3 is pin 5") << 0x08 << lowInputs << idleControl << QList<int>{5};
    QTest::newRow("D7 is pin 9") << 0x80 << lowInputs << idleControl << QList<int>{9};
    QTest::newRow("nStrobe is pin 1") << 0x00 << lowInputs << 0x0A << QList<int>{1};
    QTest::newRow("nAutoFd is pin 14") << 0x00 << lowInputs << 0x09 << QList<int>{14};
    QTest::newRow("nInit is pin 16") << 0x00 << lowInputs << 0x0F << QList<int>{16};
    QTest::newRow("nSelectIn is pin 17") << 0x00 << lowInputs << 0x03 << QList<int>{17};
    QTest::newRow("all control pins") << 0x00 << lowInputs << 0x04 << QList<int>{1, 14, 16, 17};
    QTest::newRow("nAck is pin 10") << 0x00 << 0xC7 << idleControl << QList<int>{10};
    QTest::newRow("Busy is pin 11, inverted") << 0x00 << 0x07 << idleControl << QList<int>{11};
    QTest::newRow("PaperOut is pin 12") << 0x00 << 0xA7 << idleControl << QList<int>{12};
    QTest::newRow("Select is pin 13") << 0x00 << 0x97 << idleControl << QList<int>{13};
    QTest::newRow("nError is pin 15") << 0x00 << 0x8F << idleControl << QList<int>{15};
    QTest::newRow("everything high")
        << 0xFF << 0x7F << 0x04
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
}

void TestPinLevels::testLevelsFromRegisters()
{
    QFETCH(int, data);
    QFETCH(int, status);
    QFETCH(int, control);
    QFETCH(QList<int>, high);

    const PinLevels levels =
        levelsFromRegisters({quint8(data), quint8(status), quint8(control)}, std::nullopt,
                            std::nullopt);
    QList<int> seen;
    for (int pin = 0; pin <= 26; ++pin) {
        if (levels.level(pin))
            seen << pin;
        // A pin is either an output, an input or neither, and its level is at its index.
        const int output = PinLevels::outputIndex(pin);
        const int input = PinLevels::inputIndex(pin);
        QVERIFY2(output < 0 || input < 0, qPrintable(QString::number(pin)));
        if (output >= 0)
            QCOMPARE(levels.outputs[std::size_t(output)], levels.level(pin));
        if (input >= 0)
            QCOMPARE(levels.inputs[std::size_t(input)], levels.level(pin));
    }
    QCOMPARE(seen, high);
    QVERIFY(!levels.mismatched[0] && levels.explanation().isEmpty());
}

void TestPinLevels::testNames_data()
{
    QTest::addColumn<int>("pin");
    QTest::addColumn<QString>("wire");

    QTest::newRow("pin 2") << 2 << "pin02_D0";
    QTest::newRow("pin 9") << 9 << "pin09_D7";
    QTest::newRow("pin 1") << 1 << "pin01_nStrobe";
    QTest::newRow("pin 14") << 14 << "pin14_nAutoFd";
    QTest::newRow("pin 16") << 16 << "pin16_nInit";
    QTest::newRow("pin 17") << 17 << "pin17_nSelectIn";
    QTest::newRow("pin 10") << 10 << "pin10_nAck";
    QTest::newRow("pin 11") << 11 << "pin11_Busy";
    QTest::newRow("pin 12") << 12 << "pin12_PaperOut";
    QTest::newRow("pin 13") << 13 << "pin13_Select";
    QTest::newRow("pin 15") << 15 << "pin15_nError";
    QTest::newRow("pin 25") << 25 << "pin25_GND";
}

void TestPinLevels::testNames()
{
    QFETCH(int, pin);
    QFETCH(QString, wire);
    QCOMPARE(PinLevels::wireName(pin), wire);
    QCOMPARE(PinLevels::signal(pin), wire.section('_', 1));
    QCOMPARE(PinLevels::signal(26), QString());
}

QTEST_GUILESS_MAIN(TestPinLevels)
#include "tst_pinlevels.moc"
