// The four control-line buttons, the group commands and "Programar ATMEL", through real clicks on
// the window over the recording port.

#include "FormFixture.h"
#include "ProgrammerStandIn.h"

#include <QTest>

using namespace ParallelPort;

namespace {
// An upper bound, not a fixed wait: the polling comparisons that use it go on as soon as the
// expected run shows up.
constexpr int LaunchTimeoutMs = 20000;
// Everything in the report up to the reason. The failing-launch test checks it as a prefix, then
// compares the whole text with this, a colon and the row's reason.
const QString CannotStart = QStringLiteral("Could not start \"Vorpaxo.exe\"");
} // namespace

// Every test builds its own FormFixture, so no lit button or typed text carries over from one row
// or test to the next.
class TestControlLines : public QObject {
    Q_OBJECT

private slots:
    void testControlAndGroupCommands_data();
    void testControlAndGroupCommands();

    void testProgrammerStartsWithNoArgumentsAfterIdlingThePort_data();
    void testProgrammerStartsWithNoArgumentsAfterIdlingThePort();
    void testProgrammerThatCannotStartIsReported_data();
    void testProgrammerThatCannotStartIsReported();
    void testRefusedPortStartsNoProgrammer();
    void testRefusedControlLineKeepsDataValue();
};

void TestControlLines::testControlAndGroupCommands_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<int>("dataLeds");
    QTest::addColumn<QString>("controlLeds"); // Strobe AFeed Init SLCT
    QTest::addColumn<QString>("addressBox");
    QTest::addColumn<int>("dataValue");

    // A control-line press is expected to write three times: data lines to zero, the control word,
    // data lines to zero again. In the low four bits of the code, Strobe, Auto Feed and SLCT in
    // (bits 0, 1 and 3) are lit when clear, and Init (bit 2) when set. So 0x0b, binary 1011, is
    // all dark, 0x0f lights Init alone, 0x0a Strobe alone, and 0x04 all four.
    const auto line = [](const char* code) {
        return QStringList{"out 0x0378 0x0000", QStringLiteral("out 0x037a %1").arg(code),
                           "out 0x0378 0x0000"};
    };
    const QStringList idle{"out 0x037a 0x0b0b", "out 0x0378 0x0000"};

    QTest::newRow("Init from start-up")
        << QStringList{} << "BtnInit" << line("0x0f0f") << 0 << "0010"
        << "$37A" << 0;
    // Pressing a lit line switches it off, so the second press expects the all-dark word.
    QTest::newRow("Init twice") << QStringList{"BtnInit"} << "BtnInit" << line("0x0b0b") << 0
                                << "0000"
                                << "$37A" << 0;
    // The lines exclude each other: the pressed one replaces the lit one instead of joining it.
    QTest::newRow("Strobe while Auto Feed is lit")
        << QStringList{"BtnAutoF"} << "BtnStrobe" << line("0x0a0a") << 0 << "1000"
        << "$37A" << 0;
    QTest::newRow("Auto Feed while SLCT in is lit")
        << QStringList{"BtnSLCT"} << "BtnAutoF" << line("0x0909") << 0 << "0100"
        << "$37A" << 0;
    QTest::newRow("SLCT in clears lit data lines")
        << QStringList{"BtnLED5", "BtnLED2"} << "BtnSLCT" << line("0x0303") << 0 << "0001"
        << "$37A" << 0;
    // Init is already lit here, so the press counts as switching off, and the other three go dark
    // with it.
    QTest::newRow("Init after Liga todos switches all four off")
        << QStringList{"BtnAllON"} << "BtnInit" << line("0x0b0b") << 0 << "0000"
        << "$37A" << 0;
    // Lighting all control lines darkens the data indicators and writes zero, yet the form's data
    // value keeps LED2's bit, 2. Just below, LED8 leaves 0x80 in the same way.
    QTest::newRow("Liga todos after LED2")
        << QStringList{"BtnLED2"} << "BtnAllON"
        << QStringList{"out 0x037a 0x0404", "out 0x0378 0x0000"} << 0 << "1111"
        << "$37A" << 2;
    QTest::newRow("Liga todos while Strobe is lit")
        << QStringList{"BtnStrobe", "BtnLED8"} << "BtnAllON"
        << QStringList{"out 0x037a 0x0404", "out 0x0378 0x0000"} << 0 << "1111"
        << "$37A" << 0x80;
    QTest::newRow("Reseta todos os LEDs")
        << QStringList{"BtnAllON", "BtnLED4"} << "BtnReset" << idle << 0 << "0000"
        << "$37A e $378" << 0;
    QTest::newRow("Desliga todos")
        << QStringList{"BtnAllON", "BtnLED4"} << "BtnAllOFF" << idle << 0 << "0000"
        << "$37A" << 0;
}

void TestControlLines::testControlAndGroupCommands()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, button);
    QFETCH(QStringList, operations);
    QFETCH(int, dataLeds);
    QFETCH(QString, controlLeds);
    QFETCH(QString, addressBox);
    QFETCH(int, dataValue);

    FormFixture f;
    f.perform(setup);
    // Throws away what the setup wrote, so that the next call returns the tested press's writes
    // alone.
    f.takeOperations();

    f.click(button);

    QCOMPARE(f.takeOperations(), operations);
    QCOMPARE(f.dataLeds(), dataLeds);
    QCOMPARE(f.controlLeds(), controlLeds);
    QCOMPARE(f.text("edBase"), addressBox);
    QCOMPARE(f.form.DataValue(), dataValue);
    // Each expected sequence ends on the data port, so that is the address left selected, even
    // after a control line was pressed.
    QCOMPARE(f.form.IOport()->PortAddress(), DataPort);
    QCOMPARE(f.reports, QStringList{});
    // What the indicators show is what the pins do.
    QCOMPARE(f.controlPins(), f.controlLeds());
    QCOMPARE(f.port.dataRegister(), quint8(0));
}

void TestControlLines::testProgrammerStartsWithNoArgumentsAfterIdlingThePort_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("run"); // "%1": where the stand-in lies

    QTest::newRow("Linux program")
        << int(ProgrammerStandIn::Runnable) << QStringList{"argc 0", "env inherited"};
    // Wine is handed the program's path as its one argument; the program run directly gets none.
    QTest::newRow("Windows program under wine") << int(ProgrammerStandIn::WindowsWithWine)
                                                << QStringList{"argc 1", "arg %1", "env inherited"};
}

void TestControlLines::testProgrammerStartsWithNoArgumentsAfterIdlingThePort()
{
    QFETCH(int, kind);
    QFETCH(QStringList, run);

    ProgrammerStandIn standIn{ProgrammerStandIn::Kind(kind)};
    // Set before the press, because a child process gets the environment as it is when it starts.
    qputenv("TESTER_STANDIN_MARK", "inherited");
    FormFixture f;
    // LED3 sets the data value to 4 (bit 2). The ticks then move the indicators to 0x01 without
    // touching that value, so the launch has both to clear.
    f.perform({"BtnLED3", "spBtnLEDs", "BtnAllON", "tick", "tick"});
    QCOMPARE(f.dataLeds(), 0x01);
    QCOMPARE(f.controlLeds(), QStringLiteral("1111"));
    QCOMPARE(f.form.DataValue(), 4);
    f.setText("edBase", "$37A"); // the ticks wrote "$378"; the launch must leave this alone
    f.takeOperations();

    f.click("BtnATMEL");

    QCOMPARE(f.takeOperations(), (QStringList{"out 0x037a 0x0b0b", "out 0x0378 0x0000"}));
    QCOMPARE(f.dataLeds(), 0);
    QCOMPARE(f.controlLeds(), QStringLiteral("0000"));
    QCOMPARE(f.form.DataValue(), 0);
    QCOMPARE(f.text("edBase"), QStringLiteral("$37A"));
    QCOMPARE(f.form.IOport()->PortAddress(), DataPort);
    // The launch leaves the timer running, unlike a control-line press, which stops it.
    QVERIFY(f.form.Timer1()->isActive());
    f.form.Timer1()->stop(); // no real ticks while waiting for the stand-in
    QCOMPARE(f.reports, QStringList{});

    QTRY_COMPARE_WITH_TIMEOUT(standIn.runs().size(), 1, LaunchTimeoutMs);
    run.replaceInStrings(QStringLiteral("%1"), standIn.programPath());
    QCOMPARE(standIn.runs().constFirst(), run);
    qunsetenv("TESTER_STANDIN_MARK");
}

void TestControlLines::testProgrammerThatCannotStartIsReported_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("none on the PATH")
        << int(ProgrammerStandIn::Absent) << "no such file or directory";
    QTest::newRow("not executable") << int(ProgrammerStandIn::NotExecutable) << "permission denied";
    QTest::newRow("Windows program without Wine")
        << int(ProgrammerStandIn::WindowsAlone)
        << "it is a Windows program and Wine was not found (to run it: sudo apt install "
           "wine)";
}

void TestControlLines::testProgrammerThatCannotStartIsReported()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);

    ProgrammerStandIn standIn{ProgrammerStandIn::Kind(kind)};
    FormFixture f;
    f.perform({"BtnSLCT", "BtnLED6"});
    f.takeOperations();

    f.click("BtnATMEL");

    // The port is idled before the start is tried, so a failed launch still leaves the lines,
    // indicators and data value cleared.
    QCOMPARE(f.takeOperations(), (QStringList{"out 0x037a 0x0b0b", "out 0x0378 0x0000"}));
    QCOMPARE(f.reports.size(), 1);
    const QString report = f.reports.constFirst();
    QVERIFY2(report.startsWith(CannotStart), qPrintable(report));
    // The reason follows: the operating system's, or what to install.
    QCOMPARE(report, CannotStart + QStringLiteral(": ") + reason);
    QCOMPARE(f.dataLeds(), 0);
    QCOMPARE(f.controlLeds(), QStringLiteral("0000"));
    QCOMPARE(f.form.DataValue(), 0);
    QCOMPARE(f.form.IOport()->PortAddress(), DataPort);
    QCOMPARE(standIn.runs(), QList<QStringList>{});
}

void TestControlLines::testRefusedPortStartsNoProgrammer()
{
    ProgrammerStandIn standIn;
    FormFixture f;
    f.perform({"BtnAllON", "BtnLED3", "refuse"});
    QCOMPARE(f.form.DataValue(), 4);

    f.click("BtnATMEL");

    QCOMPARE(f.reports, QStringList{"Privileged instruction"});
    QCOMPARE(f.controlLeds(), QStringLiteral("0000"));
    // The control indicators went dark before the refused write, but the data value is reset only
    // after it, so LED3's 4 survives.
    QCOMPARE(f.form.DataValue(), 4);

    // A second, permitted press starts it; had the refused press started one, two runs would
    // show up.
    f.perform({"allow", "BtnATMEL"});
    // Reports pile up, unlike the operations, which are taken: this is still the first press's,
    // and the second added none.
    QCOMPARE(f.reports, QStringList{"Privileged instruction"});
    QTRY_COMPARE_WITH_TIMEOUT(standIn.runs().size(), 1, LaunchTimeoutMs);
    // Gives a late second run time to be recorded; without the pause the count could be read too
    // early.
    QTest::qWait(300);
    QCOMPARE(standIn.runs().size(), 1);
}

void TestControlLines::testRefusedControlLineKeepsDataValue()
{
    FormFixture f;
    f.perform({"BtnLED7", "spBtnLEDs", "BtnAllON", "tick", "tick"});
    QCOMPARE(f.dataLeds(), 0x01);
    // LED7 is bit 6, hence 0x40, which the running light leaves alone.
    QCOMPARE(f.form.DataValue(), 0x40);
    f.perform({"refuse"});
    f.takeOperations();

    f.click("BtnInit");

    // Only the steps before the first write took effect.
    QCOMPARE(f.reports, QStringList{"Privileged instruction"});
    // A refused write is not recorded, so the list stays empty.
    QCOMPARE(f.takeOperations(), QStringList{});
    QVERIFY(!f.form.Timer1()->isActive());
    QCOMPARE(f.text("edBase"), QStringLiteral("$37A"));
    QCOMPARE(f.dataLeds(), 0);
    QCOMPARE(f.controlLeds(), QStringLiteral("1111"));
    // A press that succeeds resets this to 0, as the "SLCT in clears lit data lines" row shows;
    // that step comes after the refused write.
    QCOMPARE(f.form.DataValue(), 0x40);
}

// The form is made of widgets, so the test needs the QApplication that this macro creates.
QTEST_MAIN(TestControlLines)
#include "tst_controllines.moc"
