// Every text of the tester window stays readable, and whole, whatever the desktop's style and
// palette: under each style Debian ships that is installed (Fusion and Windows are Qt's own,
// Adwaita and Adwaita-Dark come with adwaita-qt6), with a light and a dark palette. Contrast is
// measured on the grabbed window, as a user sees it, against what is behind the text.

#include "CaptionRoom.h"
#include "FormFixture.h"
#include "widgets/RadioGroupBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

#include <cmath>
#include <map>

namespace {

// A desktop's dark palette, as Breeze Dark has it.
QPalette darkPalette()
{
    // Window text on the window colour has a contrast of about 10.7:1 here, well above the 4.5 the
    // test asks for. The Disabled group is not set and keeps what a default-constructed palette
    // holds.
    QPalette palette;
    const QColor window(49, 54, 59);
    const QColor text(239, 240, 241);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Base, QColor(35, 38, 41));
        palette.setColor(group, QPalette::AlternateBase, QColor(42, 46, 50));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Light, QColor(64, 70, 76));
        palette.setColor(group, QPalette::Midlight, QColor(54, 59, 64));
        palette.setColor(group, QPalette::Mid, QColor(39, 43, 47));
        palette.setColor(group, QPalette::Dark, QColor(25, 27, 30));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
        palette.setColor(group, QPalette::Highlight, QColor(61, 174, 233));
        palette.setColor(group, QPalette::HighlightedText, text);
    }
    return palette;
}

// The desktop's light palette: the style's own.
QPalette lightPalette()
{
    // Taken from the style and not from QApplication::palette(), which an earlier row may have
    // replaced.
    return QApplication::style()->standardPalette();
}

// Relative luminance, from 0 for black to 1 for white. The sRGB channels are made linear before
// they are weighted, because the stored values are not proportional to light; alpha is ignored.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The contrast ratio of two colours, 1 to 21.
double contrast(QRgb a, QRgb b)
{
    // The order of the arguments doesn't matter. White and black give (1 + 0.05) / (0 + 0.05) =
    // 21, and two equal colours give 1.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where a control draws its text, in its own coordinates.
QRect textArea(QWidget& widget)
{
    if (auto* label = qobject_cast<QLabel*>(&widget))
        return label->contentsRect();
    // The contents rectangle is trimmed by 2 pixels at each side and 1 at top and bottom, so 100 x
    // 20 becomes 96 x 18, to keep the border's colours out of the measurement.
    if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        return edit->style()
            ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
            .adjusted(2, 1, -2, -1);
    }
    // initFrom() copies only what every widget has, such as rectangle, state and palette, so the
    // text must be set by hand for the style to see it.
    if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    }
    if (auto* push = qobject_cast<QPushButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        return push->style()
            ->subElementRect(QStyle::SE_PushButtonContents, &option, push)
            .adjusted(2, 2, -2, -2);
    }
    if (auto* group = qobject_cast<RadioGroupBox*>(&widget))
        return group->captionRect();
    // A control of another type gets an empty rectangle, which the test reports as a failure; a
    // new type in the control list needs its own branch here.
    return {};
}

// The styles a desktop may set that are installed here.
QStringList desktopStyles()
{
    QStringList styles;
    const QStringList installed = QStyleFactory::keys();
    for (const char* name : {"Fusion", "Windows", "Adwaita", "Adwaita-Dark"}) {
        if (installed.contains(QLatin1String(name), Qt::CaseInsensitive))
            styles << QLatin1String(name);
    }
    return styles;
}

// The desktop's style and palette, as the application starts with them.
void setDesktop(const QString& style, const QString& palette)
{
    QApplication::setStyle(style);
    QApplication::setPalette(palette == QLatin1String("dark") ? darkPalette() : lightPalette());
}

// The colour most pixels of @p image have: what lies behind a text, or a panel's fill.
QRgb commonestColour(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// What the form shows of @p area of @p widget, as the user sees it.
QImage shown(QWidget& form, QWidget& widget, const QRect& area)
{
    return form.grab(QRect(widget.mapTo(&form, area.topLeft()), area.size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QString describe(QRgb rgb)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

} // namespace

class TestColours : public QObject {
    Q_OBJECT

private slots:
    void testTextsStayReadable_data();
    void testTextsStayReadable();
    void testColoursStayWhenTheDesktopPaletteChanges_data();
    void testColoursStayWhenTheDesktopPaletteChanges();
    void testCaptionsAreWholeUnderEveryStyle_data();
    void testCaptionsAreWholeUnderEveryStyle();
    void testFormKeepsItsLook_data();
    void testFormKeepsItsLook();
};

void TestColours::testTextsStayReadable_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("control");

    QStringList controls{"Label1",        "edBase",    "Edit1",  "Label2",   "edCont",
                         "spBtnEscrever", "spBtnLEDs", "RGmodo", "RGmodo_0", "RGmodo_1"};
    for (int k = 1; k <= 8; ++k)
        controls << QStringLiteral("BtnLED%1").arg(k);
    for (int k = 4; k <= 16; ++k)
        controls << QStringLiteral("Label%1").arg(k); // "PINO n", "Sinais de Controle:"
    controls << "Edit2"
             << "BtnStrobe"
             << "BtnAutoF"
             << "BtnInit"
             << "BtnSLCT"
             << "BtnAllON"
             << "BtnAllOFF"
             << "BtnReset"
             << "BtnATMEL"
             << "bitBtnFechar";
    for (const QString& style : desktopStyles())
        for (const char* palette : {"light", "dark"})
            for (const QString& control : controls)
                QTest::addRow("%s, %s, %s", qPrintable(style), palette, qPrintable(control))
                    << style << QString::fromLatin1(palette) << control;
}

void TestColours::testTextsStayReadable()
{
    QFETCH(QString, style);
    QFETCH(QString, palette);
    QFETCH(QString, control);

    setDesktop(style, palette);
    FormFixture f;
    QWidget* widget = f.child(control);
    const QRect area = textArea(*widget);
    QVERIFY2(!area.isEmpty(), "no text area");
    // From the whole window: a control without a background of its own shows what lies
    // beneath it, such as a panel.
    const QImage image = shown(f.form, *widget, area);

    // What is behind the text is the area's commonest colour; the text's colour, the one
    // that stands out most from it.
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb background = commonestColour(image);
    QRgb text = background;
    for (const auto& [colour, count] : counts) {
        if (contrast(colour, background) > contrast(text, background))
            text = colour;
    }
    const double ratio = contrast(text, background);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                          .arg(describe(text), describe(background))
                                          .arg(ratio, 0, 'f', 2)));
}

void TestColours::testColoursStayWhenTheDesktopPaletteChanges_data()
{
    QTest::addColumn<QString>("palette");
    QTest::newRow("to dark") << QStringLiteral("dark");
    QTest::newRow("to light") << QStringLiteral("light");
}

// A desktop that switches its palette while the window is open (a dark theme chosen, the
// theme's own palette set again) leaves every pixel of the window as it was.
void TestColours::testColoursStayWhenTheDesktopPaletteChanges()
{
    QFETCH(QString, palette);

    QApplication::setPalette(palette == QLatin1String("dark") ? lightPalette() : darkPalette());
    FormFixture f;
    const QImage before = f.form.grab().toImage();
    QApplication::setPalette(palette == QLatin1String("dark") ? darkPalette() : lightPalette());
    // Qt tells the widgets of it through posted events.
    QCoreApplication::sendPostedEvents();
    const QImage after = f.form.grab().toImage();
    QCOMPARE(after.size(), before.size());
    int differing = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            differing += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels changed").arg(differing)));
}

void TestColours::testCaptionsAreWholeUnderEveryStyle_data()
{
    QTest::addColumn<QString>("style");
    for (const QString& style : desktopStyles())
        QTest::newRow(qPrintable(style)) << style;
    // Adwaita and Adwaita-Dark are what GNOME users set; without them the test says so.
    if (!QStyleFactory::keys().contains(QLatin1String("Adwaita-Dark"), Qt::CaseInsensitive))
        qWarning("Adwaita-Dark is not installed (apt install adwaita-qt6): not tried");
}

void TestColours::testCaptionsAreWholeUnderEveryStyle()
{
    QFETCH(QString, style);

    setDesktop(style, QStringLiteral("light"));
    FormFixture f;
    const QStringList cut = cutCaptions(f.form);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TestColours::testFormKeepsItsLook_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("panel"); // a panel, filled silver; else a caption, on the form

    for (const char* palette : {"light", "dark"}) {
        for (const char* panel : {"Shape1", "Shape2"})
            QTest::addRow("%s, %s", palette, panel)
                << QString::fromLatin1(palette) << panel << true;
        // The register captions: no box of their own, the form's face behind the text.
        for (const char* caption : {"Edit1", "Edit2"})
            QTest::addRow("%s, %s", palette, caption)
                << QString::fromLatin1(palette) << caption << false;
    }
}

// The form's colours as the user sees them, whatever the desktop's palette: the data and
// control panels filled silver, the register captions on the form's own face.
void TestColours::testFormKeepsItsLook()
{
    QFETCH(QString, palette);
    QFETCH(QString, control);
    QFETCH(bool, panel);

    QApplication::setPalette(palette == QLatin1String("dark") ? darkPalette() : lightPalette());
    FormFixture f;
    QWidget* widget = f.child(control);
    // A panel inside its border; a caption where its text is drawn.
    const QRect area = panel ? widget->contentsRect() : textArea(*widget);
    QVERIFY2(!area.isEmpty(), "nothing to look at");
    const QRgb seen = commonestColour(shown(f.form, *widget, area));
    // The form's face: a blank corner of the form, clear of every control.
    const QRgb face = shown(f.form, f.form, QRect(0, 0, 8, 8)).pixel(4, 4);
    const QRgb expected = panel ? qRgb(192, 192, 192) : face;
    QVERIFY2(seen == expected,
             qPrintable(QStringLiteral("%1 shows %2, not %3 (the form's face: %4)")
                            .arg(control, describe(seen), describe(expected), describe(face))));
    QVERIFY2(panel || face != qRgb(255, 255, 255), "the form's face is white");
}

QTEST_MAIN(TestColours)
#include "tst_colours.moc"
