/*
 * Checks the effect's arithmetic without a window, a timer or a port. effectTick takes the
 * counters, the mode and the lit indicators and returns a description of one tick, which changes
 * nothing by itself. One test feeds that description to a small model of the register and
 * indicators, tick after tick, and compares whole sequences; the other compares the fields of
 * single ticks at the wraps and changes of mode. The counters returned by one tick have to be
 * passed to the next, since the sequence advances in no other way.
 */
#include "window/EffectStepper.h"

#include <QTest>

// Registered so that these types can serve as columns in the test tables.
Q_DECLARE_METATYPE(EffectCounters)
Q_DECLARE_METATYPE(std::optional<quint8>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {
using Mask = std::optional<quint8>;

// The data register and the data indicators as a window holds them, moved by ticks as the
// window applies them (PortData only matters in mode 2, where the write sends it).
struct Lines {
    quint8 port = 0;
    quint8 portData = 0;
    quint8 lit = 0;
    EffectCounters counters;

    // Applies one tick in the order its fields require: clearing comes first because the later
    // fields already assume it, the first indicator change precedes the port write and the second
    // follows it. The counters are stored last.
    void run(int mode)
    {
        const EffectTick tick = effectTick(counters, mode, lit);
        if (tick.clearFirst) {
            port = 0;
            portData = 0;
            lit = 0;
        }
        if (tick.portData)
            portData = *tick.portData;
        if (tick.indicatorsBefore)
            lit = *tick.indicatorsBefore;
        if (tick.toggleBit) {
            // Masking turns the index -1 that follows a change of mode into a shift of 31. That
            // and bit 8 both fall outside the byte, so the register stays unchanged.
            const int shift = *tick.toggleBit & 31;
            port ^= shift < 8 ? quint8(1u << shift) : quint8(0);
        } else {
            // Runs even when the tick brought no new portData; the previous byte is then sent
            // again, as on mode 2's seventh tick.
            port = portData;
        }
        if (tick.indicatorsAfter)
            lit = *tick.indicatorsAfter;
        counters = tick.next;
    }
};

QString hex(const QList<int>& bytes)
{
    QStringList parts;
    for (int b : bytes)
        parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}
} // namespace

class TestEffectStepper : public QObject {
    Q_OBJECT

private slots:
    void testSequences_data();
    void testSequences();
    void testOneTick_data();
    void testOneTick();
};

void TestEffectStepper::testSequences_data()
{
    QTest::addColumn<EffectCounters>("start");
    QTest::addColumn<QList<int>>("modes"); // one per tick
    QTest::addColumn<QString>("port");     // the data register after each tick
    QTest::addColumn<QString>("lit");      // the data indicators after each tick

    // 36 ticks make two port rounds of 18. The bar needs only 17, so it trails the port by one
    // tick in the first round and is level with it at the start of the second.
    const QList<int> mode1(36, 0);
    QTest::newRow("mode 1: port period 18, bar period 17")
        << EffectCounters{} << mode1
        << "01 03 07 0f 1f 3f 7f ff ff fe fc f8 f0 e0 c0 80 00 00 "
           "01 03 07 0f 1f 3f 7f ff ff fe fc f8 f0 e0 c0 80 00 00"
        << "00 01 03 07 0f 1f 3f 7f ff fe fc f8 f0 e0 c0 80 00 00 "
           "01 03 07 0f 1f 3f 7f ff fe fc f8 f0 e0 c0 80 00 00 01";
    // Two rounds of seven ticks and the first tick of a third, which proves the return to row 0.
    const QList<int> mode2(15, 1);
    QTest::newRow("mode 2 from mode 1: cleared, then pairs in and out, period 7")
        << EffectCounters{} << mode2 << "81 42 24 18 24 42 42 81 42 24 18 24 42 42 81"
        << "81 c3 e7 ff c3 81 00 81 c3 e7 ff c3 81 00 81";
    QTest::newRow("mode 2 ran last: no clearing")
        << EffectCounters{0, 5, 1} << QList<int>{1, 1} << "81 42"
        << "81 c3";
    // The switch's click sets PatternIndex to -1: the first tick in the new mode clears, flips
    // no bit (mode 1) or applies no row (mode 2); the next runs the new mode at index 0.
    QTest::newRow("mode 2 to mode 1 after the click")
        << EffectCounters{-1, 2, 1} << QList<int>{0, 0, 0} << "00 01 03"
        << "03 07 0f";
    QTest::newRow("mode 1 to mode 2 after the click")
        << EffectCounters{-1, 3, 0} << QList<int>{1, 1} << "00 81"
        << "00 81";
    // BarStep values 17, 18, 19 and 0 give the bar nothing to show, and the value 1 lights LED1 on
    // the fifth tick. The port's pattern is not delayed by this.
    QTest::newRow("mode 1 bar stays until BarStep wraps from 19")
        << EffectCounters{0, 17, 0} << QList<int>{0, 0, 0, 0, 0} << "01 03 07 0f 1f"
        << "00 00 00 00 01";
}

void TestEffectStepper::testSequences()
{
    QFETCH(EffectCounters, start);
    QFETCH(QList<int>, modes);
    QFETCH(QString, port);
    QFETCH(QString, lit);

    Lines lines;
    lines.counters = start;
    // Collected over the whole run and compared once, so a failure shows the complete sequence and
    // not just its first wrong byte.
    QList<int> ports;
    QList<int> lits;
    for (int mode : modes) {
        lines.run(mode);
        ports << lines.port;
        lits << lines.lit;
    }
    QCOMPARE(hex(ports), port);
    QCOMPARE(hex(lits), lit);
}

void TestEffectStepper::testOneTick_data()
{
    QTest::addColumn<EffectCounters>("counters");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("lit");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<Mask>("portData");
    QTest::addColumn<Mask>("before");
    QTest::addColumn<std::optional<int>>("toggleBit");
    QTest::addColumn<Mask>("after");
    QTest::addColumn<EffectCounters>("next");

    const std::optional<int> noToggle;
    // An empty mask means "leave the indicators or PortData as they are", which is different from
    // Mask(0x00), which switches everything off.
    const Mask none;
    QTest::newRow("mode 1, first tick")
        << EffectCounters{0, 0, 0} << 0 << 0x00 << false << none << none << std::optional(0) << none
        << EffectCounters{1, 1, 0};
    QTest::newRow("mode 1, bar step 1")
        << EffectCounters{3, 1, 0} << 0 << 0x00 << false << none << none << std::optional(3)
        << Mask(0x01) << EffectCounters{4, 2, 0};
    // Mode 1 wraps BarStep after 16, and the last step shows an empty bar. Bit 8 is still returned
    // as the bit to flip; leaving the byte alone is up to whoever applies the tick.
    QTest::newRow("mode 1, index 8 and bar 16 wrap")
        << EffectCounters{8, 16, 0} << 0 << 0x80 << false << none << none << std::optional(8)
        << Mask(0x00) << EffectCounters{0, 0, 0};
    QTest::newRow("mode 1, bar 19 wraps")
        << EffectCounters{5, 19, 0} << 0 << 0x00 << false << none << none << std::optional(5)
        << none << EffectCounters{6, 0, 0};
    QTest::newRow("mode 1 after mode 2 clears first")
        << EffectCounters{-1, 4, 1} << 0 << 0xff << true << none << none << std::optional(-1)
        << Mask(0x0f) << EffectCounters{0, 5, 0};
    // All indicators are lit on entry, yet the result is 0x81 and not 0x7e: the row is toggled
    // against the cleared state.
    QTest::newRow("mode 2 after mode 1 clears first")
        << EffectCounters{0, 2, 0} << 1 << 0xff << true << Mask(0x81) << Mask(0x81) << noToggle
        << none << EffectCounters{1, 3, 1};
    // 0xff without LED4 and LED5 is 0xe7, and toggling 0x24 in that gives 0xc3.
    QTest::newRow("mode 2, row 4 switches LED4 and LED5 off before toggling")
        << EffectCounters{4, 9, 1} << 1 << 0xff << false << Mask(0x24) << Mask(0xc3) << noToggle
        << none << EffectCounters{5, 10, 1};
    QTest::newRow("mode 2, row 6 keeps PortData")
        << EffectCounters{6, 0, 1} << 1 << 0x81 << false << none << Mask(0x00) << noToggle << none
        << EffectCounters{0, 1, 1};
    QTest::newRow("mode 2, index outside the table writes PortData again")
        << EffectCounters{-1, 19, 1} << 1 << 0x42 << false << none << none << noToggle << none
        << EffectCounters{0, 0, 1};
}

void TestEffectStepper::testOneTick()
{
    QFETCH(EffectCounters, counters);
    QFETCH(int, mode);
    QFETCH(int, lit);
    QFETCH(bool, clearFirst);
    QFETCH(Mask, portData);
    QFETCH(Mask, before);
    QFETCH(std::optional<int>, toggleBit);
    QFETCH(Mask, after);
    QFETCH(EffectCounters, next);

    const EffectTick tick = effectTick(counters, mode, quint8(lit));
    QCOMPARE(tick.clearFirst, clearFirst);
    QCOMPARE(tick.portData, portData);
    QCOMPARE(tick.indicatorsBefore, before);
    QCOMPARE(tick.toggleBit, toggleBit);
    QCOMPARE(tick.indicatorsAfter, after);
    // Compared one by one so that a failure names the counter that is wrong.
    QCOMPARE(tick.next.patternIndex, next.patternIndex);
    QCOMPARE(tick.next.barStep, next.barStep);
    QCOMPARE(tick.next.lastEffectMode, next.lastEffectMode);
}

// Nothing here uses widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestEffectStepper)
#include "tst_effectstepper.moc"
