// The tester window for every user: each action by keyboard alone, with real key events, and
// what assistive technology reads of the window and of the connector view, through the
// interfaces Qt's accessibility hands a screen reader. That a change reaches the reader as an
// event needs a platform with accessibility on: tests/e2e/atspi.py checks it through AT-SPI.

#include "FormFixture.h"
#include "connector/ConnectorWidget.h"
#include "connector/PinView.h"
#include "pins/ModelPinSource.h"
#include "widgets/LCDScreen.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

// Qt caches the interface it hands out and owns it, so callers keep the pointer and must not
// delete it. A missing interface ends the whole test program through qFatal, which is why the
// tests dereference the result unchecked.
QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

// Tests that fetch a data column called name hide this function behind the local variable, so they
// call it as ::name.
QString name(QAccessibleInterface* iface)
{
    return iface->text(QAccessible::Name);
}

// The window with the focus, as the user would have it once it is shown.
struct ActiveForm : FormFixture {
    // The base fixture is built first, so the form already exists here. A window that stays
    // inactive gives only a warning: the test goes on, and a later focus or key failure should be
    // read together with that message.
    ActiveForm()
    {
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the tester window did not become active");
    }
};

} // namespace

// The _data slots supply the rows for the tests they are named after. Each test builds its own
// form or view, so no state carries over from one test or row to the next.
class TestAccess : public QObject {
    Q_OBJECT

private slots:
    void testReturnInTheByteBoxSendsItAsEnviaDoes();
    void testSpeedButtonsTakeNoFocusAndAnswerTheirKeys_data();
    void testSpeedButtonsTakeNoFocusAndAnswerTheirKeys();
    void testCtrlQClosesTheWindowAndEscapeDoesNot();
    void testEveryControlHasATooltipThatNamesItsKey();

    void testLedsAreNamedCheckBoxesThatFollowValue_data();
    void testLedsAreNamedCheckBoxesThatFollowValue();
    void testEditBoxesAreNamedByTheirLabels_data();
    void testEditBoxesAreNamedByTheirLabels();
    void testBannerIsNamedAndGivesItsText();
    void testConnectorHasOnePinItemEachWithItsLevel();
    void testSwitchInputPinsToggleThroughTheirAction();
};

void TestAccess::testReturnInTheByteBoxSendsItAsEnviaDoes()
{
    ActiveForm f;
    auto* box = f.child<QLineEdit>(QStringLiteral("edCont"));
    box->setFocus();
    // Focus arrives only with an active window, so this waits for it before any key is sent.
    QVERIFY(QTest::qWaitFor([&] { return box->hasFocus(); }));
    // With everything selected, the typed text replaces what the box held instead of being added
    // to it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("$5A"));
    // Drops the operations recorded so far, so that the comparison below sees only what Return
    // caused. Taking the list also empties it, which is why the Enter check further down again
    // expects a single entry.
    f.takeOperations();
    QTest::keyClick(box, Qt::Key_Return);
    // The byte goes out in both halves of the word: 0x5A * 0x0101 = 0x5A5A.
    QCOMPARE(f.takeOperations(), QStringList{QStringLiteral("out 0x0378 0x5a5a")});
    // The keypad's Enter too.
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.takeOperations(), QStringList{QStringLiteral("out 0x0378 0x5a5a")});
    QVERIFY(f.reports.isEmpty());
}

void TestAccess::testSpeedButtonsTakeNoFocusAndAnswerTheirKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("Envia, F3") << QStringLiteral("spBtnEscrever") << int(Qt::Key_F3);
    QTest::newRow("the effect, F4") << QStringLiteral("spBtnLEDs") << int(Qt::Key_F4);
}

void TestAccess::testSpeedButtonsTakeNoFocusAndAnswerTheirKeys()
{
    QFETCH(QString, button);
    QFETCH(int, key);

    ActiveForm f;
    auto* speed = f.child<QPushButton>(button);
    // Without a focus policy the button can't take the focus from the edit box the user is working
    // in.
    QCOMPARE(speed->focusPolicy(), Qt::NoFocus);
    QSignalSpy clicked(speed, &QAbstractButton::clicked);
    // From wherever the focus is: the address box, the byte box.
    for (const char* focus : {"edBase", "edCont"}) {
        f.child(QLatin1String(focus))->setFocus();
        // The key goes to the edit box that has the focus, not to the button, so only the button's
        // shortcut can make it answer.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // A button answers its shortcut with an animated click, which emits clicked a moment after
        // the key press. The test therefore waits for the signal instead of reading the spy at
        // once.
        QTRY_VERIFY2(!clicked.isEmpty(),
                     qPrintable(QStringLiteral("%1 did not answer its key with the focus in %2")
                                    .arg(button, QLatin1String(focus))));
        // Without this the click from the first box would satisfy the check for the second.
        clicked.clear();
    }
    QVERIFY(!speed->hasFocus());
    if (button == QLatin1String("spBtnLEDs")) {
        // Twice pressed: started, then stopped.
        QVERIFY(!f.form.Timer1()->isActive());
        // This third press goes to the form itself. Presses alternate between start and stop, so
        // the timer runs after one, rests after two and runs again after three.
        QTest::keyClick(&f.form, Qt::Key_F4);
        QTRY_VERIFY(!clicked.isEmpty());
        QVERIFY(f.form.Timer1()->isActive());
    }
}

void TestAccess::testCtrlQClosesTheWindowAndEscapeDoesNot()
{
    ActiveForm f;
    QTest::keyClick(f.child(QStringLiteral("edBase")), Qt::Key_Escape);
    QVERIFY2(f.form.isVisible(), "Escape closed the window");
    // Ctrl+Q has to come after Escape because it hides the window that the Escape check needs
    // open. Visibility is read straight after the key, with no waiting, so the close must finish
    // while the key is handled.
    QTest::keyClick(f.child(QStringLiteral("edCont")), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY2(!f.form.isVisible(), "Ctrl+Q left the window open");
}

// The plain fixture is enough here, since the test reads only properties and sends no keys.
void TestAccess::testEveryControlHasATooltipThatNamesItsKey()
{
    FormFixture f;
    QStringList missing;
    for (QWidget* widget : f.form.findChildren<QWidget*>()) {
        // ThhALed is listed on its own because it has to carry a tooltip although it is an
        // indicator and not a button.
        const bool control = qobject_cast<QAbstractButton*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<ThhALed*>(widget) ||
                             qobject_cast<QGroupBox*>(widget);
        // Names are collected first, so that one failure lists every control without a tooltip.
        if (control && widget->toolTip().isEmpty())
            missing << widget->objectName();
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    for (const char* button : {"spBtnEscrever", "spBtnLEDs"}) {
        auto* speed = f.child<QPushButton>(QLatin1String(button));
        // An empty shortcut must be ruled out first, because contains() is true for an empty
        // string and the next check would then pass for any tooltip.
        QVERIFY(!speed->shortcut().isEmpty());
        QVERIFY2(speed->toolTip().contains(speed->shortcut().toString()),
                 qPrintable(speed->toolTip()));
    }
    QVERIFY(f.child(QStringLiteral("bitBtnFechar"))->toolTip().contains(QStringLiteral("Ctrl+Q")));
    QVERIFY(f.child(QStringLiteral("edCont"))->toolTip().contains(QStringLiteral("Enter")));
}

void TestAccess::testLedsAreNamedCheckBoxesThatFollowValue_data()
{
    QTest::addColumn<QString>("led");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    // For k = 3 the row expects LED3 to be switched by BtnLED3 and to be read out as LED3.
    for (int k = 1; k <= 8; ++k)
        QTest::addRow("LED%d", k) << QStringLiteral("LED%1").arg(k)
                                  << QStringLiteral("BtnLED%1").arg(k)
                                  << QStringLiteral("LED%1").arg(k);
    // For the control lines the spoken name is the caption, which is a separate entry from the
    // indicator's object name.
    for (const auto& line : ControlLineNames)
        QTest::newRow(line.indicator)
            << QString::fromLatin1(line.indicator) << QString::fromLatin1(line.button)
            << QString::fromLatin1(line.caption);
}

void TestAccess::testLedsAreNamedCheckBoxesThatFollowValue()
{
    QFETCH(QString, led);
    QFETCH(QString, button);
    QFETCH(QString, name);

    FormFixture f;
    QAccessibleInterface* iface = accessible(f.child(led));
    QCOMPARE(::name(iface), name);
    QCOMPARE(iface->role(), QAccessible::CheckBox);
    QVERIFY(iface->state().checkable);
    // Checkable together with read-only tells the reader that the LED has an on/off state which
    // the user can't change on the LED itself.
    QVERIFY(iface->state().readOnly);
    QVERIFY(!iface->state().checked);
    QVERIFY(!iface->text(QAccessible::Description).isEmpty());
    f.click(button);
    // The LED's own value is checked before its accessible state, so a failure on the next line
    // points to the interface and not to the click. The same interface is used throughout, so it
    // must report the current value at each call.
    QVERIFY(f.led(led));
    QVERIFY(iface->state().checked);
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("on"));
    f.click(button);
    QVERIFY(!iface->state().checked);
}

void TestAccess::testEditBoxesAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    QTest::newRow("edBase") << QStringLiteral("edBase")
                            << QStringLiteral("Endereço porta paralela:");
    QTest::newRow("edCont") << QStringLiteral("edCont") << QStringLiteral("Byte a enviar");
}

void TestAccess::testEditBoxesAreNamedByTheirLabels()
{
    QFETCH(QString, box);
    QFETCH(QString, name);

    FormFixture f;
    QAccessibleInterface* iface = accessible(f.child(box));
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(::name(iface), name);
    // Each relation is a pair whose first member is the interface of the other object, here the
    // label, so its name must equal the one the box reports.
    const auto labelled = iface->relations(QAccessible::Label);
    QVERIFY2(!labelled.isEmpty(), "the box has no label relation");
    QCOMPARE(labelled.first().first->text(QAccessible::Name), name);
}

void TestAccess::testBannerIsNamedAndGivesItsText()
{
    FormFixture f;
    auto* banner = f.child<TLCDScreen>(QStringLiteral("LCDScreen1"));
    QAccessibleInterface* iface = accessible(banner);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(::name(iface), QStringLiteral("Letreiro"));
    // The name stays short, and the full banner text is read from the description.
    const QString text = iface->text(QAccessible::Description);
    QVERIFY2(text.startsWith(QStringLiteral("Tester para porta paralela e programador ATMEL")),
             qPrintable(text));
    QVERIFY2(!text.contains(QLatin1Char('<')), qPrintable(text)); // no markup
    QVERIFY(text.contains(QStringLiteral("Cópia proibida!")));
}

void TestAccess::testConnectorHasOnePinItemEachWithItsLevel()
{
    ParallelPortModel port;
    ModelPinSource source(port);
    // The view refers to the source and the source to the port, so they are declared in this order
    // and destroyed in reverse.
    PinView view(source);
    view.show();
    // Item rectangles and childAt() use screen coordinates, so the view must be on screen before
    // they are compared.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* connector = accessible(view.connector());
    QVERIFY(!name(connector).isEmpty());
    QCOMPARE(connector->childCount(), 25);
    for (int pin = 1; pin <= 25; ++pin) {
        // Children count from 0 and pins from 1, so pin 25 is child 24.
        QAccessibleInterface* item = connector->child(pin - 1);
        QVERIFY(item && item->isValid());
        // These comparisons are by pointer: the connector must hand out the same interface object
        // for a pin each time it is asked.
        QCOMPARE(item->parent(), connector);
        QCOMPARE(connector->indexOfChild(item), pin - 1);
        QVERIFY2(name(item).contains(QString::number(pin)), qPrintable(name(item)));
        QVERIFY(!item->rect().isEmpty());
        // Finding the item at the centre of its own rectangle ties the two directions together, as
        // a reader that explores by pointer needs.
        QCOMPARE(connector->childAt(item->rect().center().x(), item->rect().center().y()), item);
        // Pins 18 to 25 are the connector's grounds. They have no level to report, so they are
        // plain text instead of check boxes.
        if (pin >= 18)
            QCOMPARE(item->role(), QAccessible::StaticText);
        else
            QCOMPARE(item->role(), QAccessible::CheckBox);
    }
    QAccessibleInterface* d0 = connector->child(1);
    QCOMPARE(name(d0), QStringLiteral("Pin 2, D0"));
    QVERIFY(!d0->state().checked);
    QVERIFY(d0->state().readOnly);
    // Bit 0 of the data port drives D0 on pin 2, and the wait leaves the view time to follow the
    // port.
    port.outw(ParallelPort::DataPort, 0x0001);
    QTRY_VERIFY(d0->state().checked);
    QCOMPARE(d0->text(QAccessible::Value), QStringLiteral("high"));
}

void TestAccess::testSwitchInputPinsToggleThroughTheirAction()
{
    ParallelPortModel port;
    ModelPinSource source(port);
    PinView view(source);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* nAck = accessible(view.connector())->child(10 - 1);
    QCOMPARE(name(nAck), QStringLiteral("Pin 10, nAck"));
    QVERIFY(nAck->state().checked); // nothing attached: high
    // Unlike D0, this input can be switched by the user, so it must not be read-only.
    QVERIFY(!nAck->state().readOnly);
    QAccessibleActionInterface* actions = nAck->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(!nAck->state().checked);
    // Reading the model as well proves that the action reached the port and not only the view's
    // picture.
    QVERIFY(!port.pinLevel(10));
    // An output has no action.
    QVERIFY(!accessible(view.connector())->child(1)->actionInterface());
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
