#include "FormFixture.h"
#include "widgets/LCDAnimator.h"
#include "widgets/LCDScreen.h"
#include "widgets/LedIndicator.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using namespace ParallelPort;

class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void testWindowNameTitleAndSize();
    void testLayout_data();
    void testLayout();
    void testCaptionsFitTheirControls();
    void testTabOrder();
    void testTipoKeyboard_data();
    void testTipoKeyboard();
    void testRegisterCaptionsShowTheirLeadingBlank_data();
    void testRegisterCaptionsShowTheirLeadingBlank();
    void testIndicatorColours();
    void testStartUpIdlesThePortAndStartsTheBanner();
    void testRefusedStartUpReportsAndLeavesTheBannerStill();
    void testEscapeAndEnterElsewhereLeaveTheWindowOpen();
    void testCloseButtonClosesWithoutWriting_data();
    void testCloseButtonClosesWithoutWriting();
};

void TestWindow::testWindowNameTitleAndSize()
{
    FormFixture f;
    QCOMPARE(f.form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(f.form.windowTitle(), QStringLiteral("Tester porta paralela e programador ATMEL"));
    QCOMPARE(f.form.size(), QSize(442, 493));
    QCOMPARE(f.form.pos(), QPoint(276, 140));
}

void TestWindow::testLayout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry"); // labels: position only, they take their text's size
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("takesFocus");
    QTest::addColumn<bool>("visible");

    const auto row = [](const char* name, const char* kind, QRect geometry, const QString& caption,
                        bool takesFocus = true, bool visible = true) {
        QTest::newRow(name) << QString::fromLatin1(kind) << geometry << caption << takesFocus
                            << visible;
    };
    const auto label = [&](const char* name, int x, int y, const QString& caption,
                           bool visible = true) {
        row(name, "QLabel", QRect(x, y, 0, 0), caption, false, visible);
    };

    label("Label1", 16, 16, QString::fromUtf8("Endereço porta paralela:"));
    row("edBase", "QLineEdit", {16, 32, 81, 21}, "$378");
    row("LCDScreen1", "TLCDScreen", {168, 8, 257, 41}, {}, false);
    row("Shape1", "QFrame", {16, 64, 201, 417}, {}, false);
    row("Edit1", "QLineEdit", {144, 56, 33, 24}, " $378");
    label("Label2", 24, 104, "Byte a enviar");
    row("edCont", "QLineEdit", {96, 96, 33, 21}, "$0");
    row("spBtnEscrever", "QPushButton", {136, 96, 65, 22}, "Envia", false);
    row("spBtnLEDs", "QPushButton", {24, 128, 177, 33}, "Ativa / Desativa efeito LEDs", false);
    row("RGmodo", "RadioGroupBox", {24, 168, 105, 33}, "Tipo", false);
    for (int k = 1; k <= 8; ++k) {
        const int y = 216 + 32 * (k - 1);
        const QByteArray n = QByteArray::number(k);
        row("BtnLED" + n, "QPushButton", {24, y, k == 1 ? 73 : 75, 25}, "LED" + n);
        row("LED" + n, "ThhALed", {112, y, 22, 22}, {}, false);
        label("Label" + QByteArray::number(k + 3), 152, 224 + 32 * (k - 1),
              QStringLiteral("PINO %1").arg(k + 1));
    }
    row("Shape2", "QFrame", {232, 64, 193, 257}, {}, false);
    row("Edit2", "QLineEdit", {344, 56, 41, 21}, " $37A ");
    label("Label12", 248, 96, "Sinais de Controle:");
    const char* controlPins[] = {"PINO 1", "PINO 14", "PINO 16", "PINO 17"};
    for (int bit = 0; bit < 4; ++bit) {
        const int y = 120 + 32 * bit;
        const auto& names = ControlLineNames[bit];
        row(names.button, "QPushButton", {248, y, 75, 25}, names.caption);
        row(names.indicator, "ThhALed", {336, y, 22, 22}, {}, false);
        label("Label" + QByteArray::number(13 + bit), 368, y + 8, controlPins[bit]);
    }
    row("BtnAllON", "QPushButton", {248, 248, 161, 25}, "Liga todos");
    row("BtnAllOFF", "QPushButton", {248, 280, 161, 25}, "Desliga todos");
    row("BtnReset", "QPushButton", {232, 336, 193, 41}, "Reseta todos os LEDs");
    row("BtnATMEL", "QPushButton", {232, 392, 193, 41}, "Programar ATMEL");
    row("bitBtnFechar", "QPushButton", {336, 448, 89, 33}, "&Sair");
    row("RGreg", "RadioGroupBox", {232, 312, 121, 65}, "Registro de", false, false);
    label("Label3", 232, 384, QString::fromUtf8("Conteúdo Mascarado"), false);
    row("edContMask", "QLineEdit", {232, 400, 57, 21}, {}, true, false);
}

void TestWindow::testLayout()
{
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(bool, takesFocus);
    QFETCH(bool, visible);

    FormFixture f;
    auto* w = f.child(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), kind);
    QCOMPARE(w->parentWidget(), &f.form);
    if (kind == QLatin1String("QLabel")) {
        QCOMPARE(w->pos(), geometry.topLeft());
    } else if (w->objectName().startsWith(QLatin1String("Edit"))) {
        // The register captions grow where their text needs more than the form's width.
        QCOMPARE(w->pos(), geometry.topLeft());
        QCOMPARE(w->height(), geometry.height());
        QVERIFY(w->width() >= geometry.width());
    } else {
        QCOMPARE(w->geometry(), geometry);
    }
    QCOMPARE(w->isVisible(), visible);
    QCOMPARE(w->focusPolicy() != Qt::NoFocus, takesFocus);

    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(w))
        text = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        text = edit->text();
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        text = group->title();
    QCOMPARE(text, caption);
}

void TestWindow::testCaptionsFitTheirControls()
{
    FormFixture f;
    for (auto* label : f.form.findChildren<QLabel*>()) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(label->width() >= needed, qPrintable(label->objectName()));
    }
    for (auto* button : f.form.findChildren<QPushButton*>()) {
        QVERIFY2(button->width() >= button->sizeHint().width() - 2 * 8 &&
                     button->height() >= button->fontMetrics().height(),
                 qPrintable(button->objectName()));
        const int text = button->fontMetrics().horizontalAdvance(button->text().remove('&'));
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        QVERIFY2(text + icon + 4 <= button->width(), qPrintable(button->objectName()));
    }
    // The radio items sit inside their group, below its title.
    auto* group = f.child<QGroupBox>("RGmodo");
    for (auto* item : group->findChildren<QRadioButton*>()) {
        QVERIFY(group->rect().contains(item->geometry()));
        QVERIFY(item->geometry().top() >= group->fontMetrics().height() / 2);
        QVERIFY(item->width() >= item->sizeHint().width());
    }
    QCOMPARE(f.child<QRadioButton>("RGmodo_0")->text(), QStringLiteral("1"));
    QCOMPARE(f.child<QRadioButton>("RGmodo_1")->text(), QStringLiteral("2"));
    QVERIFY(f.child<QRadioButton>("RGmodo_0")->isChecked());
    QCOMPARE(f.child<QRadioButton>("RGreg_0")->text(), QStringLiteral("Dados"));
    QCOMPARE(f.child<QRadioButton>("RGreg_1")->text(), QStringLiteral("Estados"));
}

void TestWindow::testTabOrder()
{
    FormFixture f;
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.child("edBase")->setFocus();

    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 25; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString name = QApplication::focusWidget()->objectName();
        if (name == order.front())
            break;
        order << name;
    }
    QStringList expected{"edBase", "edCont", "bitBtnFechar", "RGmodo_0"};
    for (int k = 1; k <= 8; ++k)
        expected << QStringLiteral("BtnLED%1").arg(k);
    for (const auto& names : ControlLineNames)
        expected << QLatin1String(names.button);
    expected << "BtnAllON"
             << "BtnAllOFF"
             << "BtnReset"
             << "BtnATMEL"
             << "Edit1"
             << "Edit2";
    QCOMPARE(order, expected);
}

void TestWindow::testTipoKeyboard_data()
{
    QTest::addColumn<QString>("selected"); // the item selected (with the mouse) beforehand
    QTest::addColumn<QString>("focus");    // the control that has the focus before the keys
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expectedSelected");
    QTest::addColumn<QString>("expectedFocus");
    QTest::addColumn<int>("changes"); // how often RGmodoClick is raised

    const auto row = [](const char* name, const char* selected, const char* focus, const char* keys,
                        const char* expectedSelected, const char* expectedFocus, int changes) {
        QTest::newRow(name) << selected << focus << keys << expectedSelected << expectedFocus
                            << changes;
    };
    row("Right", "", "RGmodo_0", "Right", "RGmodo_1", "RGmodo_1", 1);
    row("Down", "", "RGmodo_0", "Down", "RGmodo_1", "RGmodo_1", 1);
    row("Left wraps to the last", "", "RGmodo_0", "Left", "RGmodo_1", "RGmodo_1", 1);
    row("Up wraps to the last", "", "RGmodo_0", "Up", "RGmodo_1", "RGmodo_1", 1);
    row("Right wraps to the first", "RGmodo_1", "RGmodo_1", "Right", "RGmodo_0", "RGmodo_0", 1);
    row("Down wraps to the first", "RGmodo_1", "RGmodo_1", "Down", "RGmodo_0", "RGmodo_0", 1);
    row("Left", "RGmodo_1", "RGmodo_1", "Left", "RGmodo_0", "RGmodo_0", 1);
    row("Up", "RGmodo_1", "RGmodo_1", "Up", "RGmodo_0", "RGmodo_0", 1);
    row("each arrow raises the click", "", "RGmodo_0", "Right Down Left Up Down", "RGmodo_1",
        "RGmodo_1", 5);
    row("Space on the selected item", "", "RGmodo_0", "Space", "RGmodo_0", "RGmodo_0", 0);
    row("Tab enters at the selected item", "", "bitBtnFechar", "Tab", "RGmodo_0", "RGmodo_0", 0);
    row("Shift+Tab enters at the selected item", "", "BtnLED1", "Backtab", "RGmodo_0", "RGmodo_0",
        0);
    row("Tab enters at the second when selected", "RGmodo_1", "bitBtnFechar", "Tab", "RGmodo_1",
        "RGmodo_1", 0);
    row("Shift+Tab enters at the second when selected", "RGmodo_1", "BtnLED1", "Backtab",
        "RGmodo_1", "RGmodo_1", 0);
    row("one tab stop: Tab leaves", "", "RGmodo_0", "Tab", "RGmodo_0", "BtnLED1", 0);
    row("one tab stop: Shift+Tab leaves", "", "RGmodo_0", "Backtab", "RGmodo_0", "bitBtnFechar", 0);
    row("after an arrow, Tab leaves", "", "RGmodo_0", "Right Tab", "RGmodo_1", "BtnLED1", 1);
    row("after an arrow, Shift+Tab comes back to it", "", "RGmodo_0", "Right Tab Backtab",
        "RGmodo_1", "RGmodo_1", 1);
}

void TestWindow::testTipoKeyboard()
{
    QFETCH(QString, selected);
    QFETCH(QString, focus);
    QFETCH(QString, keys);
    QFETCH(QString, expectedSelected);
    QFETCH(QString, expectedFocus);
    QFETCH(int, changes);

    FormFixture f;
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    if (!selected.isEmpty())
        f.click(selected);
    f.click("spBtnLEDs"); // started and stopped again: PatternIndex 0, the effect off
    f.click("spBtnLEDs");
    QCOMPARE(f.form.PatternIndex(), 0);
    f.takeOperations();

    QList<QAbstractButton*> items{f.child<QAbstractButton>("RGmodo_0"),
                                  f.child<QAbstractButton>("RGmodo_1")};
    int raised = 0;
    for (QAbstractButton* item : items)
        connect(item, &QAbstractButton::toggled, this, [&raised](bool on) { raised += on; });

    f.child(focus)->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    const QMap<QString, Qt::Key> names{{"Right", Qt::Key_Right}, {"Left", Qt::Key_Left},
                                       {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},
                                       {"Tab", Qt::Key_Tab},     {"Backtab", Qt::Key_Backtab},
                                       {"Space", Qt::Key_Space}};
    for (const QString& key : keys.split(QLatin1Char(' ')))
        QTest::keyClick(QApplication::focusWidget(), names.value(key));

    QCOMPARE(f.child<QAbstractButton>(expectedSelected)->isChecked(), true);
    QCOMPARE(QApplication::focusWidget()->objectName(), expectedFocus);
    QCOMPARE(raised, changes);
    QCOMPARE(f.form.PatternIndex(), changes > 0 ? -1 : 0);
    QCOMPARE(f.takeOperations(), QStringList{});
}

void TestWindow::testRegisterCaptionsShowTheirLeadingBlank_data()
{
    QTest::addColumn<bool>("tabbedThrough");
    QTest::newRow("at start-up") << false;
    QTest::newRow("after Tab through both") << true;
}

void TestWindow::testRegisterCaptionsShowTheirLeadingBlank()
{
    QFETCH(bool, tabbedThrough);
    FormFixture f;
    if (tabbedThrough) {
        f.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.form));
        f.child("BtnATMEL")->setFocus();
        for (const char* next : {"Edit1", "Edit2", "edBase"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(next));
        }
    }
    for (const char* name : {"Edit1", "Edit2"}) {
        auto* caption = f.child<QLineEdit>(name);
        const QImage image = caption->grab().toImage();
        int firstInk = image.width();
        for (int x = image.width() - 1; x >= 0; --x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y).lightness() < 150)
                    firstInk = x;
        // A caption scrolled to its end would put the "$" where the blank belongs.
        const int blank = caption->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        QVERIFY2(firstInk >= blank,
                 qPrintable(QStringLiteral("%1: ink from column %2").arg(name).arg(firstInk)));
    }
}

void TestWindow::testIndicatorColours()
{
    FormFixture f;
    struct Expected {
        const char* name;
        QColor on, off;
    };
    const Expected leds[] = {
        {"LED1", Qt::red, QColor(128, 0, 0)},
        {"LED8", Qt::red, QColor(128, 0, 0)},
        {"Strobe", QColor(0, 255, 0), QColor(0, 128, 0)},
        {"AFeed", Qt::yellow, QColor(128, 128, 0)},
        {"Init", QColor(255, 200, 100), QColor(210, 135, 0)},
        {"SLCT", Qt::red, QColor(128, 0, 0)},
    };
    for (const auto& e : leds) {
        auto* led = f.child<ThhALed>(e.name);
        QCOMPARE(led->TrueColor(), e.on);
        QCOMPARE(led->FalseColor(), e.off);
        QVERIFY(!led->Blink());
        QVERIFY(!led->Bordered());
        QCOMPARE(led->LEDStyle(), ThhALed::LEDLarge);
    }
    QCOMPARE(f.child<ThhALed>("SLCT")->BorderColor(), QColor(192, 192, 192));
}

void TestWindow::testStartUpIdlesThePortAndStartsTheBanner()
{
    ParallelPortModel port;
    QStringList reports;
    TForm1 form(port, [&](const HandlerError& e) { reports << e.message; });

    QCOMPARE(traceOf(port), (QStringList{"out 0x037a 0x0b0b", "out 0x0378 0x0000"}));
    QVERIFY(reports.isEmpty());
    QCOMPARE(form.IOport()->PortAddress(), DataPort);

    for (auto* led : form.findChildren<ThhALed*>())
        QVERIFY2(!led->Value(), qPrintable(led->objectName()));
    QCOMPARE(form.findChildren<ThhALed*>().size(), 12);
    QCOMPARE(form.findChild<QLineEdit*>("edBase")->text(), QStringLiteral("$378"));
    QCOMPARE(form.findChild<QLineEdit*>("edCont")->text(), QStringLiteral("$0"));
    QVERIFY(!form.Timer1()->isActive());
    QCOMPARE(form.Timer1()->interval(), 100);
    QCOMPARE(form.DataValue(), 0);

    QVERIFY(form.LCDAnimator1()->AnimationEnabled());
    QCOMPARE(form.LCDAnimator1()->Code(),
             QStringList{QStringLiteral("[VertScroll(0); HorzScroll(-2); ]")});
    QCOMPARE(form.LCDAnimator1()->AnimationDelay(), 50);
    auto* banner = form.findChild<TLCDScreen*>("LCDScreen1");
    QVERIFY(banner->Lines().value(0).startsWith(QStringLiteral("         Tester para porta")));
    QVERIFY(banner->Lines().value(0).endsWith(QString::fromUtf8("<inv> Cópia proibida! </inv>")));
    const int start = banner->horizontalOffset();
    QTRY_VERIFY(banner->horizontalOffset() != start);
}

void TestWindow::testRefusedStartUpReportsAndLeavesTheBannerStill()
{
    ParallelPortModel port;
    port.setRefused(true);
    QStringList reports;
    bool shownBeforeReport = true;
    std::unique_ptr<TForm1> form;
    form = std::make_unique<TForm1>(port, [&](const HandlerError& e) {
        reports << e.message;
        shownBeforeReport = form && form->isVisible();
    });
    QCOMPARE(reports, QStringList{"Privileged instruction"});
    QVERIFY(!shownBeforeReport);
    QVERIFY(port.operations().empty());
    QCOMPARE(form->IOport()->PortAddress(), ControlPort);
    QCOMPARE(form->IOport()->PortData(), ControlAllOff);
    auto* init = form->findChild<ThhALed*>("Init");
    QCOMPARE(init->FalseColor(), QColor(210, 135, 0));
    QCOMPARE(init->TrueColor(), QColor(255, 200, 100));

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(!form->LCDAnimator1()->AnimationEnabled());
    // Three of the banner's beats pass, counted by a timer like its own.
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QSignalSpy beats(&beat, &QTimer::timeout);
    beat.start(50);
    QVERIFY2(QTest::qWaitFor([&] { return beats.count() >= 3; }, 10000), "three beats");
    QCOMPARE(form->findChild<TLCDScreen*>("LCDScreen1")->horizontalOffset(), 0);
}

void TestWindow::testEscapeAndEnterElsewhereLeaveTheWindowOpen()
{
    FormFixture f;
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.child("bitBtnFechar")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(f.form.isVisible());
    // Nor is "&Sair" the default button: Enter in an edit box does not close.
    f.child("edCont")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(f.form.isVisible());
}

void TestWindow::testCloseButtonClosesWithoutWriting_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("Alt+S") << "alt+s";
    QTest::newRow("Space") << "space";
    QTest::newRow("Enter") << "enter";
}

void TestWindow::testCloseButtonClosesWithoutWriting()
{
    QFETCH(QString, how);
    FormFixture f;
    f.click("BtnLED3"); // lines stay as the last action left them
    f.takeOperations();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));

    auto* close = f.child<QPushButton>("bitBtnFechar");
    if (how == "mouse") {
        QTest::mouseClick(close, Qt::LeftButton);
    } else if (how == "alt+s") {
        f.child("edCont")->setFocus();
        QTest::keyClick(&f.form, Qt::Key_S, Qt::AltModifier);
    } else {
        close->setFocus();
        QTest::keyClick(close, how == "space" ? Qt::Key_Space : Qt::Key_Return);
    }
    QTRY_VERIFY(!f.form.isVisible());
    QVERIFY(f.takeOperations().isEmpty());
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
