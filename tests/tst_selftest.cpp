/*
 * Exercises the loopback self-test and the plug parser against a simulated port, without hardware
 * or real waiting. The cases that run the self-test share one path: prepare() fits a plug on a
 * ParallelPortModel, sets the registers as the window leaves them and empties the operation log,
 * then SelfTest::run() works the model. The plug that run() is told of need not be the one fitted,
 * which is how miswiring is produced. The cases then look at the Result, at the text made from it,
 * or at the logged operations. Each case builds its own model, so no port state passes between
 * them.
 */
#include "PortTrace.h"

#include "port/LoopbackPlug.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"
#include "selftest/SelfTest.h"

#include <QTest>

using namespace ParallelPort;

namespace {

// The window's idle state with a few data lines lit, so that the outputs a plug leaves alone
// have levels of both kinds to keep.
constexpr quint8 WindowData = 0xA0;
constexpr quint8 WindowControl = ControlAllOff;

// The sleep hook returns at once and ignores its argument, so no time passes however long settleUs
// is. It keeps the pointer, not the count: the int behind sleeps must live as long as the Timing
// is in use. Null means nobody is counting.
SelfTest::Timing instant(int* sleeps = nullptr)
{
    return {.settleUs = 500, .reads = 3, .sleep = [sleeps](int) {
                if (sleeps)
                    ++*sleeps;
            }};
}

// A connection's verdict in the table's words: "follows", "high", "low", "inverted",
// "other 3", "unsteady", "unrelated".
QString word(const SelfTest::Connection& connection)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a verdict is added. Until it gets a word, such a verdict comes out as an empty string
    // and matches no row of the table.
    switch (connection.verdict) {
    case SelfTest::Verdict::Follows:
        return QStringLiteral("follows");
    case SelfTest::Verdict::StuckHigh:
        return QStringLiteral("high");
    case SelfTest::Verdict::StuckLow:
        return QStringLiteral("low");
    case SelfTest::Verdict::Inverted:
        return QStringLiteral("inverted");
    case SelfTest::Verdict::FollowsOther:
        return QStringLiteral("other %1").arg(connection.other);
    case SelfTest::Verdict::Unsteady:
        return QStringLiteral("unsteady");
    case SelfTest::Verdict::Unrelated:
        return QStringLiteral("unrelated");
    }
    return {};
}

// For plug texts that the test itself supplies. qFatal ends the program on a bad one, so a typing
// error in a table cannot pass for a wrong verdict, and the dereference below is reached only with
// a plug.
LoopbackPlug plugOf(const QString& text)
{
    QString error;
    const auto plug = LoopbackPlug::parse(text, &error);
    if (!plug)
        qFatal("bad plug in the test: %s", qPrintable(error));
    return *plug;
}

// A port as the window leaves it, with @p fitted on it (none when empty) and @p faults.
void prepare(ParallelPortModel& model, const QString& fitted, const QStringList& faults)
{
    std::vector<PlugFault> parsed;
    for (const QString& text : faults) {
        const auto fault = PlugFault::parse(text);
        if (!fault)
            qFatal("bad fault in the test: %s", qPrintable(text));
        parsed.push_back(*fault);
    }
    // An empty text becomes nullopt, a bare connector. It must not reach plugOf(), since the
    // parser refuses an empty text and the program would end there.
    model.fitPlug(fitted.isEmpty() ? std::nullopt : std::optional(plugOf(fitted)), parsed);
    // Multiplying by 0x101 puts the same byte in both halves of the word: 0xA0 becomes 0xA0A0. A
    // word written to a port address covers that address and the next one.
    model.outw(ControlPort, quint16(WindowControl * 0x101));
    model.outw(DataPort, quint16(WindowData * 0x101));
    // Has to come last: it drops the two writes above from the log, so that the operations a case
    // reads back afterwards are those of the self-test alone.
    model.clearOperations();
}

} // namespace

// Qt Test runs the private slots as test cases. A slot ending in _data is no case itself; it fills
// the table for the slot of the same name, which then runs once for each row.
class TestSelfTest : public QObject {
    Q_OBJECT

private slots:
    void testVerdicts_data();
    void testVerdicts();
    void testRegistersPutBackAndOthersKept_data();
    void testRegistersPutBackAndOthersKept();
    void testControlWalkWritesTheLinesCodes();
    void testEachPatternReadAfterSettling();
    void testUnsteadyInput();
    void testRefusedPortThrows();
    void testParse_data();
    void testParse();
    void testReport();
};

// The verdicts stand in the order of the tested plug's wires, not of the pins. For norton that is
// pins 15, 13, 12, 10, 11; for checkit it is 13, 12, 10, 11, 15. The same fault therefore lands in
// different columns: Busy (pin 11) is fifth for norton and fourth for checkit.
void TestSelfTest::testVerdicts_data()
{
    QTest::addColumn<QString>("fitted");     // the plug on the connector; empty: none
    QTest::addColumn<QStringList>("faults"); // its faults, as --plug-fault takes them
    QTest::addColumn<QString>("tested");     // the plug the test is told of
    QTest::addColumn<QStringList>("verdicts");
    QTest::addColumn<bool>("noPlug");

    const QStringList allFollow(5, QStringLiteral("follows"));
    QTest::newRow("norton healthy") << "norton" << QStringList() << "norton" << allFollow << false;
    QTest::newRow("checkit healthy")
        << "checkit" << QStringList() << "checkit" << allFollow << false;
    QTest::newRow("own plug healthy") << "9-10,1-11" << QStringList() << "9-10,1-11"
                                      << QStringList{"follows", "follows"} << false;

    QTest::newRow("norton Select stuck high")
        << "norton" << QStringList{"13=high"} << "norton"
        << QStringList{"follows", "high", "follows", "follows", "follows"} << false;
    QTest::newRow("norton Select stuck low")
        << "norton" << QStringList{"13=low"} << "norton"
        << QStringList{"follows", "low", "follows", "follows", "follows"} << false;
    // An open input has nothing driving it and reads high, so the verdict is the same as for one
    // stuck high.
    QTest::newRow("norton nError open reads high")
        << "norton" << QStringList{"15=open"} << "norton"
        << QStringList{"high", "follows", "follows", "follows", "follows"} << false;
    QTest::newRow("norton Busy stuck low")
        << "norton" << QStringList{"11=low"} << "norton"
        << QStringList{"follows", "follows", "follows", "follows", "low"} << false;
    QTest::newRow("checkit Busy stuck high")
        << "checkit" << QStringList{"11=high"} << "checkit"
        << QStringList{"follows", "follows", "follows", "high", "follows"} << false;
    QTest::newRow("checkit two faults")
        << "checkit" << QStringList{"13=low", "10=open"} << "checkit"
        << QStringList{"low", "follows", "high", "follows", "follows"} << false;

    // Here the fitted plug is miswired, not faulty. The test expects 2-15 and 3-13, but pin 15
    // hangs on pin 3 and pin 13 on pin 2. Each verdict names the output that the input really
    // follows, hence "other 3" for the first wire and "other 2" for the second.
    QTest::newRow("norton D0 and D1 swapped")
        << "2-13,3-15,4-12,5-10,6-11" << QStringList() << "norton"
        << QStringList{"other 3", "other 2", "follows", "follows", "follows"} << false;
    QTest::newRow("checkit Strobe and Init swapped")
        << "16-13,14-12,1-10,17-11,2-15" << QStringList() << "checkit"
        << QStringList{"other 16", "follows", "other 1", "follows", "follows"} << false;
    // Pin 4 drives both 13 and 12. Only the wire 3-13 is wrong; 4-12 still follows its own output,
    // so a short is reported on one side alone.
    QTest::newRow("norton Select shorted to D2")
        << "2-15,4-13,4-12,5-10,6-11" << QStringList() << "norton"
        << QStringList{"follows", "other 4", "follows", "follows", "follows"} << false;

    // An inverted input changes with its output but at the opposite level, so it must be told
    // apart both from a stuck line and from one that follows another output.
    QTest::newRow("norton PaperOut inverted")
        << "norton" << QStringList{"12=inverted"} << "norton"
        << QStringList{"follows", "follows", "inverted", "follows", "follows"} << false;
    QTest::newRow("checkit Select In to Busy inverted")
        << "checkit" << QStringList{"11=inverted"} << "checkit"
        << QStringList{"follows", "follows", "follows", "inverted", "follows"} << false;
    QTest::newRow("checkit Strobe to Select inverted")
        << "checkit" << QStringList{"13=inverted"} << "checkit"
        << QStringList{"inverted", "follows", "follows", "follows", "follows"} << false;

    // The control lines idle low: inputs wired to them stay low while the data lines walk.
    QTest::newRow("checkit plug, norton test")
        << "checkit" << QStringList() << "norton"
        << QStringList{"follows", "low", "low", "low", "low"} << false;
    // The data lines D1-D4 are not walked by checkit and stay at the window's 0.
    QTest::newRow("norton plug, checkit test")
        << "norton" << QStringList() << "checkit"
        << QStringList{"low", "low", "low", "low", "follows"} << false;

    // With nothing fitted the inputs all read high. That sets noPlug, which a single stuck input
    // does not, as the rows above show.
    const QStringList allHigh(5, QStringLiteral("high"));
    QTest::newRow("no plug, norton") << "" << QStringList() << "norton" << allHigh << true;
    QTest::newRow("no plug, checkit") << "" << QStringList() << "checkit" << allHigh << true;
    // A plug whose five inputs are all open looks the same from the port as no plug, so noPlug is
    // expected here although one is fitted.
    QTest::newRow("every input of the plug open")
        << "norton" << QStringList{"10=open", "11=open", "12=open", "13=open", "15=open"}
        << "norton" << allHigh << true;
}

void TestSelfTest::testVerdicts()
{
    QFETCH(QString, fitted);
    QFETCH(QStringList, faults);
    QFETCH(QString, tested);
    QFETCH(QStringList, verdicts);
    QFETCH(bool, noPlug);

    ParallelPortModel model;
    prepare(model, fitted, faults);
    // run() learns only of the tested plug. What is really fitted, and its faults, it can find out
    // only through the levels it reads from the model.
    const SelfTest::Result result = SelfTest::run(model, plugOf(tested), instant());

    QStringList seen;
    for (const auto& connection : result.connections)
        seen << word(connection);
    // Comparing whole lists also checks that there is one connection for each wire of the tested
    // plug, in the wires' order.
    QCOMPARE(seen, verdicts);
    QCOMPARE(result.noPlug, noPlug);
    // The right-hand side is true only when the row expects "follows" throughout, so one other
    // verdict is enough to require passed() to be false.
    QCOMPARE(result.passed(), verdicts == QStringList(verdicts.size(), QStringLiteral("follows")));
}

void TestSelfTest::testRegistersPutBackAndOthersKept_data()
{
    QTest::addColumn<QString>("plug");
    QTest::addColumn<QList<int>>("untested");

    // Untested outputs are listed as data pins first, then control pins. Norton drives pins 2 to
    // 6, which leaves 7, 8, 9 and the four control lines. WindowData holds 0xA0, bits 5 and 7, so
    // of these pins 7 and 9 have to stay high and pin 8 low.
    QTest::newRow("norton") << "norton" << QList<int>{7, 8, 9, 1, 14, 16, 17};
    QTest::newRow("checkit") << "checkit" << QList<int>{3, 4, 5, 6, 7, 8, 9};
    // A plug with a single wire, so 11 of the 12 outputs must hold still. Pin 8 is D6, bit 0x40;
    // with the other data bits kept from 0xA0, a data byte written during the test can only be
    // 0xA0 or 0xE0.
    QTest::newRow("own plug") << "8-12" << QList<int>{2, 3, 4, 5, 6, 7, 9, 1, 14, 16, 17};
}

void TestSelfTest::testRegistersPutBackAndOthersKept()
{
    QFETCH(QString, plug);
    QFETCH(QList<int>, untested);

    ParallelPortModel model;
    prepare(model, plug, {});
    const SelfTest::Result result = SelfTest::run(model, plugOf(plug), instant());
    QVERIFY(result.passed());
    QCOMPARE(QList<int>(result.untested.begin(), result.untested.end()), untested);

    // These two check the state after the run; the replay below checks each step on the way, which
    // a correct final state would not prove.
    QCOMPARE(model.dataRegister(), WindowData);
    QCOMPARE(model.controlRegister(), WindowControl);
    // While the test ran, no output it leaves untested moved, and it never read 0x37B.
    ParallelPortModel replay;
    // The replay has to start from the state prepare() left, because the log was emptied after
    // those two writes. Otherwise the first logged write to one register would be judged with the
    // other still at its power-on value.
    replay.outw(ControlPort, quint16(WindowControl * 0x101));
    replay.outw(DataPort, quint16(WindowData * 0x101));
    for (const PortOperation& op : model.operations()) {
        // Reads are made as words, so one at the control port would take in the address after it
        // as well. Writes to the control port are expected and let through.
        QVERIFY2(op.kind == PortOperation::Out || op.address != ControlPort,
                 qPrintable(traceOf(model).join(QLatin1Char('\n'))));
        if (op.kind != PortOperation::Out)
            continue;
        // The outputs are compared after every single write, so a line that moves and is put back
        // by the next write is still caught. The replay has no plug fitted, which does not matter:
        // only output pins are looked at.
        replay.outw(op.address, op.word);
        for (const int pin : untested) {
            ParallelPortModel idle;
            idle.outw(ControlPort, quint16(WindowControl * 0x101));
            idle.outw(DataPort, quint16(WindowData * 0x101));
            QVERIFY2(
                replay.pinLevel(pin) == idle.pinLevel(pin),
                qPrintable(QStringLiteral("pin %1 moved at %2").arg(pin).arg(formatOperation(op))));
        }
    }
}

void TestSelfTest::testControlWalkWritesTheLinesCodes()
{
    // The window's codes for "this control pin alone high" are written down independently of
    // the register map's inversions: a walking one over the four control lines must write
    // exactly them, and the walking zero their complements within bits 0-3.
    ParallelPortModel model;
    // The plug wires the four control lines and no data line, in the order 1, 14, 16, 17. The
    // expected codes below follow that order.
    prepare(model, QStringLiteral("1-10,14-11,16-12,17-13"), {});
    const SelfTest::Result result =
        SelfTest::run(model, plugOf(QStringLiteral("1-10,14-11,16-12,17-13")), instant());
    QVERIFY(result.passed());
    QList<int> controls;
    for (const PortOperation& op : model.operations()) {
        // Only the low byte goes to the control register; the high byte of the word belongs to the
        // next address.
        if (op.kind == PortOperation::Out && op.address == ControlPort)
            controls << (op.word & 0xFF);
    }
    // Nine writes: four for the walking one, four for the walking zero, and the last one putting
    // the window's value back. The XOR with 0x0F flips all four lines whether or not the register
    // inverts them, so the code for Strobe alone high turns into the code for Strobe alone low.
    const QList<int> expected{
        ControlStrobeOn,      ControlAutoFeedOn,        ControlInitOn,
        ControlSelectInOn,    0x0F ^ ControlStrobeOn,   0x0F ^ ControlAutoFeedOn,
        0x0F ^ ControlInitOn, 0x0F ^ ControlSelectInOn, WindowControl};
    QCOMPARE(controls, expected);
}

void TestSelfTest::testEachPatternReadAfterSettling()
{
    ParallelPortModel model;
    prepare(model, QStringLiteral("norton"), {});
    int sleeps = 0;
    SelfTest::run(model, plugOf(QStringLiteral("norton")), instant(&sleeps));
    int statusReads = 0;
    for (const PortOperation& op : model.operations())
        statusReads += op.kind == PortOperation::In && op.address == StatusPort;
    // Ten patterns (a walking one and a walking zero over five outputs), three reads each,
    // each after a settling wait; one more read takes the control register before the test.
    QCOMPARE(sleeps, 30);
    // One more than the waits, as the opening read has no pattern to settle. It counts as a status
    // read because a word taken at the status port brings the control register in its high byte.
    QCOMPARE(statusReads, 31);
}

void TestSelfTest::testUnsteadyInput()
{
    // An input that reads differently within one pattern is said to be unsteady.
    ParallelPortModel model;
    prepare(model, QStringLiteral("norton"), {});
    bool flip = false;
    SelfTest::Timing timing = instant();
    // The hook runs between the reads of a pattern, so it can change the plug there. Each wait
    // switches pin 10 between sound and stuck high. With pin 5 low, three reads in a row give low,
    // high, low or high, low, high; with pin 5 high they agree.
    timing.sleep = [&](int) {
        flip = !flip;
        model.fitPlug(plugOf(QStringLiteral("norton")),
                      flip ? std::vector<PlugFault>{}
                           : std::vector<PlugFault>{{10, PlugFault::High}});
    };
    const SelfTest::Result result = SelfTest::run(model, plugOf(QStringLiteral("norton")), timing);
    // Index 3 is norton's wire 5-10, the one being disturbed. Index 0, the wire 2-15, shows that
    // the other inputs are not drawn into the verdict.
    QCOMPARE(word(result.connections[3]), QStringLiteral("unsteady"));
    QCOMPARE(word(result.connections[0]), QStringLiteral("follows"));
}

void TestSelfTest::testRefusedPortThrows()
{
    ParallelPortModel model;
    prepare(model, QStringLiteral("norton"), {});
    // Set only after prepare(), whose own writes to the port would otherwise meet the refusal
    // outside the expected throw.
    model.setRefused(true);
    QVERIFY_THROWS_EXCEPTION(PortRefused,
                             SelfTest::run(model, plugOf(QStringLiteral("norton")), instant()));
}

void TestSelfTest::testParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("wires"); // as parsed, or empty when refused
    QTest::addColumn<QString>("error"); // a part of the refusal

    QTest::newRow("norton") << "norton"
                            << "2-15,3-13,4-12,5-10,6-11"
                            << "";
    QTest::newRow("CheckIt, any case") << "CheckIt"
                                       << "1-13,14-12,16-10,17-11,2-15"
                                       << "";
    QTest::newRow("pairs") << " 2-15, 17-11 "
                           << "2-15,17-11"
                           << "";
    // One output may feed several inputs, but not the reverse: a second output on an input is
    // refused further down.
    QTest::newRow("one output to two inputs") << "2-15,2-13"
                                              << "2-15,2-13"
                                              << "";
    QTest::newRow("unknown name") << "laplink"
                                  << ""
                                  << "unknown plug \"laplink\"";
    // An empty text is taken as an unknown name, not as a plug without wires.
    QTest::newRow("empty") << ""
                           << ""
                           << "unknown plug";
    QTest::newRow("input as output") << "2-15,10-13"
                                     << ""
                                     << "bad pair \"10-13\": pin 10 is no output";
    QTest::newRow("ground as output") << "18-13"
                                      << ""
                                      << "bad pair \"18-13\": pin 18 is no output";
    QTest::newRow("output as input") << "2-3"
                                     << ""
                                     << "bad pair \"2-3\": pin 3 is no input";
    QTest::newRow("input twice") << "2-15,3-15"
                                 << ""
                                 << "bad pair \"3-15\": input 15 is already wired to pin 2";
    QTest::newRow("no dash") << "2-15,313"
                             << ""
                             << "bad pair \"313\"";
    // A gap between commas is refused rather than skipped, and the message quotes the empty pair.
    QTest::newRow("empty pair") << "2-15,,3-13"
                                << ""
                                << "bad pair \"\"";
    QTest::newRow("three pins") << "2-15-3"
                                << ""
                                << "bad pair \"2-15-3\"";
}

void TestSelfTest::testParse()
{
    QFETCH(QString, text);
    QFETCH(QString, wires);
    QFETCH(QString, error);

    QString why;
    const auto plug = LoopbackPlug::parse(text, &why);
    // An empty error column is what marks a row as accepted; the wires column is looked at only
    // after that.
    QCOMPARE(plug.has_value(), error.isEmpty());
    if (!plug) {
        QVERIFY2(why.contains(error), qPrintable(why));
        // refusal() must give the same message as parse(), and an empty one for an accepted text,
        // as checked at the end.
        QCOMPARE(LoopbackPlug::refusal(text), why);
        return;
    }
    QStringList pairs;
    for (const auto& wire : plug->wires)
        pairs << QStringLiteral("%1-%2").arg(wire.output).arg(wire.input);
    // Joining the wires in their parsed order shows that the order written is kept and that names
    // are expanded to their pairs.
    QCOMPARE(pairs.join(QLatin1Char(',')), wires);
    QVERIFY(LoopbackPlug::refusal(text).isEmpty());
}

void TestSelfTest::testReport()
{
    ParallelPortModel model;
    // Combines two kinds of trouble: D0 and D1 change places, and pin 12 is held low. That makes
    // three of norton's five connections fail.
    prepare(model, QStringLiteral("2-13,3-15,4-12,5-10,6-11"), {QStringLiteral("12=low")});
    const SelfTest::Result result =
        SelfTest::run(model, plugOf(QStringLiteral("norton")), instant());
    // The order is part of what is checked: a line for each connection, then the untested pins,
    // then the verdict line.
    QCOMPARE(SelfTest::reportLines(result),
             (QStringList{
                 "pin 2 (D0) → pin 15 (nError): follows pin 3 (D1) instead: miswired or shorted",
                 "pin 3 (D1) → pin 13 (Select): follows pin 2 (D0) instead: miswired or shorted",
                 "pin 4 (D2) → pin 12 (PaperOut): stuck low",
                 "pin 5 (D3) → pin 10 (nAck): follows",
                 "pin 6 (D4) → pin 11 (Busy): follows",
                 "not tested by this plug: pins 7, 8, 9, 1, 14, 16, 17",
                 "FAILED: 3 of 5 connections do not follow",
             }));

    // With no plug the verdict line asks about the plug by name instead of counting five failed
    // connections.
    ParallelPortModel bare;
    prepare(bare, {}, {});
    QCOMPARE(
        SelfTest::verdictLine(SelfTest::run(bare, plugOf(QStringLiteral("norton")), instant())),
        QStringLiteral("no plug found: no input follows any output (is the norton plug fitted?)"));
    ParallelPortModel fitted;
    prepare(fitted, QStringLiteral("checkit"), {});
    QCOMPARE(
        SelfTest::verdictLine(SelfTest::run(fitted, plugOf(QStringLiteral("checkit")), instant())),
        QStringLiteral("passed: all 5 connections follow"));
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestSelfTest)
#include "tst_selftest.moc"
