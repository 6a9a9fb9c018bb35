#include "widgets/LCDAnimator.h"
#include "widgets/LCDScreen.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {
// The window's banner: 257 × 41 pixels, 126 × 18 dots, a text far wider than the panel.
void setUpBanner(TLCDScreen& screen)
{
    QFont font(QStringLiteral("Liberation Sans"), 8);
    font.setStyleStrategy(QFont::NoAntialias);
    screen.resize(257, 41);
    screen.setFont(font);
    screen.setLines({QStringLiteral("         Tester para porta paralela e programador ATMEL "
                                    "V.1.00.01 - <inv> Cópia proibida! </inv>")});
}

// The banner with an animator that drives it with @p code.
struct Banner {
    TLCDScreen screen;
    TLCDAnimator animator;

    explicit Banner(const QStringList& code)
    {
        setUpBanner(screen);
        animator.setLCDScreen(&screen);
        animator.setCode(code);
    }
};

// Lets @p ticks periods of @p interval ms pass, counted by a timer of the animator's kind
// started now: an animator that still ran would have stepped in the meantime.
bool letTicksPass(int interval, int ticks)
{
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    reference.setInterval(interval);
    QSignalSpy spy(&reference, &QTimer::timeout);
    reference.start();
    return QTest::qWaitFor([&] { return spy.count() >= ticks; }, 10000);
}
} // namespace

class TestLCDAnimator : public QObject {
    Q_OBJECT

private slots:
    void testDefaults();
    void testStepAppliesTheScript_data();
    void testStepAppliesTheScript();
    void testStepRunsLinesInOrderAndRepeats();
    void testRejectedCodeKeepsThePrevious();
    void testRunsOnItsOwnOnlyWhileEnabled();
    void testRestartIntervalWaitsAWholeDelayFromNow();
    void testNonRepeatingStopsAfterLastLine();
    void testAnimatorWithoutScreen();
};

void TestLCDAnimator::testDefaults()
{
    TLCDAnimator animator;
    QCOMPARE(animator.Code(), QStringList());
    QCOMPARE(animator.AnimationDelay(), 50);
    QCOMPARE(animator.AnimationRepeating(), true);
    QCOMPARE(animator.AnimationEnabled(), false);
    QCOMPARE(animator.LCDScreen(), nullptr);
    animator.setAnimationDelay(0);
    QCOMPARE(animator.AnimationDelay(), 1);
    animator.setAnimationDelay(-20);
    QCOMPARE(animator.AnimationDelay(), 1);
}

void TestLCDAnimator::testStepAppliesTheScript_data()
{
    QTest::addColumn<QStringList>("code");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("columnsLeft"); // negative: that many columns right of the start
    QTest::addColumn<int>("rowsDown");    // negative: up, wrapping around the 18 rows

    const QString window = QStringLiteral("[VertScroll(0); HorzScroll(-2); ]");
    QTest::newRow("the window's script") << QStringList{window} << 1 << 2 << 0;
    QTest::newRow("the window's script, 3 steps") << QStringList{window} << 3 << 6 << 0;
    QTest::newRow("positive moves right") << QStringList{"[HorzScroll(+3);]"} << 1 << -3 << 0;
    QTest::newRow("several commands")
        << QStringList{"[HorzScroll(-1); HorzScroll(-1); HorzScroll(-1);]"} << 1 << 3 << 0;
    QTest::newRow("empty line pauses") << QStringList{"[]", "[ HorzScroll(-4); ]"} << 1 << 0 << 0;
    QTest::newRow("two lines") << QStringList{"[]", "[ HorzScroll(-4); ]"} << 2 << 4 << 0;
    QTest::newRow("vertical") << QStringList{"[VertScroll(2);]"} << 1 << 0 << 2;
    QTest::newRow("vertical up") << QStringList{"[VertScroll(-1);]"} << 2 << 0 << -2;
}

void TestLCDAnimator::testStepAppliesTheScript()
{
    QFETCH(QStringList, code);
    QFETCH(int, steps);
    QFETCH(int, columnsLeft);
    QFETCH(int, rowsDown);

    Banner banner(code);
    TLCDScreen& screen = banner.screen;
    TLCDAnimator& animator = banner.animator;
    QCOMPARE(animator.Code(), code);
    for (int i = 0; i < steps; ++i)
        animator.step();
    const int columns = screen.textColumns();
    QCOMPARE(screen.horizontalOffset(), (columnsLeft + columns) % columns);
    QCOMPARE(screen.verticalOffset(), (rowsDown + 18) % 18);
}

void TestLCDAnimator::testStepRunsLinesInOrderAndRepeats()
{
    Banner banner({"[HorzScroll(-1);]", "[HorzScroll(-10);]", "[HorzScroll(-100);]"});
    TLCDScreen& screen = banner.screen;
    TLCDAnimator& animator = banner.animator;
    const QList<int> expected{1, 11, 111, 112, 122, 222, 223};
    for (int offset : expected) {
        animator.step();
        QCOMPARE(screen.horizontalOffset(), offset);
    }
    QVERIFY(!animator.AnimationEnabled());

    // A new Code starts at its first line.
    animator.setCode({"[HorzScroll(1);]", "[HorzScroll(-1000);]"});
    animator.step();
    QCOMPARE(screen.horizontalOffset(), 222);
}

void TestLCDAnimator::testRejectedCodeKeepsThePrevious()
{
    const QStringList previous{"[HorzScroll(-1);]", "[HorzScroll(-10);]"};
    Banner banner(previous);
    TLCDScreen& screen = banner.screen;
    TLCDAnimator& animator = banner.animator;
    animator.step();

    // The bad line comes after a good one; its number is the one in the script.
    try {
        animator.setCode({"[VertScroll(0);]", "[Foo(1);]"});
        QFAIL("no std::invalid_argument");
    } catch (const std::invalid_argument& error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(QStringLiteral("Foo(1);")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("line 2")), qPrintable(message));
    }
    // The previous script stays, and where it stood.
    QCOMPARE(animator.Code(), previous);
    animator.step();
    QCOMPARE(screen.horizontalOffset(), 11);
}

void TestLCDAnimator::testRunsOnItsOwnOnlyWhileEnabled()
{
    Banner banner({"[VertScroll(0); HorzScroll(-2); ]"});
    TLCDScreen& screen = banner.screen;
    TLCDAnimator& animator = banner.animator;
    animator.setAnimationDelay(5);

    QVERIFY(letTicksPass(5, 3));
    QCOMPARE(screen.horizontalOffset(), 0);

    animator.setAnimationEnabled(true);
    QVERIFY(QTest::qWaitFor([&] { return screen.horizontalOffset() >= 6; }, 10000));
    QCOMPARE(screen.horizontalOffset() % 2, 0);

    animator.setAnimationEnabled(false);
    const int stopped = screen.horizontalOffset();
    QVERIFY(letTicksPass(5, 3));
    QCOMPARE(screen.horizontalOffset(), stopped);

    // Restarting the wait does not start a stopped animation.
    animator.restartInterval();
    QVERIFY(letTicksPass(5, 3));
    QCOMPARE(screen.horizontalOffset(), stopped);
    QVERIFY(!animator.AnimationEnabled());
}

void TestLCDAnimator::testRestartIntervalWaitsAWholeDelayFromNow()
{
    Banner banner({"[HorzScroll(-1);]"});
    TLCDScreen& screen = banner.screen;
    TLCDAnimator& animator = banner.animator;
    animator.setAnimationDelay(200);
    animator.setAnimationEnabled(true);
    // Three quarters of the way to the next step, the wait starts again.
    QVERIFY(letTicksPass(150, 1));
    animator.restartInterval();
    const int restarted = screen.horizontalOffset();

    // Half a delay later, the step that was due before it has not come; a whole delay later,
    // the next one has. (Timers fire in the order they fall due, however late.)
    QVERIFY(letTicksPass(100, 1));
    QCOMPARE(screen.horizontalOffset(), restarted);
    QVERIFY(QTest::qWaitFor([&] { return screen.horizontalOffset() == restarted + 1; }, 10000));
}

void TestLCDAnimator::testNonRepeatingStopsAfterLastLine()
{
    Banner banner({"[HorzScroll(-1);]", "[HorzScroll(-10);]"});
    TLCDScreen& screen = banner.screen;
    TLCDAnimator& animator = banner.animator;
    animator.setAnimationRepeating(false);
    animator.setAnimationDelay(5);
    animator.setAnimationEnabled(true);

    QVERIFY(QTest::qWaitFor([&] { return !animator.AnimationEnabled(); }, 10000));
    QCOMPARE(screen.horizontalOffset(), 11);
    QVERIFY(letTicksPass(5, 3));
    QCOMPARE(screen.horizontalOffset(), 11);

    // Enabled again, it plays the script once more from the start.
    animator.setAnimationEnabled(true);
    QVERIFY(QTest::qWaitFor([&] { return !animator.AnimationEnabled(); }, 10000));
    QCOMPARE(screen.horizontalOffset(), 22);
}

void TestLCDAnimator::testAnimatorWithoutScreen()
{
    TLCDAnimator animator;
    animator.setCode({"[HorzScroll(-1);]"});
    animator.step(); // nothing to drive, nothing happens
    {
        TLCDScreen screen;
        setUpBanner(screen);
        animator.setLCDScreen(&screen);
        QCOMPARE(animator.LCDScreen(), &screen);
        animator.step();
        QCOMPARE(screen.horizontalOffset(), 1);
    }
    QCOMPARE(animator.LCDScreen(), nullptr);
    animator.step();
}

QTEST_MAIN(TestLCDAnimator)
#include "tst_lcdanimator.moc"
