/*
 * Checks the history of output levels kept over a sliding time window. Each test starts a history
 * with a window length in milliseconds and initial levels, feeds it complete sets of levels
 * through record, then queries single outputs. Changes that leave the window are folded into a
 * start level per output, so levelAt can still answer for the oldest time kept.
 */
#include "pins/PinHistory.h"

#include <QTest>

// Output indexes follow ParallelPort::OutputPins: 0 is pin 2 (D0), 8 is pin 1 (nStrobe).
namespace {

// Builds a full set of outputs with only the listed indexes high; the empty braces start the rest
// at false.
PinLevels::Outputs levelsWith(std::initializer_list<int> high)
{
    PinLevels::Outputs levels{};
    for (int index : high)
        levels[index] = true;
    return levels;
}

} // namespace

class TestPinHistory : public QObject {
    Q_OBJECT

private slots:
    void testLevelAt_data();
    void testLevelAt();
    void testRecordsOnlyChanges();
    void testWindowForgetsOldChangesKeepingTheLevelAtItsStart();
    void testChangedWithin();
    void testEarlierTimeCountsAsTheLast();
};

void TestPinHistory::testLevelAt_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<bool>("pin2");
    QTest::addColumn<bool>("pin1");

    // Pin 1 starts high; pin 2 rises at 1000 and falls at 1100; pin 1 falls at 1100.
    QTest::newRow("before any change") << qint64(500) << false << true;
    QTest::newRow("at a rise") << qint64(1000) << true << true;
    QTest::newRow("between") << qint64(1099) << true << true;
    // A change counts from its own time on, so at 1100 both pins already show their new level,
    // while at 1099 neither does.
    QTest::newRow("two pins change at once") << qint64(1100) << false << false;
    QTest::newRow("long after") << qint64(9000) << false << false;
}

void TestPinHistory::testLevelAt()
{
    QFETCH(qint64, time);
    QFETCH(bool, pin2);
    QFETCH(bool, pin1);

    PinHistory history(10000, levelsWith({8}));
    history.record(1000, levelsWith({0, 8}));
    history.record(1100, levelsWith({}));
    QCOMPARE(history.levelAt(0, time), pin2);
    QCOMPARE(history.levelAt(8, time), pin1);
}

void TestPinHistory::testRecordsOnlyChanges()
{
    PinHistory history(10000, levelsWith({}));
    QVERIFY(!history.record(100, levelsWith({})));
    QVERIFY(history.record(200, levelsWith({3})));
    QVERIFY(!history.record(300, levelsWith({3})));
    // record returns whether any output changed. Output 3 is high in both sets, so only output 11
    // gains an entry here and output 3 keeps its single one from 200.
    QVERIFY(history.record(400, levelsWith({3, 11})));

    QCOMPARE(history.changes(3).size(), size_t(1));
    QCOMPARE(history.changes(3).front().timeMs, qint64(200));
    QCOMPARE(history.changes(11).size(), size_t(1));
    QCOMPARE(history.changes(11).front().timeMs, qint64(400));
    for (int index : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10})
        QVERIFY(history.changes(index).empty());
    QCOMPARE(history.levels(), levelsWith({3, 11}));
}

void TestPinHistory::testWindowForgetsOldChangesKeepingTheLevelAtItsStart()
{
    PinHistory history(10000, levelsWith({}));
    history.record(1000, levelsWith({0}));
    history.record(5000, levelsWith({}));

    // At 12000 the window starts at 2000: the rise at 1000 has left, its level stays.
    history.record(12000, levelsWith({5}));
    QCOMPARE(history.changes(0).size(), size_t(1));
    QCOMPARE(history.changes(0).front().timeMs, qint64(5000));
    QVERIFY(history.startLevel(0));
    // No stored change is left at or before 2000, so this answer comes from the start level that
    // the dropped rise left behind.
    QVERIFY(history.levelAt(0, 2000));
    QVERIFY(!history.levelAt(0, 5000));

    // A change exactly at the window's start is its start level.
    history.prune(15000);
    QVERIFY(history.changes(0).empty());
    QVERIFY(!history.startLevel(0));
    QCOMPARE(history.changes(5).size(), size_t(1));

    // The window now starts at 22000 - 10000 = 12000, exactly when output 5 rose, so that change
    // too becomes a start level.
    history.prune(22000);
    QVERIFY(history.changes(5).empty());
    QVERIFY(history.startLevel(5));
    QVERIFY(history.levelAt(5, 22000));
}

void TestPinHistory::testChangedWithin()
{
    PinHistory history(10000, levelsWith({}));
    QVERIFY(!history.changedWithin(0));
    history.record(1000, levelsWith({2}));
    QVERIFY(history.changedWithin(1000));
    QVERIFY(history.changedWithin(10999));
    // The change is 10000 ms old here, a full window, and no longer counts; at 10999 it was 9999
    // ms old and still did.
    QVERIFY(!history.changedWithin(11000));
    // Recording the same levels again is no change.
    history.record(10500, levelsWith({2}));
    // Had the repeat at 10500 counted as a change, it would be only 500 ms old and this would be
    // true.
    QVERIFY(!history.changedWithin(11000));
}

void TestPinHistory::testEarlierTimeCountsAsTheLast()
{
    PinHistory history(10000, levelsWith({}));
    history.record(5000, levelsWith({1}));
    // The time runs backwards here, yet the fall is not lost: it is stored at 5000, the last time
    // known, so the stored times do not decrease.
    history.record(4000, levelsWith({}));
    QCOMPARE(history.changes(1).back().timeMs, qint64(5000));
    QVERIFY(!history.changes(1).back().level);
}

QTEST_GUILESS_MAIN(TestPinHistory)
#include "tst_pinhistory.moc"
