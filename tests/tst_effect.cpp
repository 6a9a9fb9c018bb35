// The running-light effect: its button, "Tipo" and its ticks, driven one tick at a time, and how
// it meets the other buttons.

#include "FormFixture.h"
#include "ProgrammerStandIn.h"
#include "widgets/LCDScreen.h"

#include <QGroupBox>
#include <QScopeGuard>
#include <QTest>

using namespace ParallelPort;

namespace {

/// One action and what the port, the data indicators and the effect's counters show after it.
struct Step {
    QString action; ///< "tick", "RGmodo" (the group's caption) or a control's name
    // Operations recorded during this action alone; an empty list demands that the action leaves
    // the port untouched.
    QStringList operations;
    // Bit 0 is LED1, bit 7 is LED8. While the effect runs this often differs from the byte on the
    // port.
    int dataLeds;
    // -1 marks a freshly changed Tipo; the next tick or a press of the effect button brings it to
    // 0.
    qint32 patternIndex;
    // Advances by ticks in both modes and survives stopping and restarting, so a script's first
    // value depends on its setup.
    qint32 barStep;
    // 0 for mode 1 and 1 for mode 2. It changes when a tick runs the new mode, not when Tipo is
    // clicked.
    qint32 lastEffectMode;
};
using Script = QList<Step>;

} // namespace

// Lets a Script travel through QVariant, which the test table's columns rely on. The macro
// specialises a Qt template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Script)

class TestEffect : public QObject {
    Q_OBJECT

private slots:
    void testTickSequences_data();
    void testTickSequences();
    void testEffectButtonIdlesAndKeepsCounters();
    void testTicksFallOnBannerSteps();

    void testPinButtonDuringEffectActsOnLeftIndicator_data();
    void testPinButtonDuringEffectActsOnLeftIndicator();
    void testButtonsStopOrKeepTheEffect_data();
    void testButtonsStopOrKeepTheEffect();
    void testLigaTodosKeepsControlPinsHighWhileTicksRun();

    void testRefusedTickEndsAtItsFirstAccess_data();
    void testRefusedTickEndsAtItsFirstAccess();
};

// Mode 1 reads the data register back and flips the bit numbered PatternIndex: 0x7f03 read at
// index 2 gives 0x07, sent as 0x0707. The 0x7f comes from the neighbouring address and is dropped.
// Index 8 lies beyond the byte, so the data lines hold still for that tick: 0xff becomes 0x1ff,
// and 0x1ff + 0x1ff00 = 0x200ff leaves 0x00ff in sixteen bits. Nine ticks fill the lines and nine
// empty them.
void TestEffect::testTickSequences_data()
{
    // In mode 1 the indicators follow from the BarStep held before the tick: 0 shows nothing, 1 to
    // 8 light LED1 up to that number, 9 to 16 darken them again from LED1 upwards. Step 3 gives
    // 0x07 and step 10 gives 0xfc.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<Script>("script"); // each step: action, port operations, lit data
                                        // indicators, PatternIndex, BarStep, LastEffectMode

    // The port runs an 18-tick period, the bar a 17-tick one, so the two drift apart. BarStep
    // starts at 0, so LED1 lights on the second tick only.
    QTest::newRow("mode 1 from start-up, 40 ticks")
        << QStringList{}
        << Script{
               {"spBtnLEDs", {"out 0x037a 0x0b0b", "out 0x0378 0x0000"}, 0x00, 0, 0, 0},
               {"tick", {"in 0x0378 0x7f00", "out 0x0378 0x0101"}, 0x00, 1, 1, 0},
               {"tick", {"in 0x0378 0x7f01", "out 0x0378 0x0303"}, 0x01, 2, 2, 0},
               {"tick", {"in 0x0378 0x7f03", "out 0x0378 0x0707"}, 0x03, 3, 3, 0},
               {"tick", {"in 0x0378 0x7f07", "out 0x0378 0x0f0f"}, 0x07, 4, 4, 0},
               {"tick", {"in 0x0378 0x7f0f", "out 0x0378 0x1f1f"}, 0x0f, 5, 5, 0},
               {"tick", {"in 0x0378 0x7f1f", "out 0x0378 0x3f3f"}, 0x1f, 6, 6, 0},
               {"tick", {"in 0x0378 0x7f3f", "out 0x0378 0x7f7f"}, 0x3f, 7, 7, 0},
               {"tick", {"in 0x0378 0x7f7f", "out 0x0378 0xffff"}, 0x7f, 8, 8, 0},
               {"tick", {"in 0x0378 0x7fff", "out 0x0378 0x00ff"}, 0xff, 0, 9, 0},
               {"tick", {"in 0x0378 0x7fff", "out 0x0378 0xfefe"}, 0xfe, 1, 10, 0},
               {"tick", {"in 0x0378 0x7ffe", "out 0x0378 0xfcfc"}, 0xfc, 2, 11, 0},
               {"tick", {"in 0x0378 0x7ffc", "out 0x0378 0xf8f8"}, 0xf8, 3, 12, 0},
               {"tick", {"in 0x0378 0x7ff8", "out 0x0378 0xf0f0"}, 0xf0, 4, 13, 0},
               {"tick", {"in 0x0378 0x7ff0", "out 0x0378 0xe0e0"}, 0xe0, 5, 14, 0},
               {"tick", {"in 0x0378 0x7fe0", "out 0x0378 0xc0c0"}, 0xc0, 6, 15, 0},
               {"tick", {"in 0x0378 0x7fc0", "out 0x0378 0x8080"}, 0x80, 7, 16, 0},
               {"tick", {"in 0x0378 0x7f80", "out 0x0378 0x0000"}, 0x00, 8, 0, 0},
               {"tick", {"in 0x0378 0x7f00", "out 0x0378 0x0100"}, 0x00, 0, 1, 0},
               {"tick", {"in 0x0378 0x7f00", "out 0x0378 0x0101"}, 0x01, 1, 2, 0},
               {"tick", {"in 0x0378 0x7f01", "out 0x0378 0x0303"}, 0x03, 2, 3, 0},
               {"tick", {"in 0x0378 0x7f03", "out 0x0378 0x0707"}, 0x07, 3, 4, 0},
               {"tick", {"in 0x0378 0x7f07", "out 0x0378 0x0f0f"}, 0x0f, 4, 5, 0},
               {"tick", {"in 0x0378 0x7f0f", "out 0x0378 0x1f1f"}, 0x1f, 5, 6, 0},
               {"tick", {"in 0x0378 0x7f1f", "out 0x0378 0x3f3f"}, 0x3f, 6, 7, 0},
               {"tick", {"in 0x0378 0x7f3f", "out 0x0378 0x7f7f"}, 0x7f, 7, 8, 0},
               {"tick", {"in 0x0378 0x7f7f", "out 0x0378 0xffff"}, 0xff, 8, 9, 0},
               {"tick", {"in 0x0378 0x7fff", "out 0x0378 0x00ff"}, 0xfe, 0, 10, 0},
               {"tick", {"in 0x0378 0x7fff", "out 0x0378 0xfefe"}, 0xfc, 1, 11, 0},
               {"tick", {"in 0x0378 0x7ffe", "out 0x0378 0xfcfc"}, 0xf8, 2, 12, 0},
               {"tick", {"in 0x0378 0x7ffc", "out 0x0378 0xf8f8"}, 0xf0, 3, 13, 0},
               {"tick", {"in 0x0378 0x7ff8", "out 0x0378 0xf0f0"}, 0xe0, 4, 14, 0},
               {"tick", {"in 0x0378 0x7ff0", "out 0x0378 0xe0e0"}, 0xc0, 5, 15, 0},
               {"tick", {"in 0x0378 0x7fe0", "out 0x0378 0xc0c0"}, 0x80, 6, 16, 0},
               {"tick", {"in 0x0378 0x7fc0", "out 0x0378 0x8080"}, 0x00, 7, 0, 0},
               {"tick", {"in 0x0378 0x7f80", "out 0x0378 0x0000"}, 0x00, 8, 1, 0},
               {"tick", {"in 0x0378 0x7f00", "out 0x0378 0x0100"}, 0x01, 0, 2, 0},
               {"tick", {"in 0x0378 0x7f00", "out 0x0378 0x0101"}, 0x03, 1, 3, 0},
               {"tick", {"in 0x0378 0x7f01", "out 0x0378 0x0303"}, 0x07, 2, 4, 0},
               {"tick", {"in 0x0378 0x7f03", "out 0x0378 0x0707"}, 0x0f, 3, 5, 0},
               {"tick", {"in 0x0378 0x7f07", "out 0x0378 0x0f0f"}, 0x1f, 4, 6, 0},
           };
    // Mode 2 sends one pair of lines per tick, without reading, in a cycle of seven rows, while
    // the indicators build up by toggling: 0x81, 0xc3, 0xe7, 0xff. The fifth row sends 0x24 but
    // darkens four indicators, 0xff to 0xc3, and the seventh sends 0x42 while 0x81 goes dark.
    // BarStep runs up to 19 here before it wraps, not to 16.
    QTest::newRow("mode 2 from start-up, 21 ticks")
        << QStringList{}
        << Script{
               {"RGmodo_1", {}, 0x00, -1, 0, 0},
               {"spBtnLEDs", {"out 0x037a 0x0b0b", "out 0x0378 0x0000"}, 0x00, 0, 0, 0},
               {"tick", {"out 0x0378 0x0000", "out 0x0378 0x8181"}, 0x81, 1, 1, 1},
               {"tick", {"out 0x0378 0x4242"}, 0xc3, 2, 2, 1},
               {"tick", {"out 0x0378 0x2424"}, 0xe7, 3, 3, 1},
               {"tick", {"out 0x0378 0x1818"}, 0xff, 4, 4, 1},
               {"tick", {"out 0x0378 0x2424"}, 0xc3, 5, 5, 1},
               {"tick", {"out 0x0378 0x4242"}, 0x81, 6, 6, 1},
               {"tick", {"out 0x0378 0x4242"}, 0x00, 0, 7, 1},
               {"tick", {"out 0x0378 0x8181"}, 0x81, 1, 8, 1},
               {"tick", {"out 0x0378 0x4242"}, 0xc3, 2, 9, 1},
               {"tick", {"out 0x0378 0x2424"}, 0xe7, 3, 10, 1},
               {"tick", {"out 0x0378 0x1818"}, 0xff, 4, 11, 1},
               {"tick", {"out 0x0378 0x2424"}, 0xc3, 5, 12, 1},
               {"tick", {"out 0x0378 0x4242"}, 0x81, 6, 13, 1},
               {"tick", {"out 0x0378 0x4242"}, 0x00, 0, 14, 1},
               {"tick", {"out 0x0378 0x8181"}, 0x81, 1, 15, 1},
               {"tick", {"out 0x0378 0x4242"}, 0xc3, 2, 16, 1},
               {"tick", {"out 0x0378 0x2424"}, 0xe7, 3, 17, 1},
               {"tick", {"out 0x0378 0x1818"}, 0xff, 4, 18, 1},
               {"tick", {"out 0x0378 0x2424"}, 0xc3, 5, 19, 1},
               {"tick", {"out 0x0378 0x4242"}, 0x81, 6, 0, 1},
               {"tick", {"out 0x0378 0x4242"}, 0x00, 0, 1, 1},
           };
    // The first tick of a mode that did not run last writes 0x0000 ahead of its own pattern. The
    // effect button has already moved PatternIndex from -1 to 0, so the same tick also shows the
    // first pair. BarStep goes on from 3.
    QTest::newRow("mode 2 after mode 1 ran last")
        << QStringList{"spBtnLEDs", "tick", "tick", "tick", "spBtnLEDs", "RGmodo_1"}
        << Script{
               {"spBtnLEDs", {"out 0x037a 0x0b0b", "out 0x0378 0x0000"}, 0x00, 0, 3, 0},
               {"tick", {"out 0x0378 0x0000", "out 0x0378 0x8181"}, 0x81, 1, 4, 1},
               {"tick", {"out 0x0378 0x4242"}, 0xc3, 2, 5, 1},
               {"tick", {"out 0x0378 0x2424"}, 0xe7, 3, 6, 1},
           };
    // LastEffectMode is already 1, so the extra clearing write is absent. The rows begin again at
    // the first pair although the earlier run stopped after the third.
    QTest::newRow("mode 2 when mode 2 ran last")
        << QStringList{"RGmodo_1", "spBtnLEDs", "tick", "tick", "tick", "spBtnLEDs"}
        << Script{
               {"spBtnLEDs", {"out 0x037a 0x0b0b", "out 0x0378 0x0000"}, 0x00, 0, 3, 1},
               {"tick", {"out 0x0378 0x8181"}, 0x81, 1, 4, 1},
               {"tick", {"out 0x0378 0x4242"}, 0xc3, 2, 5, 1},
               {"tick", {"out 0x0378 0x2424"}, 0xe7, 3, 6, 1},
               {"tick", {"out 0x0378 0x1818"}, 0xff, 4, 7, 1},
               {"tick", {"out 0x0378 0x2424"}, 0xc3, 5, 8, 1},
               {"tick", {"out 0x0378 0x4242"}, 0x81, 6, 9, 1},
               {"tick", {"out 0x0378 0x4242"}, 0x00, 0, 10, 1},
               {"tick", {"out 0x0378 0x8181"}, 0x81, 1, 11, 1},
           };
    // A change while running leaves PatternIndex at -1, and the next tick is spent on a blank:
    // mode 2 sends 0x0000 twice, mode 1 clears, reads back and sends the byte with no bit flipped.
    // Mode 1 redraws the whole bar for the current BarStep, so at step 6 the indicators jump from
    // 0xc3 to 0x3f.
    QTest::newRow("Tipo switched to 2 and back while running")
        << QStringList{}
        << Script{
               {"spBtnLEDs", {"out 0x037a 0x0b0b", "out 0x0378 0x0000"}, 0x00, 0, 0, 0},
               {"tick", {"in 0x0378 0x7f00", "out 0x0378 0x0101"}, 0x00, 1, 1, 0},
               {"tick", {"in 0x0378 0x7f01", "out 0x0378 0x0303"}, 0x01, 2, 2, 0},
               {"tick", {"in 0x0378 0x7f03", "out 0x0378 0x0707"}, 0x03, 3, 3, 0},
               {"RGmodo_1", {}, 0x03, -1, 3, 0},
               {"tick", {"out 0x0378 0x0000", "out 0x0378 0x0000"}, 0x00, 0, 4, 1},
               {"tick", {"out 0x0378 0x8181"}, 0x81, 1, 5, 1},
               {"tick", {"out 0x0378 0x4242"}, 0xc3, 2, 6, 1},
               {"RGmodo_0", {}, 0xc3, -1, 6, 1},
               {"tick",
                {"out 0x0378 0x0000", "in 0x0378 0x7f00", "out 0x0378 0x0000"},
                0x3f,
                0,
                7,
                0},
               {"tick", {"in 0x0378 0x7f00", "out 0x0378 0x0101"}, 0x7f, 1, 8, 0},
               {"tick", {"in 0x0378 0x7f01", "out 0x0378 0x0303"}, 0xff, 2, 9, 0},
           };
    // After mode 2 BarStep stands at 17; mode 1's bar shows nothing new until it wraps to 1.
    QTest::newRow("mode 1 resuming at BarStep 17 after mode 2")
        << (QStringList{"RGmodo_1", "spBtnLEDs"} << QStringList(17, "tick"))
        << Script{
               {"RGmodo_0", {}, 0xe7, -1, 17, 1},
               {"tick",
                {"out 0x0378 0x0000", "in 0x0378 0x7f00", "out 0x0378 0x0000"},
                0x00,
                0,
                18,
                0},
               {"tick", {"in 0x0378 0x7f00", "out 0x0378 0x0101"}, 0x00, 1, 19, 0},
               {"tick", {"in 0x0378 0x7f01", "out 0x0378 0x0303"}, 0x00, 2, 0, 0},
               {"tick", {"in 0x0378 0x7f03", "out 0x0378 0x0707"}, 0x00, 3, 1, 0},
               {"tick", {"in 0x0378 0x7f07", "out 0x0378 0x0f0f"}, 0x01, 4, 2, 0},
               {"tick", {"in 0x0378 0x7f0f", "out 0x0378 0x1f1f"}, 0x03, 5, 3, 0},
           };
    // Clicking the item already chosen, or the caption, must not count as a change. Otherwise
    // PatternIndex would fall to -1 and the next tick would send a blank instead of going on from
    // index 2.
    QTest::newRow("Tipo reacts only to a change of item")
        << QStringList{}
        << Script{
               {"spBtnLEDs", {"out 0x037a 0x0b0b", "out 0x0378 0x0000"}, 0x00, 0, 0, 0},
               {"tick", {"in 0x0378 0x7f00", "out 0x0378 0x0101"}, 0x00, 1, 1, 0},
               {"tick", {"in 0x0378 0x7f01", "out 0x0378 0x0303"}, 0x01, 2, 2, 0},
               {"RGmodo_0", {}, 0x01, 2, 2, 0},
               {"tick", {"in 0x0378 0x7f03", "out 0x0378 0x0707"}, 0x03, 3, 3, 0},
               {"RGmodo_1", {}, 0x03, -1, 3, 0},
               {"tick", {"out 0x0378 0x0000", "out 0x0378 0x0000"}, 0x00, 0, 4, 1},
               {"tick", {"out 0x0378 0x8181"}, 0x81, 1, 5, 1},
               {"RGmodo_1", {}, 0x81, 1, 5, 1},
               {"RGmodo", {}, 0x81, 1, 5, 1},
               {"tick", {"out 0x0378 0x4242"}, 0xc3, 2, 6, 1},
           };
}

// One form lives through the whole script, so a step starts from the state its predecessor left,
// and a row ends at its first wrong step.
void TestEffect::testTickSequences()
{
    QFETCH(QStringList, setup);
    QFETCH(Script, script);

    FormFixture f;
    f.perform(setup);
    f.takeOperations();

    for (qsizetype i = 0; i < script.size(); ++i) {
        const Step& step = script.at(i);
        // A failing QCOMPARE returns from the function at once, and the guard's destructor then
        // names the step. Reaching the dismiss call at the end of the loop body keeps it silent.
        auto where = qScopeGuard(
            [&] { qInfo("after step %lld (%s)", qlonglong(i), qPrintable(step.action)); });
        // The click goes to the group box itself, near its top edge, to land on the caption and
        // not on one of the items.
        if (step.action == QLatin1String("RGmodo"))
            QTest::mouseClick(f.child<QGroupBox>("RGmodo"), Qt::LeftButton, {}, QPoint(12, 3));
        else
            f.perform({step.action});

        QCOMPARE(f.takeOperations(), step.operations);
        QCOMPARE(f.dataLeds(), step.dataLeds);
        QCOMPARE(f.form.PatternIndex(), step.patternIndex);
        QCOMPARE(f.form.BarStep(), step.barStep);
        QCOMPARE(f.form.LastEffectMode(), step.lastEffectMode);
        QCOMPARE(f.controlLeds(), QStringLiteral("0000"));
        QCOMPARE(f.reports, QStringList{});
        if (step.action == QLatin1String("tick"))
            QCOMPARE(f.text("edBase"), QStringLiteral("$378"));
        where.dismiss();
    }
    // Each script ends with the effect running. No row presses a pin button, so DataValue must
    // still be at its initial 0.
    QVERIFY(f.form.Timer1()->isActive());
    QCOMPARE(f.form.DataValue(), 0);
}

// Stopping and starting perform the same idle, so both passes expect the same outcome:
// PatternIndex returns to 0, while BarStep 4, last mode 1 and the DataValue of 4 from the LED3
// press remain.
void TestEffect::testEffectButtonIdlesAndKeepsCounters()
{
    FormFixture f;
    f.perform({"BtnLED3", "RGmodo_1", "spBtnLEDs", "tick", "tick", "tick", "BtnAllON"});
    QCOMPARE(f.controlLeds(), QStringLiteral("1111"));
    QCOMPARE(f.dataLeds(), 0x00); // "Liga todos" cleared them
    f.perform({"tick"});          // mode 2's fourth row toggles LED4 and LED5 only
    QCOMPARE(f.dataLeds(), 0x18);
    QVERIFY(f.form.Timer1()->isActive());
    f.takeOperations();

    // Strobe, Auto Feed and Select In (bits 0, 1 and 3) are inverted on a PC parallel port, so
    // 0x0b puts the four control pins low, in line with the 0000 expected below.
    const QStringList idle{"out 0x037a 0x0b0b", "out 0x0378 0x0000"};
    // The effect is running at this point, so the first press stops the timer and the second
    // starts it.
    for (const bool running : {false, true}) {
        f.click("spBtnLEDs");

        QCOMPARE(f.takeOperations(), idle);
        QCOMPARE(f.form.Timer1()->isActive(), running);
        QCOMPARE(f.dataLeds(), 0);
        QCOMPARE(f.controlLeds(), QStringLiteral("0000"));
        QCOMPARE(f.form.PatternIndex(), 0);
        QCOMPARE(f.form.BarStep(), 4);
        QCOMPARE(f.form.LastEffectMode(), 1);
        QCOMPARE(f.form.DataValue(), 4);
        // The idle writes control first and data last, which is why the address comes to rest
        // here.
        QCOMPARE(f.form.IOport()->PortAddress(), DataPort);
    }
    QCOMPARE(f.reports, QStringList{});
}

void TestEffect::testTicksFallOnBannerSteps()
{
    // The banner steps every 50 ms and the effect ticks every 100 ms. Started in step, the
    // first tick falls due with the banner's second step, just before it (the tick's timer
    // was started first): one step comes before it. Out of step, the banner steps twice in
    // the 100 ms before the first tick. Timers fire in the order they fall due, however late.
    FormFixture f;
    const auto* screen = f.child<TLCDScreen>(QStringLiteral("LCDScreen1"));
    // Steps are derived from the offset modulo the column count, at two columns a step. With more
    // than 8 columns, up to four steps can be told apart.
    QVERIFY(screen->textColumns() > 8);
    int stepsBeforeTick = -1;
    int offset = 0;
    connect(f.form.Timer1(), &QTimer::timeout, this, [&] {
        // Later ticks must not overwrite the count taken at the first one.
        if (stepsBeforeTick < 0) {
            // Adding the column count keeps the dividend from going negative when the banner has
            // wrapped: with 40 columns, going from 38 to 0 gives (0 - 38 + 40) % 40 / 2 = 1 step.
            const int columns = screen->textColumns();
            stepsBeforeTick = (screen->horizontalOffset() - offset + columns) % columns / 2;
        }
    });

    // Read right before the click, so that steps made earlier are not counted.
    offset = screen->horizontalOffset();
    f.click(QStringLiteral("spBtnLEDs"));
    // Real timers run here, unlike in the tests that ask for ticks one by one. The limit lies far
    // above the 100 ms expected, so a slow machine does not fail the test.
    QVERIFY2(QTest::qWaitFor([&] { return stepsBeforeTick >= 0; }, 10000),
             "the effect's first tick");
    QCOMPARE(stepsBeforeTick, 1);
}

void TestEffect::testPinButtonDuringEffectActsOnLeftIndicator_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<int>("dataLeds");
    QTest::addColumn<QString>("byteBox");

    // Four ticks are needed for three indicators because BarStep 0 shows nothing. The port then
    // holds 0x0f, so the rows tell the two sources apart: LED3 off gives 0x07 - 0x04 = 0x03 from
    // the indicators, but would give 0x0b from the port.
    const QStringList barOfThree{"spBtnLEDs", "tick", "tick", "tick", "tick"}; // LED1..LED3
    // Two rows of mode 2 light 0xc3 while the port holds just the last pair, 0x42. LED8 off must
    // therefore send 0xc3 - 0x80 = 0x43.
    const QStringList twoPairs{"RGmodo_1", "spBtnLEDs", "tick", "tick"};       // LED1,2,7,8
    QTest::newRow("LED3 lit by the bar goes off")
        << barOfThree << "BtnLED3" << QStringList{"out 0x0378 0x0303"} << 0x03 << "$03";
    QTest::newRow("LED5 beside the bar goes on")
        << barOfThree << "BtnLED5" << QStringList{"out 0x0378 0x1717"} << 0x17 << "$10";
    QTest::newRow("LED8 lit by mode 2 goes off")
        << twoPairs << "BtnLED8" << QStringList{"out 0x0378 0x4343"} << 0x43 << "$43";
}

// DataValue is still 0 when the button is pressed, since the effect does not write it. Afterwards
// it must hold the whole lit pattern, as if those lines had been switched on by hand. The box gets
// the weight of a line going on, or the remaining sum when a line goes off.
void TestEffect::testPinButtonDuringEffectActsOnLeftIndicator()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, button);
    QFETCH(QStringList, operations);
    QFETCH(int, dataLeds);
    QFETCH(QString, byteBox);

    FormFixture f;
    f.perform(setup);
    QVERIFY(f.form.Timer1()->isActive());
    f.takeOperations();

    f.click(button);

    QVERIFY(!f.form.Timer1()->isActive());
    QCOMPARE(f.takeOperations(), operations);
    QCOMPARE(f.dataLeds(), dataLeds);
    QCOMPARE(f.form.DataValue(), dataLeds);
    QCOMPARE(f.text("edCont"), byteBox);
    QCOMPARE(f.reports, QStringList{});
}

// Buttons that switch a single data or control line take over from the effect. Those that act on
// the port as a whole, send the typed byte or start the programmer let it run on.
void TestEffect::testButtonsStopOrKeepTheEffect_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("keepsRunning");

    QTest::newRow("LED6") << "BtnLED6" << false;
    QTest::newRow("Strobe") << "BtnStrobe" << false;
    QTest::newRow("Auto Feed") << "BtnAutoF" << false;
    QTest::newRow("Init") << "BtnInit" << false;
    QTest::newRow("SLCT in") << "BtnSLCT" << false;
    QTest::newRow("Envia") << "spBtnEscrever" << true;
    QTest::newRow("Liga todos") << "BtnAllON" << true;
    QTest::newRow("Desliga todos") << "BtnAllOFF" << true;
    QTest::newRow("Reseta todos os LEDs") << "BtnReset" << true;
    QTest::newRow("Programar ATMEL") << "BtnATMEL" << true;
}

void TestEffect::testButtonsStopOrKeepTheEffect()
{
    QFETCH(QString, button);
    QFETCH(bool, keepsRunning);

    // Declared before the form, so it is in place before the click that starts a program, and it
    // outlives the form.
    ProgrammerStandIn standIn;
    FormFixture f;
    f.perform({"spBtnLEDs", "tick", "tick", "tick"});
    const qint32 patternIndex = f.form.PatternIndex();
    f.click(button);
    QCOMPARE(f.reports, QStringList{});
    QCOMPARE(f.form.Timer1()->isActive(), keepsRunning);
    // This holds for the stopping buttons too: a stop does not rewind the pattern.
    QCOMPARE(f.form.PatternIndex(), patternIndex);

    if (keepsRunning) {
        // The next tick goes on with the data lines only.
        const quint8 control = f.port.controlRegister();
        const QString controlLeds = f.controlLeds();
        f.takeOperations();
        f.perform({"tick"});
        const QStringList operations = f.takeOperations();
        // A tick of mode 1 is one read and one write. Just the direction and address are compared,
        // because the bytes depend on what the button left on the data lines.
        QCOMPARE(operations.size(), 2);
        QVERIFY2(operations.at(0).startsWith(QLatin1String("in 0x0378 ")),
                 qPrintable(operations.at(0)));
        QVERIFY2(operations.at(1).startsWith(QLatin1String("out 0x0378 ")),
                 qPrintable(operations.at(1)));
        QCOMPARE(f.port.controlRegister(), control);
        QCOMPARE(f.controlLeds(), controlLeds);
        QCOMPARE(f.reports, QStringList{});
    }
    if (button == QLatin1String("BtnATMEL")) {
        // The wait below runs the event loop, which would let real ticks through if the timer were
        // still active.
        f.form.Timer1()->stop();
        QTRY_COMPARE_WITH_TIMEOUT(standIn.runs().size(), 1, 20000);
    }
}

void TestEffect::testLigaTodosKeepsControlPinsHighWhileTicksRun()
{
    FormFixture f;
    f.perform({"spBtnLEDs", "tick"});
    f.takeOperations();

    f.click("BtnAllON");
    // 0x04 clears the three inverted bits and sets bit 2, which puts all four control pins high.
    QCOMPARE(f.takeOperations(), (QStringList{"out 0x037a 0x0404", "out 0x0378 0x0000"}));
    // The box names the control register although the data write came last; the next tick brings
    // it back to $378.
    QCOMPARE(f.text("edBase"), QStringLiteral("$37A"));

    const QList<QStringList> ticks{
        {"in 0x0378 0x7f00", "out 0x0378 0x0202"},
        {"in 0x0378 0x7f02", "out 0x0378 0x0606"},
        {"in 0x0378 0x7f06", "out 0x0378 0x0e0e"},
    };
    const QList<int> bar{0x01, 0x03, 0x07};
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        f.perform({"tick"});
        QCOMPARE(f.takeOperations(), ticks.at(i));
        QCOMPARE(f.dataLeds(), bar.at(i));
        QCOMPARE(f.text("edBase"), QStringLiteral("$378"));
        QCOMPARE(f.controlLeds(), QStringLiteral("1111"));
        QCOMPARE(f.port.controlRegister(), ControlAllOn);
        // Register and pin levels are checked separately, since the inverted lines make 0x04 in
        // one correspond to 1111 in the other.
        QCOMPARE(f.controlPins(), QStringLiteral("1111"));
    }
    QVERIFY(f.form.Timer1()->isActive());
    QCOMPARE(f.reports, QStringList{});
}

// The two counter columns hold what the setup reached and are expected unchanged after the
// refusal, because a tick advances them after its port accesses have succeeded.
void TestEffect::testRefusedTickEndsAtItsFirstAccess_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("refusedLeds");
    QTest::addColumn<qint32>("patternIndex");
    QTest::addColumn<qint32>("barStep");
    QTest::addColumn<qint32>("lastEffectMode");
    QTest::addColumn<QStringList>("retryOperations");
    QTest::addColumn<int>("retryLeds");

    // Mode 1 stops at the bit flip, before the bar moves to LED1..LED2.
    QTest::newRow("mode 1") << QStringList{"spBtnLEDs", "tick", "tick"} << 0x01 << 2 << 2 << 0
                            << QStringList{"in 0x0378 0x7f03", "out 0x0378 0x0707"} << 0x03;
    // Mode 2 stops at its write, after the row has toggled LED3 and LED6; the retry toggles them
    // back.
    QTest::newRow("mode 2") << QStringList{"RGmodo_1", "spBtnLEDs", "tick", "tick"} << 0xe7 << 2
                            << 2 << 1 << QStringList{"out 0x0378 0x2424"} << 0xc3;
    // The refusal hits the clearing write, before the change of mode has taken hold. PatternIndex
    // stays at -1 and LastEffectMode keeps the old mode, so the retry clears again.
    QTest::newRow("change to mode 2")
        << QStringList{"spBtnLEDs", "tick", "tick", "RGmodo_1"} << 0x01 << -1 << 2 << 0
        << QStringList{"out 0x0378 0x0000", "out 0x0378 0x0000"} << 0x00;
    // Mode 2's 0xc3 stays lit through the refusal; the retry then draws mode 1's bar for BarStep
    // 2, which is 0x03.
    QTest::newRow("change to mode 1")
        << QStringList{"RGmodo_1", "spBtnLEDs", "tick", "tick", "RGmodo_0"} << 0xc3 << -1 << 2 << 1
        << QStringList{"out 0x0378 0x0000", "in 0x0378 0x7f00", "out 0x0378 0x0000"} << 0x03;
}

void TestEffect::testRefusedTickEndsAtItsFirstAccess()
{
    QFETCH(QStringList, setup);
    QFETCH(int, refusedLeds);
    QFETCH(qint32, patternIndex);
    QFETCH(qint32, barStep);
    QFETCH(qint32, lastEffectMode);
    QFETCH(QStringList, retryOperations);
    QFETCH(int, retryLeds);

    FormFixture f;
    f.perform(setup);
    f.takeOperations();
    f.port.setRefused(true);

    // The tick handler goes through dispatch so that the refusal ends up in reports and does not
    // leave the test as an exception.
    f.form.dispatch([&] { f.form.Timer1Timer(); });

    QCOMPARE(f.reports, QStringList{"Privileged instruction"});
    QCOMPARE(f.takeOperations(), QStringList{});
    // A refusal does not stop the effect, which is what lets a later tick try again.
    QVERIFY(f.form.Timer1()->isActive());
    QCOMPARE(f.dataLeds(), refusedLeds);
    QCOMPARE(f.form.PatternIndex(), patternIndex);
    QCOMPARE(f.form.BarStep(), barStep);
    QCOMPARE(f.form.LastEffectMode(), lastEffectMode);

    // The next tick retries the same step.
    f.port.setRefused(false);
    f.form.dispatch([&] { f.form.Timer1Timer(); });

    // Still the one report from the refused tick: the retry must add none.
    QCOMPARE(f.reports, QStringList{"Privileged instruction"});
    QCOMPARE(f.takeOperations(), retryOperations);
    QCOMPARE(f.dataLeds(), retryLeds);
    // A successful retry moves both counters by exactly one; in the two rows that change the mode,
    // PatternIndex goes from -1 to 0.
    QCOMPARE(f.form.PatternIndex(), patternIndex + 1);
    QCOMPARE(f.form.BarStep(), barStep + 1);
}

QTEST_MAIN(TestEffect)
#include "tst_effect.moc"
