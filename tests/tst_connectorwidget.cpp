#include "ConnectorGeometry.h"
#include "ConnectorWidget.h"
#include "ParallelPort.h"
#include "ParallelPortModel.h"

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
    OutputLevels::Levels allHigh{};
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
    connector.setLevels(OutputLevels::read(port));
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
        connector.setLevels(OutputLevels::read(port));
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

QTEST_MAIN(TestConnectorWidget)
#include "tst_connectorwidget.moc"
