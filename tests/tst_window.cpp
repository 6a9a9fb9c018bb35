/*
 * Drives the tester's main window over a simulated port and checks what a user sees and what
 * reaches the port. Most tests build a fresh FormFixture, act on its form with mouse and key
 * events, then compare geometry, focus, selection, drawn pixels or the list of port operations.
 * The two start-up tests construct TForm1 directly, because the writes and error reports they
 * check come from its construction. Keyboard tests first wait for the window to become active,
 * since focus follows activation. No form or port is shared between tests.
 */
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
    void testControlsSitInsideAndApart();
    void testPinCaptionsNameThePinEachButtonDrives_data();
    void testPinCaptionsNameThePinEachButtonDrives();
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

void TestWindow::testControlsSitInsideAndApart()
{
    // The form's cells are the .ui's to hold; what a user needs of them is that every control
    // is inside the window and none covers another (the frames hold controls on purpose, and
    // the register captions sit on their frame's edge).
    FormFixture f;
    QList<QWidget*> shown;
    // Only direct children are taken, because their geometry is in the form's own coordinates. The
    // radio items inside a group box are measured from the box and would seem to overlap other
    // controls.
    for (auto* w : f.form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            shown << w;
    }
    // Guards the loops below: with few or no visible controls they would pass without having
    // compared anything.
    QVERIFY(shown.size() > 40);
    const auto isFrame = [](const QWidget* w) {
        return w->objectName().startsWith(QLatin1String("Shape"));
    };
    for (const QWidget* w : shown) {
        QVERIFY2(f.form.rect().contains(w->geometry()), qPrintable(w->objectName()));
        for (const QWidget* other : shown) {
            if (w == other || isFrame(w) || isFrame(other))
                continue;
            // Rectangles that merely touch share no pixel and do not intersect, so controls may
            // stand edge to edge.
            QVERIFY2(!w->geometry().intersects(other->geometry()),
                     qPrintable(w->objectName() + " covers " + other->objectName()));
        }
    }
    // What the form keeps for its handlers but never shows.
    for (const char* hidden : {"RGreg", "Label3", "edContMask"})
        QVERIFY2(!f.child(QLatin1String(hidden))->isVisible(), hidden);
}

void TestWindow::testPinCaptionsNameThePinEachButtonDrives_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("indicator");
    // The first eight rows pair BtnLED1 to BtnLED8 with LED1 to LED8. The control lines follow
    // from ControlLineNames, because their button and indicator names are not built from a number.
    for (int k = 1; k <= 8; ++k)
        QTest::addRow("LED%d", k) << QStringLiteral("BtnLED%1").arg(k)
                                  << QStringLiteral("LED%1").arg(k);
    for (const auto& names : ControlLineNames)
        QTest::newRow(names.button)
            << QString::fromLatin1(names.button) << QString::fromLatin1(names.indicator);
}

// The caption "PINO n" on the row of a button's LED names the connector pin that the button
// really changes, as the register map has it.
void TestWindow::testPinCaptionsNameThePinEachButtonDrives()
{
    QFETCH(QString, button);
    QFETCH(QString, indicator);

    FormFixture f;
    const QRect led = f.child(indicator)->geometry();
    // The nearest caption to the right of the LED, on its row.
    QString caption;
    // Starts at the form's full width, so the first label found on the row is nearer. Each closer
    // label then replaces it: with left edges at 200 and 80, the one at 80 is kept whatever order
    // they come in.
    int nearest = f.form.width();
    for (auto* label : f.form.findChildren<QLabel*>()) {
        const QRect at = label->geometry();
        // The label must start beyond the LED's right edge and overlap it vertically. Overlap is
        // enough, because a label and an LED of different heights need not have equal tops.
        if (label->isVisible() && at.left() > led.right() && at.left() < nearest &&
            at.top() < led.bottom() && at.bottom() > led.top()) {
            caption = label->text();
            nearest = at.left();
        }
    }
    QVERIFY2(caption.startsWith(QLatin1String("PINO ")), qPrintable(indicator + ": " + caption));

    // One element more than the 25 pins, so that the index is the pin number; element 0 stays
    // unused.
    std::array<bool, 26> before{};
    for (int pin = 1; pin <= 25; ++pin)
        before[std::size_t(pin)] = f.port.pinLevel(pin);
    f.click(button);
    QStringList changed;
    for (int pin = 1; pin <= 25; ++pin) {
        if (f.port.pinLevel(pin) != before[std::size_t(pin)])
            changed << QStringLiteral("PINO %1").arg(pin);
    }
    // The list must hold exactly the captioned pin. A button that moves no pin, a second pin or a
    // different pin fails here.
    QCOMPARE(changed, QStringList{caption});
}

void TestWindow::testCaptionsFitTheirControls()
{
    FormFixture f;
    for (auto* label : f.form.findChildren<QLabel*>()) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(label->width() >= needed, qPrintable(label->objectName()));
    }
    for (auto* button : f.form.findChildren<QPushButton*>()) {
        // A button may be up to 16 pixels narrower than the style's preferred width, 8 for each
        // side's padding. The checks below then make sure that the text itself still fits.
        QVERIFY2(button->width() >= button->sizeHint().width() - 2 * 8 &&
                     button->height() >= button->fontMetrics().height(),
                 qPrintable(button->objectName()));
        // The ampersand only marks the shortcut letter and is not drawn, so "&Sair" is measured as
        // "Sair". text() returns a copy, so the button keeps its caption.
        const int text = button->fontMetrics().horizontalAdvance(button->text().remove('&'));
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        // Text, icon with its 4 pixel gap, and 4 spare pixels must fit. A 30 pixel text beside a
        // 16 pixel icon needs 30 + 20 + 4 = 54.
        QVERIFY2(text + icon + 4 <= button->width(), qPrintable(button->objectName()));
    }
    // The radio items sit inside their group, below its title.
    auto* group = f.child<QGroupBox>("RGmodo");
    for (auto* item : group->findChildren<QRadioButton*>()) {
        QVERIFY(group->rect().contains(item->geometry()));
        // The title takes up the top of the box, so an item may start no higher than half a line
        // of text: with a font 16 pixels high, at 8 or below.
        QVERIFY(item->geometry().top() >= group->fontMetrics().height() / 2);
        QVERIFY(item->width() >= item->sizeHint().width());
    }
    QCOMPARE(f.child<QRadioButton>("RGmodo_0")->text(), QStringLiteral("1"));
    QCOMPARE(f.child<QRadioButton>("RGmodo_1")->text(), QStringLiteral("2"));
    QVERIFY(f.child<QRadioButton>("RGmodo_0")->isChecked());
    // The RGreg group is never shown, but its items must still carry their texts.
    QCOMPARE(f.child<QRadioButton>("RGreg_0")->text(), QStringLiteral("Dados"));
    QCOMPARE(f.child<QRadioButton>("RGreg_1")->text(), QStringLiteral("Estados"));
}

void TestWindow::testTabOrder()
{
    FormFixture f;
    f.form.activateWindow();
    // Activation is asynchronous, and until it is done focusWidget() may be null or belong to
    // another window.
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.child("edBase")->setFocus();

    QStringList order{QApplication::focusWidget()->objectName()};
    // Tabs until the focus is back at edBase, which ends the loop without being listed twice. The
    // limit of 25 stops a focus chain that never returns there.
    for (int i = 0; i < 25; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString name = QApplication::focusWidget()->objectName();
        if (name == order.front())
            break;
        order << name;
    }
    // Only RGmodo_0 appears for the radio group: the group is a single tab stop, entered at its
    // selected item.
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

    // Takes the values in the order of the columns above. An empty "selected" leaves the item
    // chosen at start-up, RGmodo_0.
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
    // With two items each arrow moves to the other one: Right to the second, Down wraps to the
    // first, Left wraps to the second, Up to the first, Down to the second. That is five changes,
    // ending on RGmodo_1.
    row("each arrow raises the click", "", "RGmodo_0", "Right Down Left Up Down", "RGmodo_1",
        "RGmodo_1", 5);
    // Space on an item that is already checked toggles nothing, so no click is counted.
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
    // After the arrow the group's tab stop moves with the selection: Tab leaves from the second
    // item, and Shift+Tab in the next row returns to it, not to the first.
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
    // The selection comes before the effect is started and stopped, because changing it sets
    // PatternIndex to -1 and would spoil the 0 needed as a baseline.
    if (!selected.isEmpty())
        f.click(selected);
    f.click("spBtnLEDs"); // started and stopped again: PatternIndex 0, the effect off
    f.click("spBtnLEDs");
    QCOMPARE(f.form.PatternIndex(), 0);
    // Drops the operations caused by the set-up, so that the final check sees only those caused by
    // the keys.
    f.takeOperations();

    QList<QAbstractButton*> items{f.child<QAbstractButton>("RGmodo_0"),
                                  f.child<QAbstractButton>("RGmodo_1")};
    int raised = 0;
    // A change toggles both items, one off and one on. Adding the bool counts only the one going
    // on, so each change counts once. Connecting after the set-up clicks keeps those out of the
    // count.
    for (QAbstractButton* item : items)
        connect(item, &QAbstractButton::toggled, this, [&raised](bool on) { raised += on; });

    f.child(focus)->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A key name missing from this map yields a zero key code, so a row that uses a new key needs
    // an entry here as well.
    const QMap<QString, Qt::Key> names{{"Right", Qt::Key_Right}, {"Left", Qt::Key_Left},
                                       {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},
                                       {"Tab", Qt::Key_Tab},     {"Backtab", Qt::Key_Backtab},
                                       {"Space", Qt::Key_Space}};
    // The focused widget is looked up again for every key, because an arrow or Tab may just have
    // moved the focus.
    for (const QString& key : keys.split(QLatin1Char(' ')))
        QTest::keyClick(QApplication::focusWidget(), names.value(key));

    QCOMPARE(f.child<QAbstractButton>(expectedSelected)->isChecked(), true);
    QCOMPARE(QApplication::focusWidget()->objectName(), expectedFocus);
    QCOMPARE(raised, changes);
    // The set-up left 0 here, so -1 shows that the form handled a change of selection, and 0 that
    // it was left alone.
    QCOMPARE(f.form.PatternIndex(), changes > 0 ? -1 : 0);
    // Choosing an item, by whatever key, must not touch the port.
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
        // Starting one stop before Edit1 and tabbing on to edBase lets both captions gain and lose
        // the focus, which is when an edit box may scroll its text.
        f.child("BtnATMEL")->setFocus();
        for (const char* next : {"Edit1", "Edit2", "edBase"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(next));
        }
    }
    for (const char* name : {"Edit1", "Edit2"}) {
        auto* caption = f.child<QLineEdit>(name);
        // The drawn pixels are examined because text() would still contain the blank even when it
        // is scrolled out of sight.
        const QImage image = caption->grab().toImage();
        int firstInk = image.width();
        // Columns are scanned from right to left and each dark one overwrites the last, so the
        // leftmost remains: ink in columns 9 and 5 gives 5. A lightness below 150, on a scale to
        // 255, counts as ink.
        for (int x = image.width() - 1; x >= 0; --x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y).lightness() < 150)
                    firstInk = x;
        // A caption scrolled to its end would put the "$" where the blank belongs.
        const int blank = caption->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        // If a blank is 4 pixels wide, ink starting at column 5 passes, while ink at column 2
        // means that the blank is not in view.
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
    // Colours are listed as lit, then unlit. LED1 and LED8 stand for the row of data LEDs; each
    // control line has its own entry.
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

    // The order is part of the check: the control register is idled first, then the data lines are
    // cleared. Nothing else may be read or written.
    QCOMPARE(traceOf(port), (QStringList{"out 0x037a 0x0b0b", "out 0x0378 0x0000"}));
    QVERIFY(reports.isEmpty());
    // The port object keeps the last address it used, which is the data port because that write
    // comes second.
    QCOMPARE(form.IOport()->PortAddress(), DataPort);

    for (auto* led : form.findChildren<ThhALed*>())
        QVERIFY2(!led->Value(), qPrintable(led->objectName()));
    // Eight data and four control indicators. The count also shows that the loop above had LEDs to
    // look at.
    QCOMPARE(form.findChildren<ThhALed*>().size(), 12);
    QCOMPARE(form.findChild<QLineEdit*>("edBase")->text(), QStringLiteral("$378"));
    QCOMPARE(form.findChild<QLineEdit*>("edCont")->text(), QStringLiteral("$0"));
    // The timer of the running light has its interval set but must not run until the effect is
    // started.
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
    // The offset changes only when the event loop delivers the animation's ticks, so this polls
    // instead of comparing once.
    QTRY_VERIFY(banner->horizontalOffset() != start);
}

void TestWindow::testRefusedStartUpReportsAndLeavesTheBannerStill()
{
    ParallelPortModel port;
    // Set before the form exists, so that the first write of its start-up is refused.
    port.setRefused(true);
    QStringList reports;
    // Starts as true so that the check below also fails if the callback never runs.
    bool shownBeforeReport = true;
    std::unique_ptr<TForm1> form;
    form = std::make_unique<TForm1>(port, [&](const HandlerError& e) {
        reports << e.message;
        // While make_unique is still constructing the form, the pointer is null and this gives
        // false. A report made later, with the window on screen, would give true.
        shownBeforeReport = form && form->isVisible();
    });
    // Exactly one report: the start-up gives up at the first refused write and does not go on to
    // the data port.
    QCOMPARE(reports, QStringList{"Privileged instruction"});
    QVERIFY(!shownBeforeReport);
    QVERIFY(port.operations().empty());
    // Address and value were set before the write was refused, so they still show the control
    // write that was attempted, although the port recorded no operation.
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
    // Three beats take about 150 ms. The limit of 10 seconds only allows for a slow machine.
    QVERIFY2(QTest::qWaitFor([&] { return beats.count() >= 3; }, 10000), "three beats");
    QCOMPARE(form->findChild<TLCDScreen*>("LCDScreen1")->horizontalOffset(), 0);
}

void TestWindow::testEscapeAndEnterElsewhereLeaveTheWindowOpen()
{
    FormFixture f;
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.child("bitBtnFechar")->setFocus();
    // A plain QDialog closes on Escape. This window must not, even with the focus on its close
    // button.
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
    // Leaves a line raised, so that a close which put the port back to idle would show up as a
    // write.
    f.click("BtnLED3"); // lines stay as the last action left them
    f.takeOperations();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));

    auto* close = f.child<QPushButton>("bitBtnFechar");
    if (how == "mouse") {
        QTest::mouseClick(close, Qt::LeftButton);
    } else if (how == "alt+s") {
        // The focus is put in another control, so only the button's shortcut can make Alt+S close
        // the window.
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
