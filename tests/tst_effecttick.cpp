/*
 * Hands effectTick one set of counters, a mode and the lit byte at a time and checks the whole
 * answer, with no window, timer or port object built. Each table row gives the input, the expected
 * requests and the counters that should follow. An empty optional means that the tick asks for
 * nothing of that kind, which differs from asking for 0x00.
 */
#include "window/EffectTick.h"

#include <QTest>

Q_DECLARE_METATYPE(EffectCounters)
Q_DECLARE_METATYPE(std::optional<quint8>)
Q_DECLARE_METATYPE(std::optional<int>)

// The tick as a table: what each tick asks for in each state. The sequences these ticks make
// on the port and the indicators are tst_effect's, through the window's Timer1Timer.
using Mask = std::optional<quint8>;

class TestEffectTick : public QObject {
    Q_OBJECT

private slots:
    void testOneTick_data();
    void testOneTick();
};

void TestEffectTick::testOneTick_data()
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

    // A value must have exactly its column's type, so an empty one is a typed optional and not a
    // bare nullopt.
    const std::optional<int> noToggle;
    const Mask none;
    QTest::newRow("mode 1, first tick")
        << EffectCounters{0, 0, 0} << 0 << 0x00 << false << none << none << std::optional(0) << none
        << EffectCounters{1, 1, 0};
    QTest::newRow("mode 1, bar step 1")
        << EffectCounters{3, 1, 0} << 0 << 0x00 << false << none << none << std::optional(3)
        << Mask(0x01) << EffectCounters{4, 2, 0};
    // Index 8 still gives toggle bit 8 before it goes to 0, and bar step 16 asks for 0x00 as it
    // restarts.
    QTest::newRow("mode 1, index 8 and bar 16 wrap")
        << EffectCounters{8, 16, 0} << 0 << 0x80 << false << none << none << std::optional(8)
        << Mask(0x00) << EffectCounters{0, 0, 0};
    QTest::newRow("mode 1, bar 19 wraps")
        << EffectCounters{5, 19, 0} << 0 << 0x00 << false << none << none << std::optional(5)
        << none << EffectCounters{6, 0, 0};
    // The index -1 is passed on as the toggle bit and becomes 0 for the next tick. Bar step 4
    // gives 0x0f although lit is 0xff.
    QTest::newRow("mode 1 after mode 2 clears first")
        << EffectCounters{-1, 4, 1} << 0 << 0xff << true << none << none << std::optional(-1)
        << Mask(0x0f) << EffectCounters{0, 5, 0};
    QTest::newRow("mode 2 after mode 1 clears first")
        << EffectCounters{0, 2, 0} << 1 << 0xff << true << Mask(0x81) << Mask(0x81) << noToggle
        << none << EffectCounters{1, 3, 1};
    QTest::newRow("mode 2, row 4 switches LED4 and LED5 off before toggling")
        << EffectCounters{4, 9, 1} << 1 << 0xff << false << Mask(0x24) << Mask(0xc3) << noToggle
        << none << EffectCounters{5, 10, 1};
    // The 0x00 is a real request for the indicators. Index 6 is followed by 0.
    QTest::newRow("mode 2, row 6 keeps PortData")
        << EffectCounters{6, 0, 1} << 1 << 0x81 << false << none << Mask(0x00) << noToggle << none
        << EffectCounters{0, 1, 1};
    // No request at all, yet both counters move on: -1 to 0 and 19 to 0.
    QTest::newRow("mode 2, index outside the table writes PortData again")
        << EffectCounters{-1, 19, 1} << 1 << 0x42 << false << none << none << noToggle << none
        << EffectCounters{0, 0, 1};
}

void TestEffectTick::testOneTick()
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
    // Compared field by field, so a failure names the counter that differs.
    QCOMPARE(tick.next.patternIndex, next.patternIndex);
    QCOMPARE(tick.next.barStep, next.barStep);
    QCOMPARE(tick.next.lastEffectMode, next.lastEffectMode);
}

QTEST_GUILESS_MAIN(TestEffectTick)
#include "tst_effecttick.moc"
