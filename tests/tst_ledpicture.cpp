// The LED's picture without a widget: its antialiasing, its layout on the grid, and its
// shading as lit or unlit.

#include "widgets/LedPicture.h"

#include <QTest>

#include <cmath>

namespace {

double alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) / 255.0;
}

} // namespace

class TestLedPicture : public QObject {
    Q_OBJECT

private slots:
    void testDiscCoverage_data();
    void testDiscCoverage();
    void testDiscAreaIsKept_data();
    void testDiscAreaIsKept();
    void testLayout_data();
    void testLayout();
    void testLitIsBrighter();
};

void TestLedPicture::testDiscCoverage_data()
{
    QTest::addColumn<QPointF>("pixel");
    QTest::addColumn<double>("coverage");

    // A disc of radius 10 at the origin.
    QTest::newRow("centre") << QPointF(0, 0) << 1.0;
    QTest::newRow("well inside") << QPointF(6, 6) << 1.0;
    QTest::newRow("well outside") << QPointF(8, 8) << 0.0;
    QTest::newRow("on the edge, across a row") << QPointF(10, 0) << 0.5;
    QTest::newRow("on the edge, down a column") << QPointF(0, -10) << 0.5;
    QTest::newRow("a quarter pixel in") << QPointF(9.75, 0) << 0.75;
    QTest::newRow("a quarter pixel out") << QPointF(0, 10.25) << 0.25;
    QTest::newRow("half a pixel in: just whole") << QPointF(9.5, 0) << 1.0;
    // At a slant the edge crosses two opposite sides of the pixel: the share grows by the
    // distance over the pixel's width along the edge's normal, (0.8, 0.6) here.
    QTest::newRow("a twentieth of a pixel in, at a slant") << QPointF(7.96, 5.97) << 0.5625;
    QTest::newRow("a twentieth of a pixel out, at a slant") << QPointF(8.04, 6.03) << 0.4375;
    QTest::newRow("on the edge, on the diagonal")
        << QPointF(10 / std::sqrt(2.0), 10 / std::sqrt(2.0)) << 0.5;
}

void TestLedPicture::testDiscCoverage()
{
    QFETCH(QPointF, pixel);
    QFETCH(double, coverage);
    QCOMPARE(LedPicture::discCoverage(pixel, QPointF(0, 0), 10), coverage);
}

void TestLedPicture::testDiscAreaIsKept_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QPointF>("centre");
    QTest::newRow("the form's LED, centred on a pixel corner") << 10.5 << QPointF(11, 11);
    QTest::newRow("off the grid") << 7.3 << QPointF(20.4, 19.7);
    QTest::newRow("large") << 48.0 << QPointF(50, 50);
}

// The shares of the pixels add up to the disc's area: no ring of too light or too dark pixels.
void TestLedPicture::testDiscAreaIsKept()
{
    QFETCH(double, radius);
    QFETCH(QPointF, centre);
    double area = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x)
            area += LedPicture::discCoverage(QPointF(x + 0.5, y + 0.5), centre, radius);
    }
    const double exact = M_PI * radius * radius;
    QVERIFY2(std::abs(area - exact) < 0.002 * exact + 0.2,
             qPrintable(QStringLiteral("%1 against %2").arg(area).arg(exact)));
}

void TestLedPicture::testLayout_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<bool>("bordered");
    QTest::addColumn<QSize>("size");

    for (int radius : {25, 37, 48}) {
        QTest::addRow("radius %d, 100 px", radius) << radius << false << QSize(100, 100);
        QTest::addRow("radius %d, bordered, 100 px", radius) << radius << true << QSize(100, 100);
        QTest::addRow("radius %d, wide 160 x 60", radius) << radius << false << QSize(160, 60);
    }
}

// The LED is centred, as wide as its radius and rim on the shorter side say, and transparent
// beyond its rim.
void TestLedPicture::testLayout()
{
    QFETCH(int, radius);
    QFETCH(bool, bordered);
    QFETCH(QSize, size);

    const QImage image = LedPicture::picture(size, {Qt::red, true, radius, bordered, Qt::black});
    QCOMPARE(image.size(), size);
    const double unit = qMin(size.width(), size.height()) / 100.0;
    const double outer = (radius + (bordered ? 3 : 1)) * unit; // the rim's outer edge

    // Along the middle row: the opaque-weighted width is the outer diameter, cut by the
    // picture's edges where the rim reaches past them.
    double across = 0;
    for (int x = 0; x < size.width(); ++x)
        across += alphaAt(image, x, size.height() / 2);
    const double expected = qMin(2 * outer, double(size.width()));
    QVERIFY2(std::abs(across - expected) < 1.5,
             qPrintable(QStringLiteral("%1 against %2").arg(across).arg(expected)));
    // Centred: the left and right halves weigh alike, and nothing is past the rim.
    double left = 0;
    double right = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double a = alphaAt(image, x, y);
            (x < size.width() / 2 ? left : right) += a;
            const QPointF d = QPointF(x + 0.5, y + 0.5) - QPointF(size.width(), size.height()) / 2;
            if (std::hypot(d.x(), d.y()) > outer + 1)
                QVERIFY2(a == 0, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }
    QVERIFY2(std::abs(left - right) < 0.01 * (left + right),
             qPrintable(QStringLiteral("%1 against %2").arg(left).arg(right)));
}

// Lit, the same colour reads brighter at the centre than unlit, and the highlight sits to the
// top left of the centre.
void TestLedPicture::testLitIsBrighter()
{
    const QSize size(64, 64);
    const QImage lit = LedPicture::picture(size, {Qt::red, true, 48, false, Qt::black});
    const QImage unlit = LedPicture::picture(size, {Qt::red, false, 48, false, Qt::black});
    QVERIFY(qGray(lit.pixel(32, 32)) > qGray(unlit.pixel(32, 32)));
    for (const QImage& image : {lit, unlit})
        QVERIFY(qGray(image.pixel(22, 22)) > qGray(image.pixel(42, 42)));
}

QTEST_GUILESS_MAIN(TestLedPicture)
#include "tst_ledpicture.moc"
