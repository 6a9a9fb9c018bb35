#include "pins/PinLevels.h"
#include "pins/PinHistory.h"
#include "connector/TimelineWidget.h"

#include <QEventLoop>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <vector>

namespace {

PinLevels::Outputs levelsWith(std::initializer_list<int> high)
{
    PinLevels::Outputs levels{};
    for (int index : high)
        levels[std::size_t(index)] = true;
    return levels;
}

} // namespace

class TestTimelineWidget : public QObject {
    Q_OBJECT

private slots:
    void testScrollsOnlyWhileAChangeIsInView();
    void testTimerNeverStepsBeforeAWholeInterval();
    void testColumnsShowLevelsAndEdges_data();
    void testColumnsShowLevelsAndEdges();
    void testScrolledPictureEqualsAFullRepaint_data();
    void testScrolledPictureEqualsAFullRepaint();
};

void TestTimelineWidget::testScrollsOnlyWhileAChangeIsInView()
{
    qint64 now = 0;
    PinHistory history(10000);
    TimelineWidget timeline(history, [&now] { return now; });

    // Hidden, it never scrolls.
    history.record(0, levelsWith({0}));
    timeline.changed();
    QVERIFY(!timeline.isScrolling());

    now = 4000;
    timeline.show();
    QVERIFY(QTest::qWaitForWindowExposed(&timeline));
    QVERIFY(timeline.isScrolling());
    timeline.step();
    QVERIFY(timeline.isScrolling());

    // The change leaves the window: the picture stands still from then on.
    now = 10000;
    timeline.step();
    QVERIFY(!timeline.isScrolling());

    // A new change sets it moving again, hiding stops it.
    history.record(now, levelsWith({}));
    timeline.changed();
    QVERIFY(timeline.isScrolling());
    timeline.hide();
    QVERIFY(!timeline.isScrolling());
}

// A change every interval (the running effect) costs one frame each only if the timer never
// comes before the next change: its first step must wait a whole interval after the change.
// Each change comes 2 ms after a 100 ms mark of the monotonic clock, where Qt would move a
// coarse 100 ms timer back onto the next mark, 2 ms early. A blocking event loop waits for the
// step, so that it is seen when it comes.
void TestTimelineWidget::testTimerNeverStepsBeforeAWholeInterval()
{
    using Clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    std::vector<Clock::time_point> asked; // when the widget asked the time
    QEventLoop loop;
    PinHistory history(10000);
    TimelineWidget timeline(history, [&] {
        asked.push_back(Clock::now());
        loop.quit();
        return qint64(asked.size());
    });
    timeline.show();
    QVERIFY(QTest::qWaitForWindowExposed(&timeline));

    for (int round = 0; round < 3; ++round) {
        const auto phase = [] { return Clock::now().time_since_epoch() % 100ms; };
        while (phase() < 2ms || phase() >= 3ms) {
        }
        history.record(qint64(asked.size()), levelsWith({round}));
        const Clock::time_point change = Clock::now();
        timeline.changed();
        const std::size_t before = asked.size();
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY2(asked.size() > before, "the timer's step did not come within 10 s");
        const std::chrono::duration<double, std::milli> waited = asked[before] - change;
        QCOMPARE_GE(waited.count(), double(TimelineWidget::ScrollIntervalMs));
    }
}

namespace {

enum class Height { High, Middle, Low }; // the trace's height at each level, and between them
enum class Shade { Background, Trace, Fill };

} // namespace

void TestTimelineWidget::testColumnsShowLevelsAndEdges_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<Height>("height");
    QTest::addColumn<Shade>("expected");
    // Row 2 rises in column 250, row 3 rises and falls again within column 300, row 4 starts
    // high and falls in column 350.
    QTest::newRow("low") << 2 << 249 << Height::Low << Shade::Trace;
    QTest::newRow("low, above") << 2 << 249 << Height::High << Shade::Background;
    QTest::newRow("rising edge, top") << 2 << 250 << Height::High << Shade::Trace;
    QTest::newRow("rising edge, middle") << 2 << 250 << Height::Middle << Shade::Trace;
    QTest::newRow("rising edge, bottom") << 2 << 250 << Height::Low << Shade::Trace;
    QTest::newRow("high") << 2 << 251 << Height::High << Shade::Trace;
    QTest::newRow("high, filled below") << 2 << 251 << Height::Middle << Shade::Fill;
    QTest::newRow("high, not at the low level") << 2 << 251 << Height::Low << Shade::Background;
    QTest::newRow("high up to now") << 2 << 500 << Height::High << Shade::Trace;
    QTest::newRow("pulse within a column") << 3 << 300 << Height::Middle << Shade::Trace;
    QTest::newRow("low after the pulse") << 3 << 301 << Height::Middle << Shade::Background;
    QTest::newRow("high from the left edge") << 4 << 1 << Height::High << Shade::Trace;
    QTest::newRow("falling edge") << 4 << 350 << Height::Middle << Shade::Trace;
    QTest::newRow("low after the fall") << 4 << 351 << Height::Middle << Shade::Background;
}

// What the plot shows, pixel by pixel, against the shades that an always low row (0) and an
// always high row (1) show.
void TestTimelineWidget::testColumnsShowLevelsAndEdges()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(Height, height);
    QFETCH(Shade, expected);

    // 500 columns over 10 s: a column is 20 ms, and column 500 is now.
    PinHistory history(10000, levelsWith({1, 4}));
    history.record(5000, levelsWith({1, 2, 4}));
    history.record(6000, levelsWith({1, 2, 3, 4}));
    history.record(6010, levelsWith({1, 2, 4}));
    history.record(7000, levelsWith({1, 2}));
    TimelineWidget timeline(history, [] { return qint64(10000); });
    timeline.resize(610, timeline.minimumHeight());
    timeline.changed();
    const QImage picture = timeline.grab().toImage();

    const int plotLeft = 100, plotTop = 22, rowHeight = 20, inset = 4;
    const auto shade = [&](int atRow, int atColumn, Height at) {
        const int top = plotTop + atRow * rowHeight;
        const int y = at == Height::High  ? top + inset
                      : at == Height::Low ? top + rowHeight - inset
                                          : top + rowHeight / 2;
        return picture.pixel(plotLeft + atColumn - 1, y);
    };
    const QRgb background = shade(0, 100, Height::High);
    const QRgb trace = shade(0, 100, Height::Low);
    const QRgb fill = shade(1, 100, Height::Middle);
    QCOMPARE(shade(1, 100, Height::High), trace);
    QVERIFY(background != trace && trace != fill && fill != background);

    const QRgb shown = shade(row, column, height);
    QCOMPARE(shown, expected == Shade::Trace  ? trace
                    : expected == Shade::Fill ? fill
                                              : background);
}

void TestTimelineWidget::testScrolledPictureEqualsAFullRepaint_data()
{
    QTest::addColumn<int>("stepMs");
    // Steps of whole and of broken columns, and one wider than the plot.
    QTest::newRow("the timer's step") << int(TimelineWidget::ScrollIntervalMs);
    QTest::newRow("a step between columns") << 137;
    QTest::newRow("a long pause") << 12000;
}

void TestTimelineWidget::testScrolledPictureEqualsAFullRepaint()
{
    QFETCH(int, stepMs);

    qint64 now = 0;
    PinHistory history(10000);
    TimelineWidget timeline(history, [&now] { return now; });
    timeline.resize(460, timeline.minimumHeight());
    timeline.show();
    QVERIFY(QTest::qWaitForWindowExposed(&timeline));
    // What the screen holds after the frames drawn so far, against the whole widget drawn
    // at once for the same moment.
    const auto shown = [&timeline] {
        return timeline.screen()
            ->grabWindow(timeline.winId())
            .toImage()
            .copy(timeline.rect())
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto drawnAnew = [&timeline] {
        return timeline.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Data and control pins rise and fall, some while the picture moves, some between frames;
    // each frame moves what is drawn and adds the strip that came in.
    const QList<PinLevels::Outputs> changes{
        levelsWith({0}),    levelsWith({0, 8}), levelsWith({1, 8}),  levelsWith({1, 11}),
        levelsWith({}),     levelsWith({7}),    levelsWith({7, 10}), levelsWith({2, 3, 4}),
        levelsWith({2, 9}), levelsWith({}),
    };
    for (int frame = 0; frame < 20; ++frame) {
        // Every other change comes halfway between two frames, as the running effect's do:
        // the change itself moves the picture to its time.
        const qint64 early = frame % 4 == 2 ? stepMs / 2 : 0;
        if (frame % 2 == 0 && frame / 2 < changes.size()) {
            now += early;
            history.record(now, changes[frame / 2]);
            timeline.changed();
            QCoreApplication::processEvents();
            QVERIFY2(shown() == drawnAnew(), qPrintable(QStringLiteral("change %1").arg(frame)));
        }
        now += stepMs - early;
        timeline.step();
        QCoreApplication::processEvents();
        QVERIFY2(shown() == drawnAnew(), qPrintable(QStringLiteral("frame %1").arg(frame)));
    }
}

QTEST_MAIN(TestTimelineWidget)
#include "tst_timelinewidget.moc"
