// What the connector view claims to have read back, per backend: through ppdev the control
// register reads back the driver's copy, so pins 1, 14, 16 and 17 are shown as written and never
// said not to follow; port instructions read the register itself, so a control line that does not
// move is ringed.
#include "FakePpdev.h"
#include "connector/ConnectorGeometry.h"
#include "connector/ConnectorWidget.h"
#include "connector/PinView.h"
#include "pins/ModelPinSource.h"
#include "pins/ReadBackPinSource.h"
#include "port/DirectIOSpace.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"

#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

using namespace ParallelPort;

namespace {

constexpr quint8 DeadControl = 0x04; // a control driver whose register never changes

// The port instructions of the direct space, performed on an in-memory port: no instruction
// reaches this machine's ports. A dead control driver reads DeadControl whatever is written.
struct DirectPort {
    ParallelPortModel hardware;
    bool controlDead = false;
    DirectIOSpace space{DataPort, 4,
                        DirectIOSpace::Instructions{
                            [this](quint16 address, quint16 word) { hardware.outw(address, word); },
                            [this](quint16 address) {
                                return read(address);
                            }}};

    quint16 read(quint16 address)
    {
        quint16 word = hardware.inw(address);
        for (int half = 0; half < 2; ++half) {
            if (controlDead && address + half == ControlPort) {
                const int shift = 8 * half;
                word = quint16((word & ~(0xFF << shift)) | ((0xC0 | DeadControl) << shift));
            }
        }
        return word;
    }
};

// The pixels of @p picture within the ring drawn round output @p pin that are close to @p color.
int ringPixels(const QImage& picture, int pin, QRgb color)
{
    const QPointF centre = ConnectorGeometry::pinCentre(pin);
    const double r = ConnectorWidget::MismatchRadius;
    int count = 0;
    for (int y = int(centre.y() - r - 3); y <= int(centre.y() + r + 3); ++y) {
        for (int x = int(centre.x() - r - 3); x <= int(centre.x() + r + 3); ++x) {
            const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            const QRgb pixel = picture.pixel(x, y);
            if (std::abs(d - r) <= 1.0 && std::abs(qRed(pixel) - qRed(color)) < 24 &&
                std::abs(qGreen(pixel) - qGreen(color)) < 24 &&
                std::abs(qBlue(pixel) - qBlue(color)) < 24)
                ++count;
        }
    }
    return count;
}

QList<int> pinsFlagged(const PinLevels::Outputs& flags)
{
    QList<int> pins;
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        if (flags[std::size_t(i)])
            pins << OutputPins[std::size_t(i)];
    }
    return pins;
}

} // namespace

class TestReadBack : public QObject {
    Q_OBJECT

private slots:
    void testBackendSaysWhatItReads();
    void testControlLinesPerBackend_data();
    void testControlLinesPerBackend();
    void testRegistersAsNumbers();
};

// The fact is the backend's, for each register: ppdev reads data and status from the port and
// control from its own copy; port instructions and the in-memory port read all three.
void TestReadBack::testBackendSaysWhatItReads()
{
    PpdevIOSpace ppdev(std::make_unique<FakePpdev>());
    DirectPort direct;
    ParallelPortModel model;
    for (const auto& [address, viaPpdev] :
         {std::pair{DataPort, true}, {StatusPort, true}, {ControlPort, false}}) {
        QCOMPARE(ppdev.readsHardware(address), viaPpdev);
        QVERIFY(direct.space.readsHardware(address));
        QVERIFY(DirectIOSpace(DataPort, 4, false).readsHardware(address));
        QVERIFY(model.readsHardware(address));
        // The read-back source passes the port's answer on.
        QCOMPARE(ReadBackPinSource(ppdev).readsHardware(address), viaPpdev);
    }
}

void TestReadBack::testControlLinesPerBackend_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("controlDead");
    QTest::addColumn<QList<int>>("asWritten");
    QTest::addColumn<QList<int>>("mismatched");

    const QList<int> control{1, 14, 16, 17};
    QTest::newRow("ppdev") << "ppdev" << false << control << QList<int>{};
    // Through ppdev a dead control driver reads back as written: nothing can be said of it.
    QTest::newRow("ppdev, dead control driver") << "ppdev" << true << control << QList<int>{};
    QTest::newRow("direct") << "direct" << false << QList<int>{} << QList<int>{};
    QTest::newRow("direct, dead control driver")
        << "direct" << true << QList<int>{} << QList<int>{14, 16, 17};
    QTest::newRow("simulated port") << "model" << false << QList<int>{} << QList<int>{};
}

void TestReadBack::testControlLinesPerBackend()
{
    QFETCH(QString, backend);
    QFETCH(bool, controlDead);
    QFETCH(QList<int>, asWritten);
    QFETCH(QList<int>, mismatched);

    DirectPort direct;
    direct.controlDead = controlDead;
    auto* fake = new FakePpdev;
    PpdevIOSpace ppdev{std::unique_ptr<PpdevDevice>(fake)};
    ParallelPortModel model;
    std::unique_ptr<PinSource> source;
    IOSpace* writeTo = &model;
    if (backend == QLatin1String("model")) {
        source = std::make_unique<ModelPinSource>(model);
    } else {
        auto readBack = std::make_unique<ReadBackPinSource>(
            backend == QLatin1String("ppdev") ? static_cast<IOSpace&>(ppdev) : direct.space);
        writeTo = readBack.get();
        source = std::move(readBack);
    }
    PinView view(*source);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Marked from the start, before anything was read: it is the backend's to say.
    QCOMPARE(pinsFlagged(view.connector()->asWritten()), asWritten);
    QCOMPARE(view.readBackNote().isEmpty(), asWritten.isEmpty());

    // The idle state, then pin 1 alone high: code 10.
    writeTo->outw(ControlPort, 0x0B0B);
    writeTo->outw(DataPort, 0x0000);
    writeTo->outw(ControlPort, 0x0A0A);
    if (controlDead && backend == QLatin1String("ppdev")) {
        // The port's register stays where it was; the driver answers from its copy.
        QCOMPARE(fake->control, quint8(0x0A));
    }

    const PinLevels& levels = source->levels();
    QCOMPARE(pinsFlagged(levels.asWritten), asWritten);
    QCOMPARE(pinsFlagged(levels.mismatched), mismatched);
    QCOMPARE(pinsFlagged(view.connector()->asWritten()), asWritten);
    QCOMPARE(pinsFlagged(view.connector()->mismatched()), mismatched);
    for (int pin : asWritten)
        QVERIFY(!levels.isMismatched(pin));

    const QString note = view.readBackNote();
    QCOMPARE(view.findChild<QWidget*>(QStringLiteral("readBackNote"))->isVisible(),
             !asWritten.isEmpty());
    if (!asWritten.isEmpty()) {
        for (const char* word : {"1, 14, 16, 17", "ppdev", "loopback plug"})
            QVERIFY2(note.contains(QLatin1String(word)), qPrintable(note));
    } else {
        QCOMPARE(note, QString());
    }

    // What the picture shows: a dashed ring round each output shown as written, the yellow
    // ring round each that does not follow, neither round the others.
    const QImage picture = view.connector()->grab().toImage();
    for (int pin : {1, 14, 16, 17, 2}) {
        const QString which = QStringLiteral("pin %1").arg(pin);
        const bool dashed = ringPixels(picture, pin, ConnectorWidget::AsWrittenColor) > 8;
        const bool ringed = ringPixels(picture, pin, ConnectorWidget::MismatchColor) > 8;
        QVERIFY2(dashed == (asWritten.contains(pin) && !mismatched.contains(pin)),
                 qPrintable(which));
        QVERIFY2(ringed == mismatched.contains(pin), qPrintable(which));
    }
}

// The registers as read, in numbers, follow the port.
void TestReadBack::testRegistersAsNumbers()
{
    ParallelPortModel port;
    ReadBackPinSource source(port);
    PinView view(source);
    QCOMPARE(view.registersText(), QStringLiteral("Data 0x378 = -- (pin 9=- 8=- 7=- 6=- 5=- "
                                                  "4=- 3=- 2=-)\nStatus 0x379 = -- (pin 11=- "
                                                  "10=- 12=- 13=- 15=-)"));
    source.outw(DataPort, 0xA5A5);
    port.setInputLevel(11, false); // Busy low: bit 7 set
    port.setInputLevel(15, false);
    source.readBack();
    QCOMPARE(view.registersText(),
             QStringLiteral("Data 0x378 = 0xA5 (pin 9=1 8=0 7=1 6=0 5=0 4=1 3=0 2=1)\n"
                            "Status 0x379 = 0xF7 (pin 11=1 10=1 12=1 13=1 15=0)"));
}

QTEST_MAIN(TestReadBack)
#include "tst_readback.moc"
