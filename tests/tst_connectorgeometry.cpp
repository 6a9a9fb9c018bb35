#include "ConnectorGeometry.h"

#include <QTest>

class TestConnectorGeometry : public QObject {
    Q_OBJECT

private slots:
    void testConnectorGeometry();
};

void TestConnectorGeometry::testConnectorGeometry()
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

QTEST_GUILESS_MAIN(TestConnectorGeometry)
#include "tst_connectorgeometry.moc"
