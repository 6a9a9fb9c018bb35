#include "connector/ConnectorGeometry.h"

#include <QImage>
#include <QPainter>
#include <QTest>

class TestConnectorGeometry : public QObject {
    Q_OBJECT

private slots:
    void testConnectorGeometry();
    void testShellRimIsTheRoundJoinedOutline();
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

void TestConnectorGeometry::testShellRimIsTheRoundJoinedOutline()
{
    using namespace ConnectorGeometry;
    const auto draw = [](const auto& paint) {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        return image;
    };
    const QImage stroked = draw([](QPainter& p) {
        p.setPen(QPen(Qt::black, ShellRim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(shell());
    });
    const QImage filled = draw([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(shellRim());
    });
    // Pixel by pixel, the same coverage, but for a few pixels: Qt's stroker fills the inner
    // side of a corner a little fuller, and draws one outer corner a little wider than the
    // other three.
    int drawn = 0;
    QStringList apart;
    for (int y = 0; y < stroked.height(); ++y) {
        for (int x = 0; x < stroked.width(); ++x) {
            const int want = qAlpha(stroked.pixel(x, y));
            const int got = qAlpha(filled.pixel(x, y));
            drawn += want > 0;
            if (qAbs(want - got) <= 8)
                continue;
            apart << QStringLiteral("(%1, %2): %3 for %4").arg(x).arg(y).arg(got).arg(want);
            QVERIFY2(qAbs(want - got) <= 64, qPrintable(apart.last()));
        }
    }
    QVERIFY2(apart.size() <= 8, qPrintable(apart.join(QStringLiteral(", "))));
    QVERIFY2(drawn > 1000, "the reference outline is hardly drawn");
}

QTEST_GUILESS_MAIN(TestConnectorGeometry)
#include "tst_connectorgeometry.moc"
