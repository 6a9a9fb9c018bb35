// Both windows at the scales desktops use, on the screens people have: each row runs the
// simulator's windows in a process of its own, on Qt's offscreen platform given that screen's
// size (a configuration file) and QT_SCALE_FACTOR, and that process reports what it finds
// wrong: a window outside the screen's available area, the view over the tester window, the
// tester window not the active one, a caption cut short, a banner whose dots or gaps differ in
// size. Offscreen windows have a frame of two pixels each side, known before they are shown;
// a window manager's frame, known only after, is tried by tests/e2e/placement.py.

#include "CaptionRoom.h"
#include "connector/PinView.h"
#include "port/ParallelPortModel.h"
#include "sim/Simulator.h"
#include "startup/Application.h"
#include "widgets/LCDScreen.h"
#include "widgets/ScreenFit.h"
#include "window/TesterWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace {

constexpr char ProbeArgument[] = "--probe";

// --- What the probe process checks ---

QString rectText(const QRect& r)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Lengths of the runs of dot pixels and of gap pixels (the display colour) across the
// matrix, along the rows (@p rows) or the columns of @p image, between the first dot and the
// last of each line; lines without a dot are skipped.
void dotRuns(const QImage& image, QRect inside, bool rows, QRgb gap, std::map<int, int>& dots,
             std::map<int, int>& gaps, int& lines)
{
    const int outer = rows ? inside.height() : inside.width();
    const int inner = rows ? inside.width() : inside.height();
    for (int i = 0; i < outer; ++i) {
        const auto pixel = [&](int j) {
            return rows ? image.pixel(inside.left() + j, inside.top() + i)
                        : image.pixel(inside.left() + i, inside.top() + j);
        };
        int first = 0;
        while (first < inner && pixel(first) == gap)
            ++first;
        int last = inner - 1;
        while (last >= first && pixel(last) == gap)
            --last;
        if (first > last)
            continue;
        ++lines;
        int run = 0;
        bool inDot = true;
        for (int j = first; j <= last + 1; ++j) {
            const bool dot = j <= last && pixel(j) != gap;
            if (j <= last && dot == inDot) {
                ++run;
                continue;
            }
            ++(inDot ? dots : gaps)[run];
            run = 1;
            inDot = dot;
        }
    }
}

// The margins left and right of the dots (@p rows), or above and below them, inside @p inside:
// from its edges to the first and the last pixel that is not the gap colour.
std::pair<int, int> dotMargins(const QImage& image, QRect inside, bool rows, QRgb gap)
{
    int first = rows ? inside.width() : inside.height();
    int last = -1;
    for (int y = 0; y < inside.height(); ++y) {
        for (int x = 0; x < inside.width(); ++x) {
            if (image.pixel(inside.left() + x, inside.top() + y) == gap)
                continue;
            first = std::min(first, rows ? x : y);
            last = std::max(last, rows ? x : y);
        }
    }
    const int length = rows ? inside.width() : inside.height();
    return {first, length - 1 - last};
}

QString histogram(const std::map<int, int>& runs)
{
    QStringList parts;
    for (const auto& [length, count] : runs)
        parts << QStringLiteral("%1 px x %2").arg(length).arg(count);
    return parts.join(QStringLiteral(", "));
}

QStringList checkBanner(TLCDScreen& banner)
{
    QStringList faults;
    const QImage image = banner.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    // Inside the lowered border, which is two pixels of the banner's own.
    const int border = int(std::ceil(2 * ratio));
    const QRect inside = image.rect().adjusted(border, border, -border, -border);
    const QRgb gap = banner.Color().rgb();
    const QSize matrix = banner.matrixSize();
    for (const bool rows : {true, false}) {
        std::map<int, int> dots;
        std::map<int, int> gaps;
        int lines = 0;
        dotRuns(image, inside, rows, gap, dots, gaps, lines);
        const QString along =
            rows ? QStringLiteral("along the rows") : QStringLiteral("down the columns");
        if (dots.size() != 1 || gaps.size() != 1)
            faults << QStringLiteral("banner at %1: dots of %2 and gaps of %3 device pixels %4")
                          .arg(ratio)
                          .arg(histogram(dots), histogram(gaps), along);
        // Dots as wide as the gaps at one pixel each make them no narrower at any scale: one
        // pixel dots with two pixel gaps look sparse.
        if (dots.size() == 1 && gaps.size() == 1 && dots.begin()->first < gaps.begin()->first)
            faults << QStringLiteral("banner at %1: dots of %2 device pixels, narrower than "
                                     "their gaps of %3, %4")
                          .arg(ratio)
                          .arg(dots.begin()->first)
                          .arg(gaps.begin()->first)
                          .arg(along);
        // The dots stand in the middle: the pixels that whole dots leave over are shared out
        // on both sides (a rounding and the border's own rounding apart).
        const auto [before, after] = dotMargins(image, inside, rows, gap);
        if (std::abs(before - after) > 2)
            faults << QStringLiteral("banner at %1: margins of %2 and %3 device pixels %4")
                          .arg(ratio)
                          .arg(before)
                          .arg(after)
                          .arg(rows ? QStringLiteral("left and right")
                                    : QStringLiteral("above and below"));
        const int count = dots.empty() ? 0 : dots.begin()->second;
        const int expected = rows ? matrix.width() * lines : matrix.height() * lines;
        if (dots.size() == 1 && count != expected)
            faults << QStringLiteral("banner at %1: %2 dots %3, expected %4")
                          .arg(ratio)
                          .arg(count)
                          .arg(along)
                          .arg(expected);
    }
    return faults;
}

QStringList checkWindow(QWidget& window, const QString& name, const QRect& available)
{
    QStringList faults;
    const QRect frame = window.frameGeometry();
    if (!available.contains(frame))
        faults << QStringLiteral("%1 at %2 is not inside the available area %3")
                      .arg(name, rectText(frame), rectText(available));
    return faults;
}

// A window that scrolls shows a scroll bar only across a side that the screen is too small
// for: one along the bottom only when the window reaches the available area's right edge, one
// down the right only when it reaches its bottom edge (give or take the few pixels that the
// placement keeps clear of the edges at fractional scales). The room is counted from where the
// window stands, so that a view placed in the room beside the tester window is held to that.
QStringList checkScrollBars(QWidget& window, const QString& name, const QRect& available)
{
    constexpr int Slack = 4;
    QStringList faults;
    auto* area = window.findChild<QScrollArea*>();
    if (!area || !ScreenFit::scrolls(window))
        return faults;
    const QRect frame = window.frameGeometry();
    const QSize room(available.right() + 1 - frame.left(), available.bottom() + 1 - frame.top());
    const QSize content = area->widget() ? area->widget()->size() : QSize();
    const QSize viewport = area->viewport()->size();
    if (area->horizontalScrollBar()->isVisible() && frame.width() < room.width() - Slack)
        faults << QStringLiteral("%1 shows a horizontal scroll bar, for %2 px of content in a %3 "
                                 "px viewport, yet is %4 px wide with %5 px of room")
                      .arg(name)
                      .arg(content.width())
                      .arg(viewport.width())
                      .arg(frame.width())
                      .arg(room.width());
    if (area->verticalScrollBar()->isVisible() && frame.height() < room.height() - Slack)
        faults << QStringLiteral("%1 shows a vertical scroll bar, for %2 px of content in a %3 px "
                                 "viewport, yet is %4 px high with %5 px of room")
                      .arg(name)
                      .arg(content.height())
                      .arg(viewport.height())
                      .arg(frame.height())
                      .arg(room.height());
    return faults;
}

// The objects names of the controls that Tab reaches in @p form, in their order.
QStringList tabOrder(QWidget& form)
{
    QStringList names;
    for (QWidget* next = form.nextInFocusChain(); next && next != &form;
         next = next->nextInFocusChain()) {
        // The radio group makes its selected item its one tab stop once shown.
        if (qobject_cast<QRadioButton*>(next))
            continue;
        if ((next->focusPolicy() & Qt::TabFocus) && !next->objectName().isEmpty() &&
            next->isVisibleTo(&form) && next->window() == form.window())
            names << next->objectName();
    }
    return names;
}

int probe(int argc, char** argv)
{
    QApplication app(argc, argv);
    Application::setUp("tester-paralela-sim");
    Simulator simulator(nullptr, nullptr);
    simulator.show();
    QWidget& form = simulator.form();
    QWidget& view = simulator.pinView();
    if (!QTest::qWaitForWindowExposed(&form) ||
        (view.isVisible() && !QTest::qWaitForWindowExposed(&view))) {
        std::fputs("FAIL the windows were not exposed\n", stdout);
        return 1;
    }
    const QRect available = form.screen()->availableGeometry();
    QStringList faults;
    if (!QTest::qWaitForWindowActive(&form))
        faults << QStringLiteral("the tester window is not the active one, %1 is")
                      .arg(QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                        : QStringLiteral("none"));
    faults << checkWindow(form, QStringLiteral("the tester window"), available);
    faults << checkScrollBars(form, QStringLiteral("the tester window"), available);
    const QRect tester = form.frameGeometry();
    if (form.geometry() == tester)
        faults << QStringLiteral("the tester window has no frame: the frame's share of the "
                                 "placement is not tried");
    // Where the form's position has room for the window, the window is there, unless the
    // view beside it needed the pair moved.
    const QRect atForm(QPoint(276, 140), tester.size());
    const bool pairMoved = view.isVisible() && tester.top() == atForm.top() &&
                           atForm.right() + 24 + view.frameGeometry().width() > available.right();
    if (available.contains(atForm) && form.pos() != atForm.topLeft() && !pairMoved)
        faults << QStringLiteral("the tester window fits at the form's (276, 140) but is at %1")
                      .arg(rectText(tester));
    // The view never covers the tester window; where it has no room beside it, it waits for
    // F2.
    if (view.isVisible()) {
        faults << checkWindow(view, QStringLiteral("\"Conector DB-25\""), available);
        faults << checkScrollBars(view, QStringLiteral("\"Conector DB-25\""), available);
        if (tester.intersects(view.frameGeometry()))
            faults << QStringLiteral("\"Conector DB-25\" at %1 is over the tester window at %2")
                          .arg(rectText(view.frameGeometry()), rectText(tester));
    } else {
        const int right = available.right() - tester.width();
        const int below = available.bottom() - tester.height();
        if (right >= ScreenFit::MinimumRoomWidth + 24 || below >= ScreenFit::MinimumRoomHeight + 24)
            faults << QStringLiteral("\"Conector DB-25\" is not shown, though the screen has "
                                     "%1 x %2 pixels beside the tester window and %3 below it")
                          .arg(right)
                          .arg(available.height())
                          .arg(below);
    }
    faults << cutCaptions(form);
    // A window that scrolls keeps the form's tab order: that of a window inside another,
    // which is never placed.
    QWidget holder;
    ParallelPortModel port;
    TForm1 inside(port, {}, &holder);
    if (tabOrder(form) != tabOrder(inside))
        faults << QStringLiteral("the tab order is %1, the form's %2")
                      .arg(tabOrder(form).join(QLatin1Char(' ')),
                           tabOrder(inside).join(QLatin1Char(' ')));
    faults << checkBanner(*form.findChild<TLCDScreen*>(QStringLiteral("LCDScreen1")));
    for (const QString& fault : faults)
        std::printf("FAIL %s\n", qPrintable(fault));
    std::printf("screen %s at %g: tester %s%s, view %s%s\n", qPrintable(rectText(available)),
                form.devicePixelRatioF(), qPrintable(rectText(form.frameGeometry())),
                ScreenFit::scrolls(form) ? " (scrolls)" : "",
                view.isVisible() ? qPrintable(rectText(view.frameGeometry())) : "not shown",
                ScreenFit::scrolls(view) ? " (scrolls)" : "");
    return faults.isEmpty() ? 0 : 1;
}

} // namespace

class TestScales : public QObject {
    Q_OBJECT

private slots:
    void testWindowsFitAndCaptionsAndDotsAreWhole_data();
    void testWindowsFitAndCaptionsAndDotsAreWhole();
};

void TestScales::testWindowsFitAndCaptionsAndDotsAreWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("scale");

    for (const QSize screen :
         {QSize(800, 600), QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)})
        for (const char* scale : {"1", "1.25", "1.5", "1.75", "2"})
            QTest::addRow("%dx%d at %s", screen.width(), screen.height(), scale)
                << screen << QString::fromLatin1(scale);
}

void TestScales::testWindowsFitAndCaptionsAndDotsAreWhole()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96}]})")
                     .arg(screen.width())
                     .arg(screen.height())
                     .toUtf8());
    config.close();

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + config.fileName());
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    env.remove(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {QLatin1String(ProbeArgument)});
    // Generous: a loaded machine may take long to start a Qt program.
    QVERIFY2(process.waitForFinished(120000), "the probe process did not finish in 120 s");
    const QString output = QString::fromUtf8(process.readAll());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("screen (0, 0)")), qPrintable(output));
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], ProbeArgument) == 0)
        return probe(argc, argv);
    QCoreApplication app(argc, argv);
    TestScales test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scales.moc"
