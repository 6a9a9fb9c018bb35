#include "ConnectorGeometry.h"
#include "ConnectorWidget.h"
#include "ParallelPort.h"
#include "ParallelPortModel.h"
#include "PinHistory.h"
#include "PinView.h"

#include <QTest>

using namespace ParallelPort;

namespace {

struct Write {
    quint16 address;
    quint16 word;
};

} // namespace

Q_DECLARE_METATYPE(QList<Write>)

class TestPinView : public QObject {
    Q_OBJECT

private slots:
    void testLevelsAfterWrites_data();
    void testLevelsAfterWrites();
    void testOtherPinsShowNoLevel();
    void testHistoryFollowsThePort();
};

void TestPinView::testLevelsAfterWrites_data()
{
    QTest::addColumn<QList<Write>>("writes");
    QTest::addColumn<QList<int>>("highPins");

    QTest::newRow("power-on: the inverted control lines are high")
        << QList<Write>{} << QList<int>{1, 14, 17};
    QTest::newRow("idle") << QList<Write>{{ControlPort, 0x0B0B}, {DataPort, 0x0000}}
                          << QList<int>{};
    QTest::newRow("code 15 lights only pin 16")
        << QList<Write>{{ControlPort, 0x0B0B}, {ControlPort, 0x0F0F}} << QList<int>{16};
    QTest::newRow("code 10 lights only pin 1")
        << QList<Write>{{ControlPort, 0x0A0A}} << QList<int>{1};
    QTest::newRow("code 9 lights only pin 14")
        << QList<Write>{{ControlPort, 0x0909}} << QList<int>{14};
    QTest::newRow("code 3 lights only pin 17")
        << QList<Write>{{ControlPort, 0x0303}} << QList<int>{17};
    QTest::newRow("code 4 lights all four")
        << QList<Write>{{ControlPort, 0x0404}} << QList<int>{1, 14, 16, 17};
    QTest::newRow("data byte 0xa5")
        << QList<Write>{{ControlPort, 0x0B0B}, {DataPort, 0xA5A5}} << QList<int>{2, 4, 7, 9};
    QTest::newRow("the last write counts")
        << QList<Write>{{ControlPort, 0x0B0B}, {DataPort, 0xFFFF}, {DataPort, 0x8080}}
        << QList<int>{9};
    QTest::newRow("a status write's high byte lands in the control register")
        << QList<Write>{{ControlPort, 0x0404}, {StatusPort, 0x0BFF}} << QList<int>{};
    QTest::newRow("another port's writes change nothing")
        << QList<Write>{{ControlPort, 0x0B0B}, {0x278, 0xFFFF}, {0x3BC, 0xFFFF}} << QList<int>{};
}

void TestPinView::testLevelsAfterWrites()
{
    QFETCH(QList<Write>, writes);
    QFETCH(QList<int>, highPins);

    ParallelPortModel port;
    PinView view(port);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (const Write& write : writes)
        port.outw(write.address, write.word);

    const QImage picture = view.connector()->grab().toImage();
    for (int pin : OutputPins) {
        const bool high = highPins.contains(pin);
        const QString which = QStringLiteral("pin %1").arg(pin);
        QVERIFY2(view.shownLevel(pin) == high, qPrintable(which));
        QVERIFY2(port.pinLevel(pin) == high, qPrintable(which));
        const QPoint centre = ConnectorGeometry::pinCentre(pin).toPoint();
        QCOMPARE(QColor(picture.pixel(centre)),
                 QColor(high ? ConnectorWidget::HighColor : ConnectorWidget::LowColor));
    }
}

void TestPinView::testOtherPinsShowNoLevel()
{
    ParallelPortModel port;
    PinView view(port);
    // Whatever the port drives, ground and the status inputs have no level to show.
    port.outw(ControlPort, 0x0404);
    port.outw(DataPort, 0xFFFF);
    for (const auto& pin : ConnectorPins) {
        if (pin.kind == PinKind::Ground || pin.kind == PinKind::Status)
            QVERIFY2(!view.shownLevel(pin.pin), qPrintable(QString::number(pin.pin)));
    }
    QVERIFY(!view.shownLevel(0));
    QVERIFY(!view.shownLevel(26));
}

void TestPinView::testHistoryFollowsThePort()
{
    ParallelPortModel port;
    PinView view(port);
    port.outw(ControlPort, 0x0B0B);
    port.outw(DataPort, 0x0000); // no change
    port.inw(DataPort);
    port.outw(DataPort, 0x0101);
    port.outw(DataPort, 0x0000);

    const PinHistory& history = view.history();
    const auto changes = [&](int outputIndex) {
        QList<bool> levels;
        for (const auto& change : history.changes(outputIndex))
            levels << change.level;
        return levels;
    };
    QCOMPARE(changes(0), (QList<bool>{true, false})); // pin 2
    QCOMPARE(changes(8), (QList<bool>{false}));       // pin 1
    QCOMPARE(changes(10), (QList<bool>{}));           // pin 16 was low already
    QVERIFY(history.changes(0).front().timeMs <= history.changes(0).back().timeMs);
}

QTEST_MAIN(TestPinView)
#include "tst_pinview.moc"
