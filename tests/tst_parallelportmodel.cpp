/*
 * Exercises the in-memory parallel port through its registers, its connector pins and its
 * observers. Each test builds its own ParallelPortModel, so no register content or switched input
 * carries over from one test to the next. Values go in through 16-bit writes and come back as
 * bytes, words, registers or pin levels, which have to agree with each other. Inputs are driven in
 * two ways, switched by hand or held by a fitted plug or fault, and the last tests cover how the
 * second takes over from the first.
 */
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"
#include "recording/TraceWriter.h"

#include <QSet>
#include <QTest>

using namespace ParallelPort;

class TestParallelPortModel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests and calls a slot ending in _data first; the test it
    // belongs to then runs once for each row.
    void testReadBack_data();
    void testReadBack();
    void testControlCodesDrivePins_data();
    void testControlCodesDrivePins();
    void testDataPinsFollowDataBits();
    void testHighByteReachesNextAddressWithoutEffect();
    void testObserversSeeEveryOperation();
    void testInputSwitches_data();
    void testInputSwitches();
    void testPlugDrivesInputs_data();
    void testPlugDrivesInputs();
    void testPluggedInputIsNoSwitch();
};

void TestParallelPortModel::testReadBack_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("control"); // the control register while reading
    QTest::addColumn<int>("readBack");

    QTest::newRow("data latches") << int(DataPort) << 0x5A << 0x0B << 0x5A;
    // Bit 5 of the control register (0x20 within 0x2B) turns the data port to input, so the
    // latched 0x5A does not show.
    QTest::newRow("data reads 0xff in input direction") << int(DataPort) << 0x5A << 0x2B << 0xFF;
    QTest::newRow("status ignores writes")
        << int(StatusPort) << 0x00 << 0x0B << int(ParallelPortModel::StatusIdle);
    // The stored 0x0B reads as 0x0B | 0xC0 = 0xCB.
    QTest::newRow("control keeps bits 0-5, reads 6-7 as 1")
        << int(ControlPort) << 0x0B << 0x0B << 0xCB;
    QTest::newRow("control drops written bits 6-7") << int(ControlPort) << 0xFF << 0xFF << 0xFF;
    QTest::newRow("0x37b reads 0xff") << int(NextPort) << 0x00 << 0x0B << 0xFF;
    QTest::newRow("other address reads 0xff") << 0x278 << 0x00 << 0x0B << 0xFF;
}

void TestParallelPortModel::testReadBack()
{
    QFETCH(int, address);
    QFETCH(int, written);
    QFETCH(int, control);
    QFETCH(int, readBack);

    ParallelPortModel model;
    // One byte written as the bus does: the next address gets what it reads, which leaves it
    // as it was.
    const auto writeByte = [&model](quint16 at, quint8 value) {
        // The shift binds tighter than the or, so the neighbour's byte lands in the high half:
        // writing 0x5A to the data port sends 0x7F5A while the status reads 0x7F.
        model.outw(at, quint16(value | model.readByte(quint16(at + 1)) << 8));
    };
    writeByte(quint16(address), quint8(written));
    // Control is written after the data because its direction bit decides what a data read
    // returns. In the control rows the byte under test is itself the control value, so it is not
    // written again.
    if (address != ControlPort)
        writeByte(ControlPort, quint8(control));
    // In the latching row the word compared afterwards is 0x5A | 0x7F << 8 = 0x7F5A, since the
    // status port follows the data port.
    QCOMPARE(model.readByte(quint16(address)), quint8(readBack));
    // A 16-bit input is the byte at the address, then the one at the address + 1.
    QCOMPARE(model.inw(quint16(address)),
             quint16(readBack | model.readByte(quint16(address + 1)) << 8));
}

void TestParallelPortModel::testControlCodesDrivePins_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("highPins");

    QTest::newRow("all off") << int(ControlAllOff) << QList<int>{};
    QTest::newRow("all on, one bit set") << int(ControlAllOn) << QList<int>{1, 14, 16, 17};
    QTest::newRow("strobe") << int(ControlStrobeOn) << QList<int>{1};
    QTest::newRow("auto feed") << int(ControlAutoFeedOn) << QList<int>{14};
    // Bit 2 is the only one of the four that is not inverted. Set bits 0, 1 and 3 hold pins 1, 14
    // and 17 low while bit 2 raises pin 16.
    QTest::newRow("init, four bits set") << int(ControlInitOn) << QList<int>{16};
    QTest::newRow("select in") << int(ControlSelectInOn) << QList<int>{17};
}

void TestParallelPortModel::testControlCodesDrivePins()
{
    QFETCH(int, code);
    QFETCH(QList<int>, highPins);

    ParallelPortModel model;
    // Multiplying by 257 (0x101) repeats the byte in both halves of the word: 0x0B becomes 0x0B0B.
    model.outw(ControlPort, quint16(code * 257));
    QList<int> high;
    // The pins are visited in ascending order, and the expected lists must be written in that
    // order to compare equal.
    for (int pin : {1, 14, 16, 17}) {
        if (model.pinLevel(pin))
            high << pin;
    }
    QCOMPARE(high, highPins);
    // Each line's own code raises exactly that line.
    for (const auto& line : ControlLines) {
        // This ties the table to ControlLines. The "all off" and "all on" rows must match no
        // line's code, as their lists do not hold exactly one pin.
        if (line.onCode == code)
            QCOMPARE(highPins, QList<int>{line.pin});
    }
}

void TestParallelPortModel::testDataPinsFollowDataBits()
{
    ParallelPortModel model;
    model.outw(DataPort, 0xA5A5);
    // 0xA5 has bits 0, 2, 5 and 7 set, so pins 2, 4, 7 and 9 are high and the other four data pins
    // low.
    for (const auto& line : DataLines)
        QCOMPARE(model.pinLevel(line.pin), bool(0xA5 & line.weight));
    for (int pin = 18; pin <= 25; ++pin)
        QVERIFY(!model.pinLevel(pin));
}

void TestParallelPortModel::testHighByteReachesNextAddressWithoutEffect()
{
    ParallelPortModel model;
    // The high byte 0x12 falls on the status port, which ignores writes; the 0x34 of the next
    // write falls on 0x37B.
    model.outw(DataPort, 0x12AB);
    model.outw(ControlPort, 0x3404);
    QCOMPARE(model.dataRegister(), quint8(0xAB));
    QCOMPARE(model.controlRegister(), quint8(0x04));
    QCOMPARE(model.readByte(StatusPort), ParallelPortModel::StatusIdle);
    QCOMPARE(model.readByte(NextPort), quint8(0xFF));
}

void TestParallelPortModel::testObserversSeeEveryOperation()
{
    ParallelPortModel model;
    // Turning recording off empties only the model's own list of operations; observers are still
    // told.
    model.setRecording(false);
    QStringList seen;
    model.addObserver([&](const PortOperation& op) { seen << formatOperation(op); });
    model.outw(ControlPort, 0x0B0B);
    model.inw(DataPort);
    // A refused access throws and is not reported, so the list below ends with the read. That read
    // gives 0x7f00: data 0x00 in the low byte, idle status 0x7F in the high one.
    model.setRefused(true);
    QVERIFY_THROWS_EXCEPTION(PortRefused, model.outw(DataPort, 0));
    QCOMPARE(seen, (QStringList{"out 0x037a 0x0b0b", "in 0x0378 0x7f00"}));
    QVERIFY(model.operations().empty());
}

void TestParallelPortModel::testInputSwitches_data()
{
    QTest::addColumn<QList<int>>("lowPins"); // the inputs switched low, in this order
    QTest::addColumn<int>("status");         // what 0x379 reads then

    QTest::newRow("nothing attached: all five high") << QList<int>{} << 0x7F;
    QTest::newRow("nAck low clears bit 6") << QList<int>{10} << 0x3F;
    QTest::newRow("Busy low sets the inverted bit 7") << QList<int>{11} << 0xFF;
    QTest::newRow("PaperOut low clears bit 5") << QList<int>{12} << 0x5F;
    QTest::newRow("Select low clears bit 4") << QList<int>{13} << 0x6F;
    QTest::newRow("nError low clears bit 3") << QList<int>{15} << 0x77;
    // From 0x7F, clearing bits 3 to 6 leaves 0x07, and the inverted Busy adds 0x80.
    QTest::newRow("all five low") << QList<int>{10, 11, 12, 13, 15} << 0x87;
    QTest::newRow("switched twice stays low") << QList<int>{15, 15} << 0x77;
}

void TestParallelPortModel::testInputSwitches()
{
    QFETCH(QList<int>, lowPins);
    QFETCH(int, status);

    ParallelPortModel model;
    model.outw(DataPort, 0xFFFF); // the high byte does not reach the inputs
    int told = 0;
    model.addInputObserver([&] { ++told; });
    for (int pin : lowPins)
        QVERIFY(model.setInputLevel(pin, false));
    QCOMPARE(model.statusRegister(), quint8(status));
    QCOMPARE(model.readByte(StatusPort), quint8(status));
    QCOMPARE(model.inw(DataPort), quint16(0xFF | status << 8));
    // Observers hear of changes, not of calls. For {15, 15} the second call succeeds but leaves
    // the level as it was, so the count is 1, the size of the set.
    QCOMPARE(told, int(QSet<int>(lowPins.begin(), lowPins.end()).size()));
    for (const auto& input : StatusInputs)
        QCOMPARE(model.pinLevel(input.pin), !lowPins.contains(input.pin));

    // Outputs, ground and unknown pins are no switches; switching back restores the register.
    for (int pin : {0, 2, 14, 18, 26})
        QVERIFY(!model.setInputLevel(pin, false));
    for (int pin : lowPins)
        model.setInputLevel(pin, true);
    QCOMPARE(model.statusRegister(), ParallelPortModel::StatusIdle);
    // Pin 2 is still high from the data write, so the refused attempt to switch it low left the
    // output alone.
    QVERIFY(model.pinLevel(2));
}

void TestParallelPortModel::testPlugDrivesInputs_data()
{
    QTest::addColumn<QString>("plug");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("status"); // bits 0-2 are no inputs and read 1

    // The register values are written out here, apart from the register map: Strobe, Auto Feed
    // and Select In drive their pins inverted, Busy reads inverted.
    QTest::newRow("checkit, Strobe alone high")
        << "checkit" << QStringList() << 0x00 << 0x0A << (0x10 | 0x80 | 0x07);
    // Select In shows at Busy. A high Busy reads as a cleared bit 7, which leaves only the unused
    // bits, 0x07.
    QTest::newRow("checkit, Select In alone high")
        << "checkit" << QStringList() << 0x00 << 0x03 << 0x07;
    QTest::newRow("checkit, Init alone high")
        << "checkit" << QStringList() << 0x00 << 0x0F << (0x40 | 0x80 | 0x07);
    QTest::newRow("checkit, all four high and D0")
        << "checkit" << QStringList() << 0x01 << 0x04 << (0x10 | 0x20 | 0x40 | 0x08 | 0x07);
    QTest::newRow("norton, D4 high: Busy reads 0")
        << "norton" << QStringList() << 0x10 << 0x0B << 0x07;
    // Here the four other inputs are high and Busy is low, which sets its bit too: 0x78 | 0x80 |
    // 0x07 = 0xFF.
    QTest::newRow("norton, D0-D3 high") << "norton" << QStringList() << 0x0F << 0x0B << 0xFF;
    QTest::newRow("norton, Select stuck high")
        << "norton" << QStringList{"13=high"} << 0x00 << 0x0B << (0x10 | 0x80 | 0x07);
    // With all data bits 0 the plug would hold pin 15 low; cut off from it, the input reads high
    // and bit 3 is set.
    QTest::newRow("norton, nError open")
        << "norton" << QStringList{"15=open"} << 0x00 << 0x0B << (0x08 | 0x80 | 0x07);
    QTest::newRow("norton, nAck inverted")
        << "norton" << QStringList{"10=inverted"} << 0x00 << 0x0B << (0x40 | 0x80 | 0x07);
    QTest::newRow("no plug, a fault: PaperOut stuck low")
        << "" << QStringList{"12=low"} << 0x00 << 0x0B << (0x7F & ~0x20);
}

void TestParallelPortModel::testPlugDrivesInputs()
{
    QFETCH(QString, plug);
    QFETCH(QStringList, faults);
    QFETCH(int, data);
    QFETCH(int, control);
    QFETCH(int, status);

    // The parse result is dereferenced unchecked, so each fault text in the table must be one that
    // PlugFault::parse accepts.
    std::vector<PlugFault> parsed;
    for (const QString& text : faults)
        parsed.push_back(*PlugFault::parse(text));
    ParallelPortModel model;
    // An empty name means no plug, yet faults still apply. The plug is fitted before the writes,
    // so the inputs have to follow the outputs as they change.
    model.fitPlug(plug.isEmpty() ? std::nullopt : LoopbackPlug::parse(plug), parsed);
    model.outw(DataPort, quint16(data * 0x101));
    model.outw(ControlPort, quint16(control * 0x101));
    QCOMPARE(int(model.statusRegister()), status);
    // A word read at the status port carries the control register in its high byte; the cast drops
    // it.
    QCOMPARE(int(quint8(model.inw(StatusPort))), status);
}

void TestParallelPortModel::testPluggedInputIsNoSwitch()
{
    ParallelPortModel model;
    // Pin 15 follows pin 2, which is low as nothing has been written, and pin 12 is held by the
    // fault alone. Pin 13 is left free as the contrast.
    model.fitPlug(LoopbackPlug::parse(QStringLiteral("2-15")), {{12, PlugFault::Low}});
    QVERIFY(!model.inputHeld(13));
    QVERIFY(model.inputHeld(15));
    QVERIFY(model.inputHeld(12));
    // A held input refuses the switch and keeps its level.
    QVERIFY(!model.setInputLevel(15, true));
    QVERIFY(!model.setInputLevel(12, true));
    QVERIFY(!model.pinLevel(15));
    QVERIFY(model.setInputLevel(13, false));
    QVERIFY(!model.pinLevel(13));
    // Taken off, the inputs are switches again, at the levels they were switched to.
    model.fitPlug(std::nullopt);
    QVERIFY(model.pinLevel(15));
    QVERIFY(model.pinLevel(12));
    QVERIFY(!model.pinLevel(13));
}

// The model needs no window, so this main creates only a core application and runs without a
// display.
QTEST_GUILESS_MAIN(TestParallelPortModel)
#include "tst_parallelportmodel.moc"
