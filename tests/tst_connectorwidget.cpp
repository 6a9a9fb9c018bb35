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
    void testGroundAndInputsAreMarked();
    void testRepaintsOnlyWhatChangedLeaveTheWholePicture();
};

void TestConnectorWidget::testGroundAndInputsAreMarked()
{
    ConnectorWidget connector;
    // Whatever the outputs do, these keep their marks.
    OutputLevels::Levels allHigh{};
    allHigh.fill(true);
    connector.setLevels(allHigh);
    const QImage picture = connector.grab().toImage();
    for (const auto& pin : ConnectorPins) {
        if (pin.kind != PinKind::Ground && pin.kind != PinKind::Status)
            continue;
        const QPoint centre = ConnectorGeometry::pinCentre(pin.pin).toPoint();
        QCOMPARE(QColor(picture.pixel(centre)),
                 QColor(pin.kind == PinKind::Ground ? ConnectorWidget::GroundColor
                                                    : ConnectorWidget::InputColor));
    }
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
}

QTEST_MAIN(TestConnectorWidget)
#include "tst_connectorwidget.moc"
