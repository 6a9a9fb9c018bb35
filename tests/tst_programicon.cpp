// The programs' icon: every size a window system asks for, from the PNG files rendered from
// the SVG, the picture the right way up and not blank.

#include "startup/ProgramIcon.h"

#include <QIcon>
#include <QImage>
#include <QTest>

#include <algorithm>

class TestProgramIcon : public QObject {
    Q_OBJECT

private slots:
    void testEverySize_data();
    void testEverySize();
};

void TestProgramIcon::testEverySize_data()
{
    QTest::addColumn<int>("size");
    // The rendered sizes, one between them and one beyond the largest, as a window at 200 %
    // asks for it.
    for (const int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

void TestProgramIcon::testEverySize()
{
    QFETCH(int, size);
    const QIcon icon = ProgramIcon::icon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));

    // As Qt's own icons, never scaled up beyond the largest rendering.
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    const int side = std::min(size, 128);
    QCOMPARE(image.size(), QSize(side, side));
    // On the icon's 128 grid: the corner is clear, the first LED (top left) is lit red, the
    // connector's insulator below it is dark blue.
    const auto at = [&](int x, int y) {
        return image.pixelColor(x * side / 128, y * side / 128);
    };
    QCOMPARE(at(0, 0).alpha(), 0);
    const QColor led = at(28, 26);
    QVERIFY2(led.alpha() == 255 && led.red() > 2 * led.green() && led.red() > 2 * led.blue(),
             qPrintable(led.name(QColor::HexArgb)));
    const QColor insulator = at(64, 85);
    QVERIFY2(insulator.alpha() == 255 && insulator.blue() > insulator.red() &&
                 insulator.lightness() < 80,
             qPrintable(insulator.name(QColor::HexArgb)));
}

QTEST_MAIN(TestProgramIcon)
#include "tst_programicon.moc"
