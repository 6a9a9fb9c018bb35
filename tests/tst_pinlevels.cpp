// What the connector's pins do for given register contents: each output and input at its own
// pin, with the inversions of the hardware, and the names the recordings give the pins.

#include "pins/PinLevels.h"

#include <QTest>

// Each table spells out its expected pins or text by hand, and levelsFromRegisters turns the
// register bytes into the PinLevels under test. It takes the bytes read (data, status, control),
// then the data and control bytes written, if known, and last which of the two registers could be
// read at all. The first tests pass no written bytes and so see plain levels; the last one passes
// them to get outputs flagged.
class TestPinLevels : public QObject {
    Q_OBJECT

private slots:
    void testLevelsFromRegisters_data();
    void testLevelsFromRegisters();
    void testNames_data();
    void testNames();
    void testRegistersAsText_data();
    void testRegistersAsText();
    void testUnreadRegisterIsNeverCompared_data();
    void testUnreadRegisterIsNeverCompared();
};

void TestPinLevels::testLevelsFromRegisters_data()
{
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("control");
    QTest::addColumn<QList<int>>("high"); // every pin at high level, the others low

    // Register values as the PC's port documents them, not as any table here spells them:
    // control bits 0, 1 and 3 and status bit 7 (Busy) are inverted at the connector.
    const int idleControl = 0x0B; // all four control pins low
    // Bits 3 to 6 are clear for four low inputs, and bit 7 is set because Busy is inverted. Bits 0
    // to 2 belong to no pin and are set here as the idle port has them.
    const int lowInputs = 0x87;   // all five status pins low
    QTest::newRow("idle, inputs low") << 0x00 << lowInputs << idleControl << QList<int>{};
    QTest::newRow("nothing attached: inputs high")
        << 0x00 << 0x7F << idleControl << QList<int>{10, 11, 12, 13, 15};
    QTest::newRow("D0 is pin 2") << 0x01 << lowInputs << idleControl << QList<int>{2};
    QTest::newRow("D3 is pin 5") << 0x08 << lowInputs << idleControl << QList<int>{5};
    QTest::newRow("D7 is pin 9") << 0x80 << lowInputs << idleControl << QList<int>{9};
    // The single-pin control rows each change one bit of 0x0B. Clearing bit 0 gives 0x0A and
    // raises pin 1; in the same way 0x09 raises pin 14 and 0x03 pin 17, while pin 16 goes high by
    // setting bit 2, 0x0F.
    QTest::newRow("nStrobe is pin 1") << 0x00 << lowInputs << 0x0A << QList<int>{1};
    QTest::newRow("nAutoFd is pin 14") << 0x00 << lowInputs << 0x09 << QList<int>{14};
    QTest::newRow("nInit is pin 16") << 0x00 << lowInputs << 0x0F << QList<int>{16};
    QTest::newRow("nSelectIn is pin 17") << 0x00 << lowInputs << 0x03 << QList<int>{17};
    // Inverted bits clear and bit 2 set is the exact opposite of 0x0B in the low four bits.
    QTest::newRow("all control pins") << 0x00 << lowInputs << 0x04 << QList<int>{1, 14, 16, 17};
    // The single-pin status rows each change one bit of 0x87: adding 0x40 gives 0xC7 for pin 10,
    // while Busy goes high by losing 0x80, which leaves 0x07.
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

    // Without written values there is nothing to compare the read ones with, so no output may be
    // flagged and the explanation stays empty.
    const PinLevels levels = levelsFromRegisters({quint8(data), quint8(status), quint8(control)},
                                                 std::nullopt, std::nullopt);
    QList<int> seen;
    // The range goes one past the connector at both ends: pins 0 and 26 do not exist and must read
    // low, as must the ground pins 18 to 25.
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

    // Pin numbers are padded to two digits in the wire name.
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
    // The signal is what follows the first underscore: "pin02_D0" gives "D0". A pin beyond the
    // connector has an empty name.
    QCOMPARE(PinLevels::signal(pin), wire.section('_', 1));
    QCOMPARE(PinLevels::signal(26), QString());
}

void TestPinLevels::testRegistersAsText_data()
{
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("dataText");
    QTest::addColumn<QString>("statusText");

    // The digits in brackets are register bits, highest first, not levels. Pin 11 shows 0 here
    // because bit 7 of 0x7F is clear, although the inverted Busy line is then high.
    QTest::newRow("idle, nothing attached")
        << 0x00 << 0x7F << "Data 0x378 = 0x00 (pin 9=0 8=0 7=0 6=0 5=0 4=0 3=0 2=0)"
        << "Status 0x379 = 0x7F (pin 11=0 10=1 12=1 13=1 15=1)";
    // 0x81 sets bits 7 and 0, the first and last pins listed; 0x88 sets bits 7 and 3, pins 11 and
    // 15.
    QTest::newRow("each bit at its pin")
        << 0x81 << 0x88 << "Data 0x378 = 0x81 (pin 9=1 8=0 7=0 6=0 5=0 4=0 3=0 2=1)"
        << "Status 0x379 = 0x88 (pin 11=1 10=0 12=0 13=0 15=1)";
    // The number is the register's: bits 0-2, which no pin has, count in it and nowhere else.
    QTest::newRow("unused status bits")
        << 0xFF << 0x07 << "Data 0x378 = 0xFF (pin 9=1 8=1 7=1 6=1 5=1 4=1 3=1 2=1)"
        << "Status 0x379 = 0x07 (pin 11=0 10=0 12=0 13=0 15=0)";
}

void TestPinLevels::testRegistersAsText()
{
    QFETCH(int, data);
    QFETCH(int, status);
    QFETCH(QString, dataText);
    QFETCH(QString, statusText);
    // The control value has no part in either text; 0x0B just keeps those four outputs low.
    const PinLevels levels =
        levelsFromRegisters({quint8(data), quint8(status), 0x0B}, std::nullopt, std::nullopt);
    QCOMPARE(levels.dataText(), dataText);
    QCOMPARE(levels.statusText(), statusText);
}

void TestPinLevels::testUnreadRegisterIsNeverCompared_data()
{
    QTest::addColumn<bool>("dataRead");
    QTest::addColumn<bool>("controlRead");
    QTest::addColumn<QList<int>>("mismatched");
    QTest::addColumn<QList<int>>("asWritten");

    // Written: data 0x00, control 0x0B (all low); read: data 0x01, control 0x04 (all high).
    QTest::newRow("both read") << true << true << QList<int>{2, 1, 14, 16, 17} << QList<int>{};
    // The 0x04 passed as read must be disregarded: the control pins are reported as written and
    // none of them as mismatched.
    QTest::newRow("control not read (ppdev)")
        << true << false << QList<int>{2} << QList<int>{1, 14, 16, 17};
    // The differing bit 0 goes unnoticed here, and all eight data pins count as written, including
    // the seven whose bits agree.
    QTest::newRow("data not read")
        << false << true << QList<int>{1, 14, 16, 17} << QList<int>{2, 3, 4, 5, 6, 7, 8, 9};
}

void TestPinLevels::testUnreadRegisterIsNeverCompared()
{
    QFETCH(bool, dataRead);
    QFETCH(bool, controlRead);
    QFETCH(QList<int>, mismatched);
    QFETCH(QList<int>, asWritten);
    // The same bytes go in for every row; only the two flags at the end change which of them
    // count.
    const PinLevels levels = levelsFromRegisters({0x01, 0x7F, 0x04}, quint8(0x00), quint8(0x0B),
                                                 {dataRead, controlRead});
    QList<int> seenMismatched;
    QList<int> seenAsWritten;
    for (int pin : ParallelPort::OutputPins) {
        if (levels.isMismatched(pin))
            seenMismatched << pin;
        if (levels.isAsWritten(pin))
            seenAsWritten << pin;
    }
    QCOMPARE(seenMismatched, mismatched);
    QCOMPARE(seenAsWritten, asWritten);
    // The note is there exactly when some output shows its written level in place of a read one.
    QCOMPARE(levels.readBackNote().isEmpty(), asWritten.isEmpty());
}

// The generated main runs the slots in the order they are declared and returns a nonzero exit code
// if a test fails.
QTEST_GUILESS_MAIN(TestPinLevels)
#include "tst_pinlevels.moc"
