/*
 * Checks a dot-matrix text widget in two ways: through its own account of which dots are lit, and
 * through the pixels it paints. Tests set up a screen, often with the shared banner helper, then
 * scroll it or change a setting and compare against font metrics, an earlier snapshot or a grabbed
 * image. The grab tests take dotAt as the reference for the pixels, so they rely on the earlier
 * tests that tie dotAt to the font and the scroll offsets. No screen is shared between tests, and
 * none needs to be shown.
 */
#include "widgets/LCDScreen.h"

#include <QFontMetrics>
#include <QImage>
#include <QTest>

namespace {
// The leading blanks leave the first dots of an unscrolled banner unlit, which the settings test
// relies on when it reads dot (0, 0). The text is wider than the 126-column panel, so scrolling
// brings in columns that a snapshot does not hold.
const QString Banner =
    QStringLiteral("         Tester para porta paralela e programador ATMEL V.1.00.01 - "
                   "Hardware e software do laboratório. <inv> Cópia proibida! </inv>");

// The window's banner font, as the screen renders it: no antialiasing, one dot per font pixel.
QFont bannerFont()
{
    QFont font(QStringLiteral("Liberation Sans"), 8);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Gives the expected column count of a text, because one font pixel becomes one dot. The advance
// of a prefix is therefore the column where the next character starts, which is how the tests
// below find letters and segments.
int advance(const QString& text)
{
    return QFontMetrics(bannerFont()).horizontalAdvance(text);
}

// The window's settings: 257 × 41 pixels, 1 × 1 dots 1 apart, border 3.
void setUpBanner(TLCDScreen& screen, const QString& line)
{
    // Only size, font and text are set here. The dot size, spacing and border come from the
    // widget's defaults, so a change to those defaults would move the pixel positions that the
    // grab tests compute.
    screen.resize(257, 41);
    screen.setFont(bannerFont());
    screen.setLines({line});
}

using Picture = QList<QList<bool>>; // [row][column] of the matrix

// Copies the visible dots by value, so the result stays as it was while the screen scrolls on. The
// index order is row first, the reverse of dotAt(column, row).
Picture picture(const TLCDScreen& screen)
{
    const QSize matrix = screen.matrixSize();
    Picture rows;
    for (int r = 0; r < matrix.height(); ++r) {
        QList<bool> row;
        for (int c = 0; c < matrix.width(); ++c)
            row << screen.dotAt(c, r);
        rows << row;
    }
    return rows;
}

// The lit dots of text column @p column, for a text that has not been scrolled.
QList<int> litRows(const TLCDScreen& screen, int column)
{
    // Rows are added from top to bottom, so the list is sorted and its first and last entries
    // bound the lit part of the column.
    QList<int> rows;
    for (int r = 0; r < screen.matrixSize().height(); ++r)
        if (screen.dotAt(column, r))
            rows << r;
    return rows;
}

// The range is half open: fromColumn is examined, toColumn is not. Neighbouring ranges can
// therefore share a boundary, and an empty range counts as unlit.
bool anyLit(const TLCDScreen& screen, int fromColumn, int toColumn)
{
    for (int c = fromColumn; c < toColumn; ++c)
        if (!litRows(screen, c).isEmpty())
            return true;
    return false;
}

// Spells a colour out so that a failed comparison prints readable channel values. Alpha is left
// out, so comparing two described colours ignores it.
QString describe(QRgb rgb)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test of its own: it fills the table of rows for the slot of the same name without the
// suffix, which then runs once per row.
class TestLCDScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void testDefaults();
    void testMatrixSize_data();
    void testMatrixSize();
    void testOpaqueAndSizeHint();

    void testTextColumnsAreTheFontAdvance();
    void testTextKeepsTheFontsLayoutStrategy();
    void testBlanksAreUnlitAndLettersLit();
    void testTextIsVerticallyInsideTheMatrix();
    void testInverseSegmentInverts();
    void testSeveralInverseSegments();
    void testUnmatchedMarkersArePlainText_data();
    void testUnmatchedMarkersArePlainText();
    void testFontChangeRerendersText();

    void testUnscrolledShowsStartAtLeftEdge();
    void testHorzScrollMovesTwoColumnsLeft();
    void testHorzScrollWrapsAround();
    void testRightEdgeShowsStartNearTheEnd();
    void testNewTextStartsUnscrolled();
    void testVertScroll();

    void testGrabShowsColoursAtDotPositions();
    void testGrabFollowsScroll();
    void testGrabFollowsSettings();
    void testGrabMatchesDots_data();
    void testGrabMatchesDots();
    void testPartialPaintMatchesWholePaint_data();
    void testPartialPaintMatchesWholePaint();
};

void TestLCDScreen::initTestCase()
{
    // QFontInfo tells which font was really matched, while QFont only holds the request. A
    // substitute font is no failure, since the tests measure their expected widths with the same
    // font request, but the warning helps to explain a result that depends on the glyph shapes.
    const QFontInfo info(bannerFont());
    if (info.family() != QStringLiteral("Liberation Sans"))
        qWarning("Liberation Sans not installed, using %s", qPrintable(info.family()));
}

void TestLCDScreen::testDefaults()
{
    TLCDScreen screen;
    QCOMPARE(screen.Color(), QColor(0, 128, 0));
    QCOMPARE(screen.PixelOff(), QColor(0, 255, 0));
    QCOMPARE(screen.TextColor(), QColor(Qt::white));
    QCOMPARE(screen.Intensity(), 127);
    // These four defaults fix the geometry that setUpBanner leaves untouched: with a border of 3
    // and a pitch of 2, dot (c, r) is painted at pixel (3 + 2c, 3 + 2r).
    QCOMPARE(screen.PixelWidth(), 1);
    QCOMPARE(screen.PixelHeight(), 1);
    QCOMPARE(screen.PixelSpacing(), 1);
    QCOMPARE(screen.BorderSpace(), 3);
    QCOMPARE(screen.Lines(), QStringList());
    QCOMPARE(screen.textColumns(), 0);
    QCOMPARE(screen.horizontalOffset(), 0);
    QCOMPARE(screen.verticalOffset(), 0);
}

void TestLCDScreen::testMatrixSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("pixelWidth");
    QTest::addColumn<int>("pixelHeight");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("border");
    QTest::addColumn<QSize>("expected");

    // The last dot needs no gap after it, so one spacing is added before dividing by the pitch:
    // (257 - 6 + 1) / 2 = 126 and (41 - 6 + 1) / 2 = 18.
    QTest::newRow("window banner") << QSize(257, 41) << 1 << 1 << 1 << 3 << QSize(126, 18);
    // One pixel less in each direction loses a whole dot, because the division rounds down: 251 /
    // 2 = 125 and 35 / 2 = 17.
    QTest::newRow("one pixel short") << QSize(256, 40) << 1 << 1 << 1 << 3 << QSize(125, 17);
    QTest::newRow("no spacing") << QSize(100, 20) << 1 << 1 << 0 << 0 << QSize(100, 20);
    // Width and height have their own pitch, here 3 and 4: 252 / 3 = 84 columns and 36 / 4 = 9
    // rows.
    QTest::newRow("2x3 dots") << QSize(257, 41) << 2 << 3 << 1 << 3 << QSize(84, 9);
    // The two borders take 6 of the 5 pixels, and the matrix must come out empty rather than
    // negative.
    QTest::newRow("smaller than border") << QSize(5, 5) << 1 << 1 << 1 << 3 << QSize(0, 0);
}

void TestLCDScreen::testMatrixSize()
{
    QFETCH(QSize, size);
    QFETCH(int, pixelWidth);
    QFETCH(int, pixelHeight);
    QFETCH(int, spacing);
    QFETCH(int, border);
    QFETCH(QSize, expected);

    TLCDScreen screen;
    screen.resize(size);
    // The dot settings come after the resize, so the matrix size has to follow a change of setting
    // as well as a change of widget size.
    screen.setPixelWidth(pixelWidth);
    screen.setPixelHeight(pixelHeight);
    screen.setPixelSpacing(spacing);
    screen.setBorderSpace(border);
    QCOMPARE(screen.matrixSize(), expected);
}

void TestLCDScreen::testOpaqueAndSizeHint()
{
    TLCDScreen screen;
    screen.setFont(bannerFont());
    // With this attribute Qt does not erase the background before a paint event, so the widget has
    // to cover the whole exposed area itself. The partial paint test checks that it does.
    QVERIFY(screen.testAttribute(Qt::WA_OpaquePaintEvent));
    screen.resize(screen.sizeHint());
    QCOMPARE(screen.matrixSize(), QSize(126, 18));
}

void TestLCDScreen::testTextColumnsAreTheFontAdvance()
{
    TLCDScreen screen;
    setUpBanner(screen, QStringLiteral("Hi there"));
    QCOMPARE(screen.textColumns(), advance(QStringLiteral("Hi there")));
    QVERIFY(screen.textColumns() > 0);

    setUpBanner(screen, Banner);
    // The markers are taken out before measuring, because a matched pair only switches the
    // inversion on and off and takes up no columns.
    const QString shown =
        QString(Banner).remove(QStringLiteral("<inv>")).remove(QStringLiteral("</inv>"));
    QCOMPARE(screen.textColumns(), advance(shown));
    QVERIFY(screen.textColumns() > screen.matrixSize().width());
}

// The application's font lays text out without shaping: the banner turns antialiasing off on
// top of that strategy, not in its place, and sets its letters unkerned, as the labels are.
void TestLCDScreen::testTextKeepsTheFontsLayoutStrategy()
{
    const QString text = QStringLiteral("Tester AT");
    QFont unshaped = bannerFont();
    unshaped.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferNoShaping));
    const int kerned = advance(text);
    const int unkerned = QFontMetrics(unshaped).horizontalAdvance(text);
    // Without a difference between the two widths the final comparison could not tell whether the
    // strategy was kept, so the test is skipped instead of passing for nothing.
    if (kerned == unkerned)
        QSKIP("the installed font does not kern this text");

    TLCDScreen screen;
    screen.resize(257, 41);
    QFont appFont(QStringLiteral("Liberation Sans"), 8);
    // Antialiasing is deliberately not turned off here: the screen has to add that flag itself and
    // keep PreferNoShaping. If it replaced the strategy, the text would be kerned and its width
    // would differ from the unkerned one.
    appFont.setStyleStrategy(QFont::PreferNoShaping);
    screen.setFont(appFont);
    screen.setLines({text});
    QCOMPARE(screen.textColumns(), unkerned);
}

void TestLCDScreen::testBlanksAreUnlitAndLettersLit()
{
    TLCDScreen screen;
    setUpBanner(screen, QStringLiteral("   H   I"));
    const int blanks = advance(QStringLiteral("   "));
    const int h = advance(QStringLiteral("   H"));
    const int blanks2 = advance(QStringLiteral("   H   "));
    QVERIFY(blanks > 0);
    QVERIFY2(!anyLit(screen, 0, blanks), "leading blanks have lit dots");
    QVERIFY2(anyLit(screen, blanks, h), "the H has no lit dots");
    // The blanks after the H: skip its right bearing.
    QVERIFY2(!anyLit(screen, h + 1, blanks2 - 1), "blanks after the H have lit dots");
    QVERIFY2(anyLit(screen, blanks2 - 1, screen.textColumns()), "the I has no lit dots");
}

void TestLCDScreen::testTextIsVerticallyInsideTheMatrix()
{
    TLCDScreen screen;
    setUpBanner(screen, QStringLiteral("Hgjp|"));
    // Both start values lie outside rows 0 to 17, so the first lit row replaces them. Afterwards
    // top is the number of spare rows above the ink and 17 - bottom the number below: ink in rows
    // 3 to 13 leaves 3 and 4.
    int top = 18;
    int bottom = -1;
    for (int c = 0; c < screen.textColumns(); ++c)
        for (int r : litRows(screen, c)) {
            top = std::min(top, r);
            bottom = std::max(bottom, r);
        }
    // Ascenders and descenders fit with at least a row to spare above and below.
    QVERIFY2(top >= 1 && bottom <= 16,
             qPrintable(QStringLiteral("rows %1..%2").arg(top).arg(bottom)));
    // And the ink is roughly centred: the spare rows above and below differ by at most 3.
    QVERIFY2(std::abs(top - (17 - bottom)) <= 3,
             qPrintable(QStringLiteral("rows %1..%2").arg(top).arg(bottom)));
}

void TestLCDScreen::testInverseSegmentInverts()
{
    TLCDScreen plain;
    setUpBanner(plain, QStringLiteral("HH H HH"));
    TLCDScreen inverse;
    setUpBanner(inverse, QStringLiteral("HH<inv> H </inv>HH"));

    // The markers add no columns.
    QCOMPARE(inverse.textColumns(), plain.textColumns());

    // Columns from up to, but not including, to hold the inverted " H ". The markers take no
    // columns, so both limits are measured on the text without them.
    const int from = advance(QStringLiteral("HH"));
    const int to = advance(QStringLiteral("HH H "));
    const int glyphHeight = QFontMetrics(bannerFont()).height();

    // The middle of the first blank is lit over the glyph's height, and only there.
    const int blank = (from + advance(QStringLiteral("HH "))) / 2;
    const QList<int> lit = litRows(inverse, blank);
    QCOMPARE(lit.size(), glyphHeight);
    // Together with the count above, this proves that the lit rows have no hole: 13 lit rows from
    // 2 to 14 give 14 - 2 + 1 = 13. The count has to be checked first, because it ends the test on
    // an empty list, on which first() and last() must not be called.
    QCOMPARE(lit.last() - lit.first() + 1, glyphHeight);
    QVERIFY(litRows(plain, blank).isEmpty());

    // Inside the segment every dot of that band is the plain one inverted; outside it, as plain.
    for (int c = 0; c < plain.textColumns(); ++c) {
        for (int r = 0; r < 18; ++r) {
            const bool inBand = r >= lit.first() && r <= lit.last();
            const bool expected =
                (c >= from && c < to && inBand) ? !plain.dotAt(c, r) : plain.dotAt(c, r);
            QVERIFY2(inverse.dotAt(c, r) == expected,
                     qPrintable(QStringLiteral("dot (%1, %2)").arg(c).arg(r)));
        }
    }
}

void TestLCDScreen::testSeveralInverseSegments()
{
    TLCDScreen screen;
    setUpBanner(screen, QStringLiteral("<inv>H</inv>   <inv>I</inv>"));
    QCOMPARE(screen.textColumns(), advance(QStringLiteral("H   I")));
    const int glyphHeight = QFontMetrics(bannerFont()).height();
    const int h = advance(QStringLiteral("H"));
    // The column where the second segment starts. The columns from h up to here belong to the
    // three plain blanks, which must stay dark if the first segment ends at its own closing
    // marker.
    const int gap = advance(QStringLiteral("H   "));
    QVERIFY2(!anyLit(screen, h, gap), "the plain blanks between the segments have lit dots");
    // Each segment's first and last column is background, lit over the glyph's height.
    for (int c : {0, h - 1, gap, screen.textColumns() - 1})
        QVERIFY2(litRows(screen, c).size() >= glyphHeight - 4,
                 qPrintable(QStringLiteral("column %1 is not inverted").arg(c)));
}

void TestLCDScreen::testUnmatchedMarkersArePlainText_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("open only") << QStringLiteral("H<inv>I");
    QTest::newRow("close only") << QStringLiteral("H</inv>I");
    // Both markers are present here but in the wrong order, so it is not enough to find one of
    // each: a closing marker counts only after an opening one.
    QTest::newRow("close before open") << QStringLiteral("H</inv>I<inv>H");
}

void TestLCDScreen::testUnmatchedMarkersArePlainText()
{
    QFETCH(QString, line);
    TLCDScreen screen;
    setUpBanner(screen, line);
    // The whole line is measured, markers included, because an unmatched marker is drawn as
    // ordinary characters and takes up columns.
    QCOMPARE(screen.textColumns(), advance(line));
    // Nothing is inverted: no column is lit over the glyph's whole height.
    const int glyphHeight = QFontMetrics(bannerFont()).height();
    for (int c = 0; c < screen.textColumns(); ++c)
        QVERIFY(litRows(screen, c).size() < glyphHeight);
}

void TestLCDScreen::testFontChangeRerendersText()
{
    TLCDScreen screen;
    setUpBanner(screen, QStringLiteral("Hello"));
    const int small = screen.textColumns();
    QFont big = bannerFont();
    big.setPointSize(12);
    // The lines are not set again, so the width can only change if the font change itself makes
    // the screen render its text anew.
    screen.setFont(big);
    QCOMPARE(screen.textColumns(), QFontMetrics(big).horizontalAdvance(QStringLiteral("Hello")));
    QVERIFY(screen.textColumns() > small);
}

void TestLCDScreen::testUnscrolledShowsStartAtLeftEdge()
{
    TLCDScreen screen;
    setUpBanner(screen, QStringLiteral("H"));
    QCOMPARE(screen.horizontalOffset(), 0);
    // For this one-letter text h is also the width of the whole text, so matrix column h is where
    // the second copy begins.
    const int h = advance(QStringLiteral("H"));
    // The H's stem is within the first two columns.
    QVERIFY(anyLit(screen, 0, 2));
    // A text narrower than the panel repeats across it.
    for (int r = 0; r < 18; ++r)
        QCOMPARE(screen.dotAt(h, r), screen.dotAt(0, r));
}

void TestLCDScreen::testHorzScrollMovesTwoColumnsLeft()
{
    TLCDScreen screen;
    setUpBanner(screen, Banner);
    const Picture before = picture(screen);
    // A negative step moves the text left and raises the offset, so matrix column c now shows what
    // column c + 2 showed. The comparison ends at c = 123, since the last two columns come from
    // text beyond the snapshot.
    screen.HorzScroll(-2);
    QCOMPARE(screen.horizontalOffset(), 2);
    for (int r = 0; r < 18; ++r)
        for (int c = 0; c + 2 < 126; ++c)
            QVERIFY2(screen.dotAt(c, r) == before[r][c + 2],
                     qPrintable(QStringLiteral("dot (%1, %2)").arg(c).arg(r)));
    screen.HorzScroll(2);
    QCOMPARE(screen.horizontalOffset(), 0);
    QCOMPARE(picture(screen), before);
}

void TestLCDScreen::testHorzScrollWrapsAround()
{
    TLCDScreen screen;
    setUpBanner(screen, Banner);
    const int columns = screen.textColumns();
    const Picture start = picture(screen);

    // Make the width even by construction: a full turn of -2 steps is columns / 2 steps then.
    // For an odd width, two turns (columns steps) come back to the start.
    const int steps = columns % 2 == 0 ? columns / 2 : columns;
    // With 10 columns the offsets would run 2, 4, 6, 8, 0 in 5 steps. With 9 they run 2, 4, 6, 8,
    // 1, 3, 5, 7, 0, which takes 9.
    for (int i = 0; i < steps; ++i) {
        screen.HorzScroll(-2);
        QVERIFY(screen.horizontalOffset() >= 0 && screen.horizontalOffset() < columns);
        if (i + 1 < steps && columns % 2 == 0)
            QVERIFY(screen.horizontalOffset() != 0);
    }
    QCOMPARE(screen.horizontalOffset(), 0);
    QCOMPARE(picture(screen), start);

    // Scrolling right from the start wraps to the end.
    screen.HorzScroll(3);
    // The offset is kept within 0 to columns - 1, so three to the right of 0 is reported as
    // columns - 3 and not as -3.
    QCOMPARE(screen.horizontalOffset(), columns - 3);
    screen.HorzScroll(-3);
    QCOMPARE(screen.horizontalOffset(), 0);
    // Steps larger than the text wrap too.
    screen.HorzScroll(-(3 * columns + 5));
    QCOMPARE(screen.horizontalOffset(), 5);
}

void TestLCDScreen::testRightEdgeShowsStartNearTheEnd()
{
    TLCDScreen screen;
    setUpBanner(screen, Banner);
    const Picture start = picture(screen);
    const int left = 10; // text columns still to go before the end
    // This leaves the last 10 text columns in matrix columns 0 to 9, and the text starts over at
    // column 10 without a gap.
    screen.HorzScroll(-(screen.textColumns() - left));
    QCOMPARE(screen.horizontalOffset(), screen.textColumns() - left);
    for (int r = 0; r < 18; ++r)
        for (int c = 0; c + left < 126; ++c)
            QVERIFY2(screen.dotAt(left + c, r) == start[r][c],
                     qPrintable(QStringLiteral("dot (%1, %2)").arg(left + c).arg(r)));
}

void TestLCDScreen::testNewTextStartsUnscrolled()
{
    TLCDScreen screen;
    setUpBanner(screen, Banner);
    // An offset of 40 would still be valid in the new text, whose 45 characters take more than 40
    // columns. A result of 0 therefore shows a reset and not a wrap.
    screen.HorzScroll(-40);
    screen.setLines({QStringLiteral("Outro texto, bem mais curto do que o primeiro")});
    QCOMPARE(screen.horizontalOffset(), 0);
}

void TestLCDScreen::testVertScroll()
{
    TLCDScreen screen;
    setUpBanner(screen, Banner);
    const Picture start = picture(screen);

    screen.VertScroll(0);
    QCOMPARE(picture(screen), start);

    screen.VertScroll(1); // down one row, the bottom row comes back on top
    QCOMPARE(screen.verticalOffset(), 1);
    for (int r = 0; r < 18; ++r)
        for (int c = 0; c < 126; ++c)
            QVERIFY(screen.dotAt(c, r) == start[(r + 17) % 18][c]);

    // From offset 1, three rows up gives -2, which wraps to 16. Row 0 then shows row 2 of the
    // start picture.
    screen.VertScroll(-3);
    QCOMPARE(screen.verticalOffset(), 16);
    for (int r = 0; r < 18; ++r)
        for (int c = 0; c < 126; ++c)
            QVERIFY(screen.dotAt(c, r) == start[(r + 2) % 18][c]);

    // 16 + 2 + 90 = 108 is six full turns of 18 rows, so the picture is back at its start although
    // the step is far larger than the matrix.
    screen.VertScroll(2 + 18 * 5);
    QCOMPARE(screen.verticalOffset(), 0);
    QCOMPARE(picture(screen), start);
}

void TestLCDScreen::testGrabShowsColoursAtDotPositions()
{
    TLCDScreen screen;
    setUpBanner(screen, Banner);
    screen.setColor(QColor(0, 128, 0));
    screen.setPixelOff(QColor(0, 255, 0));
    screen.setTextColor(Qt::white);
    screen.setIntensity(127);
    const QImage image = screen.grab().toImage();
    QCOMPARE(image.size(), QSize(257, 41));

    const QRgb green = qRgb(0, 128, 0);
    const QRgb lime = qRgb(0, 255, 0);
    int litSeen = 0;
    int unlitSeen = 0;
    for (int r = 0; r < 18; ++r) {
        for (int c = 0; c < 126; ++c) {
            // At intensity 127 a lit dot is a blend of TextColor and PixelOff, so it is checked
            // against limits below. An unlit dot is plain PixelOff and can be compared exactly.
            const QRgb dot = image.pixel(3 + 2 * c, 3 + 2 * r);
            const QString where =
                QStringLiteral("dot (%1, %2): %3").arg(c).arg(r).arg(describe(dot));
            if (screen.dotAt(c, r)) {
                ++litSeen;
                // White-ish: bright, and far less green-tinted than an unlit dot.
                QVERIFY2(qRed(dot) >= 180 && qBlue(dot) >= 180 && qGreen(dot) >= 230,
                         qPrintable(where));
            } else {
                ++unlitSeen;
                QVERIFY2(dot == lime, qPrintable(where));
            }
            // The gaps between dots show the display colour.
            QVERIFY2(image.pixel(4 + 2 * c, 3 + 2 * r) == green, qPrintable(where));
            QVERIFY2(image.pixel(3 + 2 * c, 4 + 2 * r) == green, qPrintable(where));
        }
    }
    // These minimums, out of 126 × 18 = 2268 dots, make sure that both branches above were really
    // exercised: a blank or fully lit panel would otherwise pass.
    QVERIFY(litSeen > 50);
    QVERIFY(unlitSeen > 1000);

    // Inside the border the background is the display colour, outside the last dots too.
    QCOMPARE(describe(image.pixel(2, 20)), describe(green));
    // The last dot column, 125, is at pixel 3 + 2 × 125 = 253, so pixel 254 is the first one right
    // of the dots.
    QCOMPARE(describe(image.pixel(254, 20)), describe(green));
    // The lowered border: darker top-left than bottom-right, neither of them green.
    const QColor topLeft = image.pixelColor(0, 20);
    const QColor bottomRight = image.pixelColor(256, 20);
    QVERIFY(image.pixel(0, 20) != green && image.pixel(256, 20) != green);
    QVERIFY2(topLeft.lightness() < bottomRight.lightness(),
             qPrintable(describe(topLeft.rgb()) + " vs " + describe(bottomRight.rgb())));
    QVERIFY(image.pixelColor(20, 0).lightness() < image.pixelColor(20, 40).lightness());
}

void TestLCDScreen::testGrabFollowsScroll()
{
    TLCDScreen screen;
    setUpBanner(screen, Banner);
    screen.grab(); // fill the caches
    for (int scroll : {-2, -300, 7}) {
        screen.HorzScroll(scroll);
        // The steps add up over the loop. Halved, they are -1, -150 and 3, which take the vertical
        // offset to 17, 11 and 14, so the later rounds test a picture scrolled in both directions.
        screen.VertScroll(scroll / 2);
        const QImage image = screen.grab().toImage();
        for (int r = 0; r < 18; ++r)
            for (int c = 0; c < 126; ++c)
                QVERIFY2((image.pixel(3 + 2 * c, 3 + 2 * r) != qRgb(0, 255, 0)) ==
                             screen.dotAt(c, r),
                         qPrintable(
                             QStringLiteral("scroll %1, dot (%2, %3)").arg(scroll).arg(c).arg(r)));
    }
}

void TestLCDScreen::testGrabFollowsSettings()
{
    TLCDScreen screen;
    setUpBanner(screen, Banner);
    // Painting once with the old colours gives the screen something to cache, so a setter that
    // failed to refresh it would show up in the next grab.
    screen.grab();
    screen.setColor(Qt::blue);
    screen.setPixelOff(Qt::black);
    QImage image = screen.grab().toImage();
    // Pixel (4, 4) lies in the gap after the first dot and shows the display colour. Pixel (3, 3)
    // is dot (0, 0) itself, unlit because the banner starts with blanks.
    QCOMPARE(describe(image.pixel(4, 4)), describe(qRgb(0, 0, 255)));
    QCOMPARE(describe(image.pixel(3, 3)), describe(qRgb(0, 0, 0)));

    // Intensity 255 is pure TextColor, lower is a blend towards PixelOff.
    screen.setTextColor(Qt::red);
    screen.setIntensity(255);
    // Takes a new grab on each call, so it sees the settings of that moment, and returns the first
    // lit dot row by row. If no dot is lit it returns 0, whose red channel fails the checks below.
    auto litPixel = [&screen] {
        const QImage grabbed = screen.grab().toImage();
        for (int r = 0; r < 18; ++r)
            for (int c = 0; c < 126; ++c)
                if (screen.dotAt(c, r))
                    return grabbed.pixel(3 + 2 * c, 3 + 2 * r);
        return QRgb(0);
    };
    QCOMPARE(describe(litPixel()), describe(qRgb(255, 0, 0)));
    screen.setIntensity(0);
    // PixelOff is black here, so the red channel directly shows the share of TextColor: even at
    // intensity 0 about half of it remains, which keeps the text readable.
    QVERIFY(qRed(litPixel()) < 255 && qRed(litPixel()) >= 127);

    // Bigger dots: dot (c, r) starts at (border + c * (width + spacing), border + r * (height +
    // spacing)).
    screen.setPixelWidth(2);
    screen.setPixelHeight(2);
    screen.setPixelSpacing(1);
    screen.setBorderSpace(4);
    // With a border of 4 and a pitch of 3 this is 250 / 3 = 83 columns and 34 / 3 = 11 rows, both
    // rounded down.
    QCOMPARE(screen.matrixSize(), QSize((257 - 8 + 1) / 3, (41 - 8 + 1) / 3));
    image = screen.grab().toImage();
    for (int r = 0; r < screen.matrixSize().height(); ++r)
        for (int c = 0; c < screen.matrixSize().width(); ++c) {
            // For a lit dot the expected colour is read from its top left pixel, so the comparison
            // shows that the 2 × 2 block has one colour without computing the blend. The pixel
            // after it, at offset 6, has to be gap.
            const QRgb expected =
                screen.dotAt(c, r) ? image.pixel(4 + 3 * c, 4 + 3 * r) : qRgb(0, 0, 0);
            QCOMPARE(image.pixel(5 + 3 * c, 5 + 3 * r), expected);
            QCOMPARE(image.pixel(6 + 3 * c, 6 + 3 * r), qRgb(0, 0, 255));
        }
}

void TestLCDScreen::testGrabMatchesDots_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<int>("pixelWidth");
    QTest::addColumn<int>("spacing");

    // Scroll steps 0-3 put the text's runs at every phase of four dots; a short text repeats
    // in runs that end anywhere along a row.
    for (int scroll : {0, -1, -2, -3, -301})
        QTest::addRow("banner, scroll %d", scroll) << Banner << scroll << 1 << 1;
    // A text this short fills the row with repeated copies, and the scroll by one makes the first
    // copy start in the middle.
    QTest::newRow("short text, scroll -1") << QStringLiteral("Hi!") << -1 << 1 << 1;
    QTest::newRow("one narrow glyph") << QStringLiteral("|") << 0 << 1 << 1;
    QTest::newRow("inverse only") << QStringLiteral("<inv>ab</inv>") << -2 << 1 << 1;
    QTest::newRow("dots 2 wide") << Banner << -3 << 2 << 1;
    // Without spacing the dots touch and the pitch is 1, so the matrix grows to 251 × 35 and no
    // gap pixel is expected.
    QTest::newRow("no gaps") << Banner << -3 << 1 << 0;
    QTest::newRow("gaps 2 wide") << Banner << -3 << 1 << 2;
}

void TestLCDScreen::testGrabMatchesDots()
{
    QFETCH(QString, text);
    QFETCH(int, scroll);
    QFETCH(int, pixelWidth);
    QFETCH(int, spacing);

    TLCDScreen screen;
    setUpBanner(screen, text);
    screen.setColor(QColor(0, 128, 0));
    screen.setPixelOff(QColor(0, 255, 0));
    screen.setTextColor(Qt::white);
    // Full intensity makes a lit dot exactly TextColor, so the pixels below can be compared for
    // equality instead of against limits.
    screen.setIntensity(255);
    screen.setPixelWidth(pixelWidth);
    screen.setPixelSpacing(spacing);
    // The grab before the scroll matters: what was painted at offset 0 must not turn up in the
    // image taken afterwards.
    screen.grab();
    screen.HorzScroll(scroll);
    const QImage image = screen.grab().toImage();

    const int pitch = pixelWidth + spacing;
    const QSize matrix = screen.matrixSize();
    for (int r = 0; r < matrix.height(); ++r) {
        // The row pitch is 1 + spacing because the dot height stays at its default of 1, while the
        // column pitch follows the dot width of the row under test.
        const int y = 3 + r * (1 + spacing);
        for (int c = 0; c < matrix.width(); ++c) {
            const int x = 3 + c * pitch;
            const QRgb dot = screen.dotAt(c, r) ? qRgb(255, 255, 255) : qRgb(0, 255, 0);
            // With dots 2 wide and a spacing of 1, column 1 starts at x = 6: pixels 6 and 7 show
            // the dot and pixel 8 the gap.
            for (int dx = 0; dx < pitch; ++dx) {
                const QRgb expected = dx < pixelWidth ? dot : qRgb(0, 128, 0);
                QVERIFY2(image.pixel(x + dx, y) == expected,
                         qPrintable(QStringLiteral("dot (%1, %2), pixel %3: %4, expected %5")
                                        .arg(c)
                                        .arg(r)
                                        .arg(dx)
                                        .arg(describe(image.pixel(x + dx, y)))
                                        .arg(describe(expected))));
            }
        }
    }
}

void TestLCDScreen::testPartialPaintMatchesWholePaint_data()
{
    QTest::addColumn<QRect>("area");

    // The matrix is (3, 3) 251 × 35; the border and the margin around the dots lie outside.
    QTest::newRow("the matrix") << QRect(3, 3, 251, 35);
    // Pixel (9, 11) is dot (3, 4), as 3 + 2 × 3 = 9 and 3 + 2 × 4 = 11.
    QTest::newRow("one dot") << QRect(9, 11, 1, 1);
    QTest::newRow("top border and first dots") << QRect(0, 0, 257, 5);
    // Pixels 250 to 256 take in the last two dot columns, at 251 and 253, and then the margin and
    // the border.
    QTest::newRow("right margin and border") << QRect(250, 0, 7, 41);
    QTest::newRow("the whole widget") << QRect(0, 0, 257, 41);
}

void TestLCDScreen::testPartialPaintMatchesWholePaint()
{
    QFETCH(QRect, area);

    TLCDScreen screen;
    setUpBanner(screen, Banner);
    screen.grab();
    screen.HorzScroll(-7);
    screen.VertScroll(3);
    // Both images get the same pixel format, so that equal colours compare as equal values.
    const QImage whole = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // A paint of part of the widget over a canvas that none of its colours has.
    QImage canvas(screen.size(), QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    // The region's top left corner is also the target offset, so the part lands at its own widget
    // coordinates and can be compared pixel by pixel. Leaving out DrawWindowBackground keeps Qt
    // from filling the area first, so a pixel that the widget does not paint stays magenta and
    // fails.
    screen.render(&canvas, area.topLeft(), QRegion(area), QWidget::DrawChildren);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            QVERIFY2(canvas.pixel(x, y) == whole.pixel(x, y),
                     qPrintable(QStringLiteral("(%1, %2): %3, whole paint %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(describe(canvas.pixel(x, y)))
                                    .arg(describe(whole.pixel(x, y)))));
}

// Supplies main() with the application object that widgets and fonts need. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestLCDScreen)
#include "tst_lcdscreen.moc"
