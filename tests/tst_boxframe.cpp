/*
 * Checks that BoxFrame paints the same pixels as a stock QFrame. Each data row gives a shape,
 * shadow, line width, size and area; both frames are set up alike, rendered over that area onto
 * separate canvases and compared point by point. The rows cover whole and partial repaints of a
 * plain box, extreme line widths, and shapes or shadows other than the plain box. A last test pins
 * the class name that BoxFrame reports through its meta-object.
 */
#include "widgets/BoxFrame.h"

#include <QImage>
#include <QPalette>
#include <QTest>

namespace {
// A frame of either kind, set up alike: its box in dark red over light grey.
template <typename Frame>
void setUp(Frame& frame, QFrame::Shape shape, QFrame::Shadow shadow, int lineWidth, QSize size)
{
    QPalette palette = frame.palette();
    palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    frame.setPalette(palette);
    // Filling the background makes the inside of the box part of the comparison, not just its
    // lines.
    frame.setAutoFillBackground(true);
    frame.setFrameShape(shape);
    frame.setFrameShadow(shadow);
    frame.setLineWidth(lineWidth);
    frame.resize(size);
}

// The frame painted over @p area only, on a canvas of a colour neither frame uses.
QImage paintArea(QWidget& frame, const QRect& area)
{
    QImage canvas(frame.size(), QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    // render() moves the region's top left corner to the given offset, so passing the area's own
    // corner keeps its pixels in place. An area at (10, 40) lands at (10, 40), and the rest of the
    // canvas stays magenta.
    frame.render(&canvas, area.topLeft(), QRegion(area));
    return canvas;
}
} // namespace

class TestBoxFrame : public QObject {
    Q_OBJECT

private slots:
    void testSamePixelsAsQFrame_data();
    void testSamePixelsAsQFrame();
    void testIsAQFrame();
};

void TestBoxFrame::testSamePixelsAsQFrame_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("shadow");
    QTest::addColumn<int>("lineWidth");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");

    const int box = QFrame::Box;
    const int plain = QFrame::Plain;
    // The form's panels, whole and in the parts a child's repaint uncovers.
    QTest::newRow("panel, whole") << box << plain << 3 << QSize(201, 417) << QRect(0, 0, 201, 417);
    // The lines are 3 pixels wide, so this area, x 10 to 31 and y 40 to 61, touches none of them.
    QTest::newRow("panel, inside only")
        << box << plain << 3 << QSize(201, 417) << QRect(10, 40, 22, 22);
    QTest::newRow("panel, across the left edge")
        << box << plain << 3 << QSize(193, 257) << QRect(0, 30, 12, 20);
    // 180 + 13 = 193 and 250 + 7 = 257, so the area ends exactly at the frame's corner.
    QTest::newRow("panel, bottom-right corner")
        << box << plain << 3 << QSize(193, 257) << QRect(180, 250, 13, 7);
    QTest::newRow("line width 1") << box << plain << 1 << QSize(40, 30) << QRect(0, 0, 40, 30);
    QTest::newRow("line width 0") << box << plain << 0 << QSize(40, 30) << QRect(0, 0, 40, 30);
    // Two 12 pixel lines need 24 pixels but the frame is 20 wide, so the left and right lines
    // overlap.
    QTest::newRow("thicker than the box")
        << box << plain << 12 << QSize(20, 30) << QRect(0, 0, 20, 30);
    // Not a plain box: QFrame's own drawing.
    QTest::newRow("raised box") << box << int(QFrame::Raised) << 3 << QSize(60, 40)
                                << QRect(0, 0, 60, 40);
    QTest::newRow("panel shape") << int(QFrame::Panel) << plain << 3 << QSize(60, 40)
                                 << QRect(0, 0, 60, 40);
}

void TestBoxFrame::testSamePixelsAsQFrame()
{
    QFETCH(int, shape);
    QFETCH(int, shadow);
    QFETCH(int, lineWidth);
    QFETCH(QSize, size);
    QFETCH(QRect, area);

    QFrame reference;
    BoxFrame frame;
    setUp(reference, QFrame::Shape(shape), QFrame::Shadow(shadow), lineWidth, size);
    setUp(frame, QFrame::Shape(shape), QFrame::Shadow(shadow), lineWidth, size);
    const QImage expected = paintArea(reference, area);
    const QImage actual = paintArea(frame, area);
    // The loop covers the whole canvas, not only the area, so paint outside it would show up too.
    // The first differing pixel ends the test with its position and both colours in hex.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QVERIFY2(actual.pixel(x, y) == expected.pixel(x, y),
                     qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(actual.pixel(x, y), 8, 16)
                                    .arg(expected.pixel(x, y), 8, 16)));
}

void TestBoxFrame::testIsAQFrame()
{
    const BoxFrame frame;
    // This holds only while BoxFrame has no Q_OBJECT macro. With one, it would get its own
    // meta-object, and code that goes by the class name would no longer take it for a QFrame.
    QCOMPARE(frame.metaObject()->className(), "QFrame");
}

QTEST_MAIN(TestBoxFrame)
#include "tst_boxframe.moc"
