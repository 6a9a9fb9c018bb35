#include "widgets/LedIndicator.h"

#include <QPixmapCache>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

class TestALed : public QObject {
    Q_OBJECT

private slots:
    void testPictureFollowsValueAndColours();
    void testValueChangedOnlyOnChange();
    void testBlinkAlternatesOnlyWhileLit();
    void testLooksOnlyLikeAnIndicatorSetAlike_data();
    void testLooksOnlyLikeAnIndicatorSetAlike();
    void testPaintsWhole_data();
    void testPaintsWhole();
};

namespace {
QImage picture(ThhALed& led)
{
    return led.grab().toImage();
}

// A point on the body, away from the highlight at the top left.
QColor body(ThhALed& led)
{
    return picture(led).pixelColor(15, 15);
}

// A shown LED at the window's size, left lit, with its unlit and its lit picture.
struct ShownLed {
    ThhALed led;
    QImage unlit;
    QImage lit;

    ShownLed()
    {
        led.resize(22, 22);
        led.show();
        if (!QTest::qWaitForWindowExposed(&led))
            qWarning("the LED was not exposed");
        unlit = picture(led);
        led.setValue(true);
        lit = picture(led);
    }
};
} // namespace

void TestALed::testPictureFollowsValueAndColours()
{
    ShownLed shown;
    ThhALed& led = shown.led;
    const QImage& unlit = shown.unlit;
    const QImage& lit = shown.lit;
    QVERIFY(lit != unlit);
    QVERIFY(body(led).red() > 200);

    // Switching back and forth shows the same two pictures.
    led.setValue(false);
    QCOMPARE(picture(led), unlit);
    led.setValue(true);
    QCOMPARE(picture(led), lit);

    // A colour changed while the LED shows the other state is there when it switches.
    led.setValue(false);
    led.setTrueColor(Qt::blue);
    QCOMPARE(picture(led), unlit);
    led.setValue(true);
    QVERIFY(body(led).blue() > 200 && body(led).red() < 60);
    led.setFalseColor(Qt::darkGreen);
    led.setValue(false);
    QVERIFY(body(led).green() > 60 && body(led).red() < 40);
}

void TestALed::testValueChangedOnlyOnChange()
{
    ThhALed led;
    QSignalSpy spy(&led, &ThhALed::ValueChanged);
    led.setValue(false); // already unlit
    led.setValue(true);
    led.setValue(true);
    led.setBlink(true);
    led.setTrueColor(Qt::blue);
    led.setValue(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(led.property("Value").toBool(), false);
}

void TestALed::testBlinkAlternatesOnlyWhileLit()
{
    ShownLed shown;
    ThhALed& led = shown.led;
    const QImage& unlit = shown.unlit;
    const QImage& lit = shown.lit;

    // Blinking starts lit, then goes dark and lit again, the Value staying true.
    led.setBlink(true);
    QCOMPARE(picture(led), lit);
    QTRY_VERIFY_WITH_TIMEOUT(picture(led) == unlit, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(picture(led) == lit, 10000);
    QVERIFY(led.Value());

    // Switched off in its dark phase, it is steadily lit.
    QTRY_VERIFY_WITH_TIMEOUT(picture(led) == unlit, 10000);
    led.setBlink(false);
    QCOMPARE(picture(led), lit);

    // An unlit LED set to blink stays dark for three blink phases.
    led.setBlink(true);
    led.setValue(false);
    QTimer reference;
    QSignalSpy ticks(&reference, &QTimer::timeout);
    reference.start(500);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(QTest::qWaitFor([&] { return ticks.count() > i; }, 10000));
        QCOMPARE(picture(led), unlit);
    }
    // And lights at once when switched on.
    led.setValue(true);
    QCOMPARE(picture(led), lit);
}

void TestALed::testLooksOnlyLikeAnIndicatorSetAlike_data()
{
    QTest::addColumn<std::function<void(ThhALed&)>>("change");

    QTest::newRow("nothing") << std::function<void(ThhALed&)>([](ThhALed&) {});
    QTest::newRow("lit") << std::function<void(ThhALed&)>([](ThhALed& led) { led.setValue(true); });
    QTest::newRow("lit colour") << std::function<void(ThhALed&)>([](ThhALed& led) {
        led.setValue(true);
        led.setTrueColor(Qt::green);
    });
    QTest::newRow("unlit colour") << std::function<void(ThhALed&)>(
        [](ThhALed& led) { led.setFalseColor(Qt::darkBlue); });
    QTest::newRow("style") << std::function<void(ThhALed&)>(
        [](ThhALed& led) { led.setLEDStyle(ThhALed::LEDSmall); });
    QTest::newRow("bordered") << std::function<void(ThhALed&)>(
        [](ThhALed& led) { led.setBordered(true); });
    QTest::newRow("border colour") << std::function<void(ThhALed&)>([](ThhALed& led) {
        led.setBordered(true);
        led.setBorderColor(Qt::yellow);
    });
    QTest::newRow("size") << std::function<void(ThhALed&)>(
        [](ThhALed& led) { led.resize(30, 30); });
}

// Indicators share the picture of one that looks alike, and only of one that looks alike: an
// indicator drawn after others of every kind looks as it does when drawn alone.
void TestALed::testLooksOnlyLikeAnIndicatorSetAlike()
{
    QFETCH(std::function<void(ThhALed&)>, change);

    const auto make = [&change](ThhALed& led) {
        led.resize(22, 22);
        change(led);
    };
    ThhALed alone;
    make(alone);
    QPixmapCache::clear();
    const QImage expected = picture(alone);

    // Every other kind of indicator first, then this one.
    QPixmapCache::clear();
    const QList<std::function<void(ThhALed&)>> others = {
        [](ThhALed&) {},
        [](ThhALed& led) { led.setValue(true); },
        [](ThhALed& led) { led.setLEDStyle(ThhALed::LEDSmall); },
        [](ThhALed& led) { led.setBordered(true); },
        [](ThhALed& led) { led.resize(30, 30); },
        [](ThhALed& led) { led.setFalseColor(Qt::darkBlue); },
    };
    for (const auto& other : others) {
        ThhALed led;
        led.resize(22, 22);
        other(led);
        picture(led);
    }
    ThhALed led;
    make(led);
    QCOMPARE(picture(led), expected);
}

void TestALed::testPaintsWhole_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("the form's 22 pixels") << 22;
    QTest::newRow("64 pixels") << 64;
    QTest::newRow("160 pixels") << 160;
}

// The picture is whole at every size: its body is opaque down the middle, no row left out.
void TestALed::testPaintsWhole()
{
    QFETCH(int, side);
    QPixmapCache::clear();
    ThhALed led;
    led.resize(side, side);
    const QImage image = picture(led);
    // The body is opaque from its top edge to its bottom edge, down the middle.
    const int middle = side / 2;
    int top = 0;
    while (top < side && qAlpha(image.pixel(middle, top)) < 255)
        ++top;
    int bottom = side - 1;
    while (bottom > top && qAlpha(image.pixel(middle, bottom)) < 255)
        --bottom;
    QVERIFY2(bottom - top > side * 3 / 4, "the body is far shorter than the picture");
    for (int y = top; y <= bottom; ++y)
        QVERIFY2(qAlpha(image.pixel(middle, y)) == 255,
                 qPrintable(QStringLiteral("row %1").arg(y)));
}

QTEST_MAIN(TestALed)
#include "tst_ledindicator.moc"
