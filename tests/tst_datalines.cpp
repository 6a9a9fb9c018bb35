// The eight pin buttons and the manual byte ("Envia"), through real clicks on the window over
// the recording port.

#include "FormFixture.h"

#include <QTest>

using namespace ParallelPort;

// Checks how pin-button presses and hand-typed bytes reach the data register, and what they do to
// the indicators, DataValue and the text boxes. The _data slots supply rows; a test brings a fresh
// form into a starting state, clicks, and compares the recorded port operations with the expected
// ones. Where the setup wrote to the port, the record is drained before the click, or the setup's
// writes would be counted too. Expected words carry the byte in both halves, so 0x04 on the lines
// is recorded as 0x0404.
class TestDataLines : public QObject {
    Q_OBJECT

private slots:
    void testPinButtonsDriveTheLitLines_data();
    void testPinButtonsDriveTheLitLines();
    void testPinButtonStopsRunningEffect();
    void testRefusedPinButtonKeepsDataValue_data();
    void testRefusedPinButtonKeepsDataValue();

    void testEnviaSendsLowByteOfTypedNumber_data();
    void testEnviaSendsLowByteOfTypedNumber();
    void testEnviaLeavesIndicatorsDataValueAndEffectAlone();
    void testEnviaWritesWhereTheLastActionLeftTheAddress();
};

void TestDataLines::testPinButtonsDriveTheLitLines_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("dataValueBefore");
    QTest::addColumn<int>("ledsBefore");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("byteBoxTexts"); // after each click
    QTest::addColumn<int>("leds");
    QTest::addColumn<int>("dataValue");

    // Switching a line on puts its own weight in the byte box, switching it off puts the remaining
    // sum there: LED5 shows $10 while 0x14 goes out, and LED3 off takes 4 from 0x14 and shows $10.
    QTest::newRow("LED3, LED5, LED3")
        << QStringList{} << 0 << 0x00 << QStringList{"BtnLED3", "BtnLED5", "BtnLED3"}
        << QStringList{"out 0x0378 0x0404", "out 0x0378 0x1414", "out 0x0378 0x1010"}
        << QStringList{"$04", "$10", "$10"} << 0x10 << 0x10;
    QTest::newRow("LED1 twice") << QStringList{} << 0 << 0x00 << QStringList{"BtnLED1", "BtnLED1"}
                                << QStringList{"out 0x0378 0x0101", "out 0x0378 0x0000"}
                                << QStringList{"$01", "$00"} << 0x00 << 0;
    // The box shows single weights up to $80 while the byte sent grows to 0xff; the ninth press
    // takes 0x80 away and leaves 0x7f in both.
    QTest::newRow("every line on in turn, then LED8 off")
        << QStringList{} << 0 << 0x00
        << QStringList{"BtnLED1", "BtnLED2", "BtnLED3", "BtnLED4", "BtnLED5",
                       "BtnLED6", "BtnLED7", "BtnLED8", "BtnLED8"}
        << QStringList{"out 0x0378 0x0101", "out 0x0378 0x0303", "out 0x0378 0x0707",
                       "out 0x0378 0x0f0f", "out 0x0378 0x1f1f", "out 0x0378 0x3f3f",
                       "out 0x0378 0x7f7f", "out 0x0378 0xffff", "out 0x0378 0x7f7f"}
        << QStringList{"$01", "$02", "$04", "$08", "$10", "$20", "$40", "$80", "$7F"} << 0x7f
        << 0x7f;
    // "Liga todos" switches LED2 off but keeps DataValue 2: the press must not carry into LED3.
    QTest::newRow("LED2 while DataValue holds its weight unlit")
        << QStringList{"BtnLED2", "BtnAllON"} << 2 << 0x00 << QStringList{"BtnLED2"}
        << QStringList{"out 0x0378 0x0202"} << QStringList{"$02"} << 0x02 << 2;
    // A stale weight must not go out with the press of another line.
    QTest::newRow("LED1 while DataValue holds LED2's weight unlit")
        << QStringList{"BtnLED2", "BtnAllON"} << 2 << 0x00 << QStringList{"BtnLED1"}
        << QStringList{"out 0x0378 0x0101"} << QStringList{"$01"} << 0x01 << 1;
    // A refused press leaves LED3 lit with DataValue 0: switching it off must not go negative.
    QTest::newRow("LED3 off while DataValue is 0")
        << QStringList{"refuse", "BtnLED3", "allow"} << 0 << 0x04 << QStringList{"BtnLED3"}
        << QStringList{"out 0x0378 0x0000"} << QStringList{"$00"} << 0x00 << 0;
}

void TestDataLines::testPinButtonsDriveTheLitLines()
{
    QFETCH(QStringList, setup);
    QFETCH(int, dataValueBefore);
    QFETCH(int, ledsBefore);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, operations);
    QFETCH(QStringList, byteBoxTexts);
    QFETCH(int, leds);
    QFETCH(int, dataValue);

    FormFixture f;
    f.perform(setup);
    // Checking the starting state first separates a setup that went wrong from a press that went
    // wrong.
    QCOMPARE(f.form.DataValue(), dataValueBefore);
    QCOMPARE(f.dataLeds(), ledsBefore);
    f.takeOperations();
    // The last row's setup contains a refused press, whose report would fail the empty check at
    // the end.
    f.reports.clear();

    QStringList boxTexts;
    for (const QString& button : clicks) {
        f.click(button);
        // Sampled inside the loop because the next click overwrites the text, while port
        // operations pile up and can be compared once as a sequence.
        boxTexts << f.text("edCont");
    }

    QCOMPARE(f.takeOperations(), operations);
    QCOMPARE(boxTexts, byteBoxTexts);
    QCOMPARE(f.dataLeds(), leds);
    QCOMPARE(f.form.DataValue(), dataValue);
    // The register itself must agree with the indicators at the end, not just the recorded words.
    QCOMPARE(f.port.dataRegister(), quint8(leds));
    QCOMPARE(f.text("edBase"), QStringLiteral("$378"));
    QCOMPARE(f.form.IOport()->PortAddress(), DataPort);
    QCOMPARE(f.reports, QStringList{});
}

// The press is worked out from the lit indicators, not from the effect's last write. After two
// ticks the port holds 0x03 but the indicators show 0x01, so LED4 gives 0x01 + 0x08 = 0x09 on the
// lines and in DataValue.
void TestDataLines::testPinButtonStopsRunningEffect()
{
    FormFixture f;
    f.perform({"spBtnLEDs", "tick", "tick"});
    QVERIFY(f.form.Timer1()->isActive());
    QCOMPARE(f.dataLeds(), 0x01);
    f.takeOperations();

    f.click("BtnLED4");

    QVERIFY(!f.form.Timer1()->isActive());
    QCOMPARE(f.takeOperations(), QStringList{"out 0x0378 0x0909"});
    QCOMPARE(f.dataLeds(), 0x09);
    QCOMPARE(f.form.DataValue(), 0x09);
    QCOMPARE(f.text("edCont"), QStringLiteral("$08"));
    QCOMPARE(f.text("edBase"), QStringLiteral("$378"));
}

void TestDataLines::testRefusedPinButtonKeepsDataValue_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("leds");
    QTest::addColumn<QString>("byteBox");

    // From LED1 and LED3 lit (DataValue 5).
    QTest::newRow("switching LED5 on") << "BtnLED5" << 0x15 << "$10";
    QTest::newRow("switching LED3 off") << "BtnLED3" << 0x01 << "$01";
}

// Pins the order inside a press: indicator and byte box change first, then comes the port write,
// and DataValue follows once the write has gone through. A refusal in between leaves the new
// indicators, 5 + 0x10 = 0x15 for LED5, beside the old DataValue of 5.
void TestDataLines::testRefusedPinButtonKeepsDataValue()
{
    QFETCH(QString, button);
    QFETCH(int, leds);
    QFETCH(QString, byteBox);

    FormFixture f;
    f.perform({"BtnLED1", "BtnLED3", "refuse"});
    QCOMPARE(f.form.DataValue(), 5);
    f.takeOperations();

    f.click(button);

    QCOMPARE(f.reports, QStringList{"Privileged instruction"});
    QCOMPARE(f.takeOperations(), QStringList{});
    QCOMPARE(f.form.DataValue(), 5);
    QCOMPARE(f.dataLeds(), leds);
    QCOMPARE(f.text("edCont"), byteBox);
}

void TestDataLines::testEnviaSendsLowByteOfTypedNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("reports");

    const QStringList ff{"out 0x0378 0xffff"};
    QTest::newRow("decimal 255") << "255" << ff << QStringList{};
    QTest::newRow("$FF") << "$FF" << ff << QStringList{};
    QTest::newRow("0xff") << "0xff" << ff << QStringList{};
    // The low byte of 0x100 is zero, so a valid number can still clear the lines.
    QTest::newRow("$100 sends its low byte")
        << "$100" << QStringList{"out 0x0378 0x0000"} << QStringList{};
    QTest::newRow("$1FF sends its low byte") << "$1FF" << ff << QStringList{};
    // In two's complement -1 is all ones, which makes its low byte 0xff.
    QTest::newRow("-1") << "-1" << ff << QStringList{};
    // Blanks in front are skipped and a bare x counts as a hex prefix; a blank behind the number
    // is an error, as the "12 " row shows.
    QTest::newRow("x5A with leading blanks")
        << "  x5A" << QStringList{"out 0x0378 0x5a5a"} << QStringList{};
    // Hex digits need a prefix. The message quotes the text as typed, and nothing is written.
    QTest::newRow("letters") << "abc" << QStringList{}
                             << QStringList{"'abc' is not a valid integer value"};
    QTest::newRow("empty") << "" << QStringList{} << QStringList{"'' is not a valid integer value"};
    QTest::newRow("trailing blank")
        << "12 " << QStringList{} << QStringList{"'12 ' is not a valid integer value"};
    QTest::newRow("sign before prefix")
        << "-$10" << QStringList{} << QStringList{"'-$10' is not a valid integer value"};
}

// The address box must read $378 even in rows where the number is rejected, so it is refreshed
// before the text is parsed. The typed text stays as it was: $1FF is not cut down to the byte
// sent.
void TestDataLines::testEnviaSendsLowByteOfTypedNumber()
{
    QFETCH(QString, text);
    QFETCH(QStringList, operations);
    QFETCH(QStringList, reports);

    FormFixture f;
    f.click("BtnAllOFF"); // leaves "$37A" in the address box
    f.takeOperations();
    f.setText("edCont", text);

    f.click("spBtnEscrever");

    QCOMPARE(f.takeOperations(), operations);
    QCOMPARE(f.reports, reports);
    QCOMPARE(f.text("edBase"), QStringLiteral("$378"));
    QCOMPARE(f.text("edCont"), text);
    QCOMPARE(f.form.IOport()->PortAddress(), DataPort);
}

// Starting the effect keeps the DataValue of 5 left by LED1 and LED3, and three ticks light LED1
// and LED2. Sent, lit and held values (0x0f, 0x03, 5) all differ, so a mix-up between them would
// show.
void TestDataLines::testEnviaLeavesIndicatorsDataValueAndEffectAlone()
{
    FormFixture f;
    f.perform({"BtnLED1", "BtnLED3", "spBtnLEDs", "tick", "tick", "tick"});
    QCOMPARE(f.dataLeds(), 0x03);
    const qint32 patternIndex = f.form.PatternIndex();
    const qint32 barStep = f.form.BarStep();
    f.takeOperations();
    f.setText("edCont", "$0F");

    f.click("spBtnEscrever");

    QCOMPARE(f.takeOperations(), QStringList{"out 0x0378 0x0f0f"});
    QVERIFY(f.form.Timer1()->isActive());
    QCOMPARE(f.dataLeds(), 0x03);
    QCOMPARE(f.controlLeds(), QStringLiteral("0000"));
    QCOMPARE(f.form.DataValue(), 5);
    QCOMPARE(f.form.PatternIndex(), patternIndex);
    QCOMPARE(f.form.BarStep(), barStep);
    QCOMPARE(f.text("edCont"), QStringLiteral("$0F"));
    QCOMPARE(f.reports, QStringList{});
}

// Envia writes to the address the port object holds and does not set it. A completed idle would
// end on the data register, so the setup needs a refusal to stay on the control register. The box
// shows $378 regardless of the address used.
void TestDataLines::testEnviaWritesWhereTheLastActionLeftTheAddress()
{
    FormFixture f;
    // A refused idle ends at its control write and leaves the address there.
    f.perform({"refuse", "BtnAllOFF", "allow"});
    QCOMPARE(f.form.IOport()->PortAddress(), ControlPort);
    f.setText("edCont", "$05");

    f.click("spBtnEscrever");

    QCOMPARE(f.takeOperations(), QStringList{"out 0x037a 0x0505"});
    QCOMPARE(f.text("edBase"), QStringLiteral("$378"));
}

// Supplies main with the QApplication that widgets need. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDataLines)
#include "tst_datalines.moc"
