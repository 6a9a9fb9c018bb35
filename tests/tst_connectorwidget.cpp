#include "connector/ConnectorGeometry.h"
#include "connector/ConnectorWidget.h"
#include "pins/ModelPinSource.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"

#include <QScreen>
#include <QTest>

using namespace ParallelPort;

class TestConnectorWidget : public QObject {
    Q_OBJECT

private slots:
    void testGroundAndInputsAreMarked_data();
    void testGroundAndInputsAreMarked();
    void testMismatchedOutputsAreRinged();
    void testClickOnAnInputAsksForASwitch();
    void testRepaintsOnlyWhatChangedLeaveTheWholePicture();
    void testAnyPartOfThePinsRowsPaintsAsTheWholePicture_data();
    void testAnyPartOfThePinsRowsPaintsAsTheWholePicture();
    void testPaintsPinsWhole();
};

void TestConnectorWidget::testGroundAndInputsAreMarked_data()
{
    QTest::addColumn<QList<int>>("lowInputs");

    QTest::newRow("nothing attached: all high") << QList<int>{};
    QTest::newRow("nAck and nError low") << QList<int>{10, 15};
    QTest::newRow("all five low") << QList<int>{10, 11, 12, 13, 15};
}

void TestConnectorWidget::testGroundAndInputsAreMarked()
{
    QFETCH(QList<int>, lowInputs);

    ConnectorWidget connector;
    // Whatever the outputs do, ground keeps its mark and the inputs show their own levels.
    PinLevels::Outputs allHigh{};
    allHigh.fill(true);
    connector.setLevels(allHigh);
    PinLevels::Inputs inputs{};
    for (std::size_t i = 0; i < inputs.size(); ++i)
        inputs[i] = !lowInputs.contains(StatusInputs[i].pin);
    connector.setInputs(inputs);
    const QImage picture = connector.grab().toImage();
    for (const auto& pin : ConnectorPins) {
        if (pin.kind != PinKind::Ground && pin.kind != PinKind::Status)
            continue;
        const QPoint centre = ConnectorGeometry::pinCentre(pin.pin).toPoint();
        const QRgb expected = pin.kind == PinKind::Ground   ? ConnectorWidget::GroundColor
                              : lowInputs.contains(pin.pin) ? ConnectorWidget::InputLowColor
                                                            : ConnectorWidget::InputHighColor;
        QVERIFY2(QColor(picture.pixel(centre)) == QColor(expected),
                 qPrintable(QStringLiteral("pin %1").arg(pin.pin)));
        QCOMPARE(connector.level(pin.pin),
                 pin.kind == PinKind::Status && expected == ConnectorWidget::InputHighColor);
    }
}

void TestConnectorWidget::testMismatchedOutputsAreRinged()
{
    ConnectorWidget connector;
    PinLevels::Outputs mismatched{};
    mismatched[0] = true;  // pin 2
    mismatched[10] = true; // pin 16
    connector.setMismatched(mismatched);
    const QImage picture = connector.grab().toImage();
    for (int pin : OutputPins) {
        const QPoint ring = ConnectorGeometry::pinCentre(pin).toPoint() +
                            QPoint(ConnectorWidget::MismatchRadius, 0);
        const bool ringed = QColor(picture.pixel(ring)) == QColor(ConnectorWidget::MismatchColor);
        QVERIFY2(ringed == (pin == 2 || pin == 16), qPrintable(QStringLiteral("pin %1").arg(pin)));
    }
}

void TestConnectorWidget::testClickOnAnInputAsksForASwitch()
{
    ConnectorWidget connector;
    connector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&connector));
    QList<int> clicked;
    connect(&connector, &ConnectorWidget::inputClicked, this,
            [&clicked](int pin) { clicked << pin; });
    const auto click = [&connector](int pin) {
        QTest::mouseClick(&connector, Qt::LeftButton, {},
                          ConnectorGeometry::pinCentre(pin).toPoint());
    };
    // Not switches: nothing asked.
    click(10);
    QCOMPARE(clicked, QList<int>());
    connector.setInputsSwitchable(true);
    for (int pin : {10, 11, 2, 18, 15})
        click(pin);
    QCOMPARE(clicked, (QList<int>{10, 11, 15}));
}

void TestConnectorWidget::testRepaintsOnlyWhatChangedLeaveTheWholePicture()
{
    ParallelPortModel port;
    ConnectorWidget connector;
    connector.setLevels(ModelPinSource::read(port).outputs);
    connector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&connector));
    const auto shown = [&connector] {
        return connector.screen()->grabWindow(connector.winId()).toImage().copy(connector.rect());
    };
    const auto drawnAnew = [&connector] {
        return connector.grab().toImage();
    };
    const auto write = [&](quint16 address, quint16 word) {
        port.outw(address, word);
        connector.setLevels(ModelPinSource::read(port).outputs);
        QCoreApplication::processEvents();
    };
    // Each change is painted on its own: a light running along the data pins, past
    // neighbours' names, then every other one going out beside its lit neighbours' glows, then
    // the control pins one by one.
    QCOMPARE(shown(), drawnAnew());
    write(ControlPort, 0x0B0B);
    QList<quint16> data;
    for (int bit = 0; bit < 8; ++bit)
        data << quint16(0x0101 << bit);
    data << 0xFFFF << 0x5555 << 0x0000;
    for (quint16 word : data)
        write(DataPort, word);
    for (quint16 code : {0x0A0A, 0x0909, 0x0F0F, 0x0303, 0x0404, 0x0B0B})
        write(ControlPort, code);
    QCOMPARE(shown(), drawnAnew());
    // Inputs beside lit outputs, and rings that come and go, leave no stale pixels either.
    write(DataPort, 0xFFFF);
    write(ControlPort, 0x0404);
    for (int low = 0; low < 5; ++low) {
        PinLevels::Inputs inputs{};
        inputs.fill(true);
        inputs[std::size_t(low)] = false;
        connector.setInputs(inputs);
        PinLevels::Outputs mismatched{};
        mismatched[std::size_t(7 + low)] = true;
        connector.setMismatched(mismatched);
        write(DataPort, low % 2 ? 0xFFFF : 0x0000);
    }
    QCOMPARE(shown(), drawnAnew());
}

void TestConnectorWidget::testAnyPartOfThePinsRowsPaintsAsTheWholePicture_data()
{
    // Exposed parts among the output pins, which a window uncovered in part also asks for.
    const auto around = [](int pin, int reach) {
        const QPoint centre = ConnectorGeometry::pinCentre(pin).toPoint();
        return QRect(centre - QPoint(reach, reach), centre + QPoint(reach, reach));
    };
    const int glow = 2 * ConnectorGeometry::PinRadius;
    QTest::addColumn<QRegion>("exposed");

    // A change of level asks for its pin's whole glow area, no more.
    const QPoint corner = ConnectorGeometry::pinCentre(5).toPoint() - QPoint(glow + 1, glow + 1);
    QTest::newRow("a pin's glow area") << QRegion(QRect(corner, QSize(2 * glow + 2, 2 * glow + 2)));
    QTest::newRow("inside a pin's glow") << QRegion(around(5, glow));
    QTest::newRow("the left half of a pin's glow")
        << QRegion(around(5, glow).adjusted(0, 0, -glow, 0));
    const QPoint five = ConnectorGeometry::pinCentre(5).toPoint();
    const QPoint six = ConnectorGeometry::pinCentre(6).toPoint();
    QTest::newRow("between two neighbours")
        << QRegion(QRect(QPoint(six.x() + 12, six.y() - 20), QPoint(five.x() - 12, five.y() + 20)));
    QTest::newRow("a corner of a glow") << QRegion(QRect(around(9, glow).topLeft(), QSize(6, 6)));
    QTest::newRow("a pin in each row") << (QRegion(around(2, 8)) + QRegion(around(16, 8)));
}

void TestConnectorWidget::testAnyPartOfThePinsRowsPaintsAsTheWholePicture()
{
    QFETCH(QRegion, exposed);

    ConnectorWidget connector;
    PinLevels::Outputs levels{};
    for (std::size_t i = 0; i < levels.size(); i += 2)
        levels[i] = true; // every other one lit, so that glows reach into unlit neighbours
    connector.setLevels(levels);
    const QImage whole = connector.grab().toImage().convertToFormat(QImage::Format_RGB32);

    QImage part(whole.size(), QImage::Format_RGB32);
    part.fill(Qt::magenta);
    // The exposed part lands where it stands in the widget.
    connector.render(&part, exposed.boundingRect().topLeft(), exposed, {});
    for (const QRect& rect : exposed)
        QCOMPARE(part.copy(rect), whole.copy(rect));
}

// A lit pin's glow and circle are drawn whole: every row down the middle of each pin differs
// from the unlit picture.
void TestConnectorWidget::testPaintsPinsWhole()
{
    ConnectorWidget connector;
    PinLevels::Outputs allHigh{};
    allHigh.fill(true);
    connector.setLevels(allHigh);
    const QImage lit = connector.grab().toImage();
    connector.setLevels({});
    const QImage unlit = connector.grab().toImage();

    // Down the middle of each output pin, from well inside its glow above to well inside it
    // below, every row is lit: the pin's own colour, or its glow over the insulator.
    const int reach = ConnectorGeometry::PinRadius * 3 / 2;
    for (int pin : OutputPins) {
        const QPoint centre = ConnectorGeometry::pinCentre(pin).toPoint();
        for (int y = centre.y() - reach; y <= centre.y() + reach; ++y)
            QVERIFY2(lit.pixel(centre.x(), y) != unlit.pixel(centre.x(), y),
                     qPrintable(QStringLiteral("pin %1, row %2").arg(pin).arg(y)));
    }
}

QTEST_MAIN(TestConnectorWidget)
#include "tst_connectorwidget.moc"
