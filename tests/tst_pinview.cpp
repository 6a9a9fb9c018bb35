#include "ConnectorGeometry.h"
#include "ConnectorWidget.h"
#include "ParallelPort.h"
#include "ParallelPortModel.h"
#include "PinHistory.h"
#include "PinView.h"
#include "TimelineWidget.h"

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
    void testConnectorGeometry();
    void testLevelsAfterWrites_data();
    void testLevelsAfterWrites();
    void testGroundAndInputsAreMarked();
    void testRepaintsOnlyWhatChangedLeaveTheWholePicture();
    void testHistoryFollowsThePort();
    void testTimelineScrollsOnlyWhileAChangeIsInView();
};

void TestPinView::testConnectorGeometry()
{
    using namespace ConnectorGeometry;
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    for (int pin = 1; pin <= PinCount; ++pin) {
        QVERIFY2(area.contains(pinRect(pin)), qPrintable(QString::number(pin)));
        QVERIFY2(area.contains(labelRect(pin)), qPrintable(QString::number(pin)));
        QVERIFY2(shell().containsPoint(pinCentre(pin), Qt::OddEvenFill),
                 qPrintable(QString::number(pin)));
        QCOMPARE(pinCentre(pin).y(), pin <= 13 ? double(TopRowY) : double(BottomRowY));
        for (int other = pin + 1; other <= PinCount; ++other) {
            const QString pair = QStringLiteral("%1/%2").arg(pin).arg(other);
            QVERIFY2(!pinRect(pin).intersects(pinRect(other)), qPrintable(pair));
            QVERIFY2(!labelRect(pin).intersects(labelRect(other)), qPrintable(pair));
        }
    }
    // The female connector seen from the front: pin 1 on the right of the top row, pin 14 on
    // the right of the bottom row, each bottom pin between the two top pins above it.
    for (int pin = 2; pin <= 13; ++pin)
        QCOMPARE(pinCentre(pin).x(), pinCentre(pin - 1).x() - Pitch);
    for (int pin = 14; pin <= 25; ++pin)
        QCOMPARE(pinCentre(pin).x(), (pinCentre(pin - 13).x() + pinCentre(pin - 12).x()) / 2);
}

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

void TestPinView::testGroundAndInputsAreMarked()
{
    ParallelPortModel port;
    PinView view(port);
    // Whatever the port drives, these keep their marks.
    port.outw(ControlPort, 0x0404);
    port.outw(DataPort, 0xFFFF);
    const QImage picture = view.connector()->grab().toImage();
    for (const auto& pin : ConnectorPins) {
        if (pin.kind != PinKind::Ground && pin.kind != PinKind::Status)
            continue;
        const QPoint centre = ConnectorGeometry::pinCentre(pin.pin).toPoint();
        QCOMPARE(QColor(picture.pixel(centre)),
                 QColor(pin.kind == PinKind::Ground ? ConnectorWidget::GroundColor
                                                    : ConnectorWidget::InputColor));
        QVERIFY(!view.shownLevel(pin.pin));
    }
}

void TestPinView::testRepaintsOnlyWhatChangedLeaveTheWholePicture()
{
    ParallelPortModel port;
    PinView view(port);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto shown = [&view] {
        const QRect area(view.connector()->mapTo(&view, QPoint(0, 0)), view.connector()->size());
        return view.screen()->grabWindow(view.winId()).toImage().copy(area);
    };
    const auto drawnAnew = [&view] {
        return view.connector()->grab().toImage();
    };
    // Each write is painted on its own: a light running along the data pins, past neighbours'
    // names, then every other one going out beside its lit neighbours' glows, then the control
    // pins one by one.
    QCOMPARE(shown(), drawnAnew());
    port.outw(ControlPort, 0x0B0B);
    QList<quint16> data;
    for (int bit = 0; bit < 8; ++bit)
        data << quint16(0x0101 << bit);
    data << 0xFFFF << 0x5555 << 0x0000;
    for (quint16 word : data) {
        port.outw(DataPort, word);
        QCoreApplication::processEvents();
    }
    for (quint16 code : {0x0A0A, 0x0909, 0x0F0F, 0x0303, 0x0404, 0x0B0B}) {
        port.outw(ControlPort, code);
        QCoreApplication::processEvents();
    }
    QCOMPARE(shown(), drawnAnew());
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

void TestPinView::testTimelineScrollsOnlyWhileAChangeIsInView()
{
    qint64 now = 0;
    PinHistory history(10000);
    TimelineWidget timeline(history, [&now] { return now; });

    // Hidden, it never scrolls.
    history.record(0, OutputLevels::Levels{true});
    timeline.changed();
    QVERIFY(!timeline.isScrolling());

    now = 4000;
    timeline.show();
    QVERIFY(QTest::qWaitForWindowExposed(&timeline));
    QVERIFY(timeline.isScrolling());

    // The change leaves the window: the picture stands still from then on.
    now = 10000;
    QTRY_VERIFY_WITH_TIMEOUT(!timeline.isScrolling(), 1000);

    // A new change sets it moving again, hiding stops it.
    history.record(now, OutputLevels::Levels{});
    timeline.changed();
    QVERIFY(timeline.isScrolling());
    timeline.hide();
    QVERIFY(!timeline.isScrolling());
}

QTEST_MAIN(TestPinView)
#include "tst_pinview.moc"
