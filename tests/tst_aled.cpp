#include "ALed.h"

#include <QTest>

class TestALed : public QObject {
    Q_OBJECT

private slots:
    void testPictureFollowsValueAndColours();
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
} // namespace

void TestALed::testPictureFollowsValueAndColours()
{
    ThhALed led;
    led.resize(22, 22);
    led.show();
    QVERIFY(QTest::qWaitForWindowExposed(&led));
    const QImage unlit = picture(led);
    led.setValue(true);
    const QImage lit = picture(led);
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

QTEST_MAIN(TestALed)
#include "tst_aled.moc"
