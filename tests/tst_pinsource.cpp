// The two sources of the connector's pin levels: the in-memory port's, and a real port read
// back after every write and polled while watched.

#include "pins/ModelPinSource.h"
#include "pins/ReadBackPinSource.h"
#include "port/IOport.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"
#include "window/TesterWindow.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace ParallelPort;

namespace {

/**
 * A port as a ppdev device presents it: the control register reads bits 6-7 set and the IRQ
 * enable bit 4 left set by the claim; a 16-bit access is the byte at the address, then the one
 * at the address + 1. Faults make registers read back other than written. Every write is also
 * handed to a mirror, so that the model sees exactly what the port saw.
 */
class FakePort final : public IOSpace {
public:
    static constexpr quint8 ControlHighBits = 0xD0;

    std::optional<quint8> dataReadsAs;
    quint8 dataStuckLow = 0;
    std::optional<quint8> controlReadsAs;
    std::optional<quint8> statusReadsAs;
    quint8 status = ParallelPortModel::StatusIdle;
    bool refused = false;
    ParallelPortModel* mirror = nullptr;
    int writes = 0;
    int reads = 0;
    int releases = 0;

    void release() override { ++releases; }

    void outw(quint16 address, quint16 word) override
    {
        if (refused)
            throw PortRefused();
        ++writes;
        writeByte(address, quint8(word));
        writeByte(quint16(address + 1), quint8(word >> 8));
        if (mirror)
            mirror->outw(address, word);
    }

    quint16 inw(quint16 address) override
    {
        if (refused)
            throw PortRefused();
        ++reads;
        return quint16(readByte(address) | readByte(quint16(address + 1)) << 8);
    }

private:
    void writeByte(quint16 address, quint8 value)
    {
        if (address == DataPort)
            m_data = value;
        else if (address == ControlPort)
            m_control = value & 0x0F;
    }

    quint8 readByte(quint16 address) const
    {
        switch (address) {
        case DataPort:
            return dataReadsAs.value_or(m_data & quint8(~dataStuckLow));
        case StatusPort:
            return statusReadsAs.value_or(status);
        case ControlPort:
            return ControlHighBits | controlReadsAs.value_or(m_control);
        default:
            return 0xFF;
        }
    }

    quint8 m_data = 0;
    quint8 m_control = 0x0C; // as the claim leaves it
};

void applyFault(FakePort& port, const QString& fault)
{
    if (fault == QLatin1String("input mode")) {
        port.dataReadsAs = 0xFF;
    } else if (fault == QLatin1String("D3 shorted to ground")) {
        port.dataStuckLow = 0x08;
    } else if (fault == QLatin1String("control held by another program")) {
        port.controlReadsAs = 0x04;
    } else if (fault == QLatin1String("no port")) {
        port.dataReadsAs = 0xFF;
        port.controlReadsAs = 0x0F;
        port.statusReadsAs = 0xFF;
    } else if (!fault.isEmpty()) {
        qFatal("unknown fault %s", qPrintable(fault));
    }
}

/// The pins at @p level among @p levels' outputs, in OutputPins order.
QList<int> outputPins(const PinLevels::Outputs& levels, bool level = true)
{
    QList<int> pins;
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        if (levels[std::size_t(i)] == level)
            pins << OutputPins[std::size_t(i)];
    }
    return pins;
}

/// Every change a source tells of, as the high output pins.
struct Changes {
    QList<QList<int>> highPins;
    QList<qint64> times;
    explicit Changes(PinSource& source)
    {
        QObject::connect(&source, &PinSource::levelsChanged, [this](const PinLevels& levels) {
            highPins << outputPins(levels.outputs);
            times << levels.timeUs;
        });
    }
};

/// "tick" is one tick of the effect, "NAME=TEXT" types into an edit box, any other step
/// clicks the control of that name.
void perform(TForm1& form, const QStringList& steps)
{
    for (const QString& step : steps) {
        if (step == QLatin1String("tick")) {
            form.dispatch([&form] { form.Timer1Timer(); });
        } else if (const qsizetype equals = step.indexOf(QLatin1Char('=')); equals > 0) {
            auto* edit = form.findChild<QLineEdit*>(step.left(equals));
            QVERIFY2(edit, qPrintable(step));
            edit->setText(step.mid(equals + 1));
        } else {
            auto* button = form.findChild<QAbstractButton*>(step);
            QVERIFY2(button, qPrintable(step));
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
}

QStringList ticks(int count)
{
    QStringList steps;
    for (int i = 0; i < count; ++i)
        steps << QStringLiteral("tick");
    return steps;
}

} // namespace

class TestPinSource : public QObject {
    Q_OBJECT

private slots:
    void testSourcesAgree_data();
    void testSourcesAgree();
    void testInputLevels_data();
    void testInputLevels();
    void testPollRunsOnlyWhileWatchedAndNeverWrites();
    void testUnreadablePortKeepsLevels();
    void testNothingReadYet_data();
    void testNothingReadYet();
    void testHandedOverPortIsNotRead();
};

void TestPinSource::testSourcesAgree_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QList<int>>("mismatched"); // the output pins flagged at the end
    QTest::addColumn<QString>("explanation");

    const QList<int> none;
    QTest::newRow("start-up") << QStringList{} << QString() << none << QString();
    QTest::newRow("pin buttons") << QStringList{"BtnLED3", "BtnLED8", "BtnLED1", "BtnLED3"}
                                 << QString() << none << QString();
    QTest::newRow("control lines one by one")
        << QStringList{"BtnStrobe", "BtnAutoF", "BtnInit", "BtnSLCT", "BtnSLCT"} << QString()
        << none << QString();
    QTest::newRow("group commands")
        << QStringList{"BtnAllON", "BtnLED5", "BtnAllOFF", "BtnLED2", "BtnReset"} << QString()
        << none << QString();
    QTest::newRow("typed byte") << QStringList{"edCont=$A5", "spBtnEscrever"} << QString() << none
                                << QString();
    QTest::newRow("effect, first pattern")
        << QStringList{"spBtnLEDs"} + ticks(20) << QString() << none << QString();
    QTest::newRow("effect, second pattern")
        << QStringList{"RGmodo_1", "spBtnLEDs"} + ticks(20) << QString() << none << QString();

    QTest::newRow("port left in input mode")
        << QStringList{} << QStringLiteral("input mode") << QList<int>{2, 3, 4, 5, 6, 7, 8, 9}
        << QStringLiteral("D0–D7 do not follow their register: port in input mode?");
    QTest::newRow("input mode, one line written high reads high")
        << QStringList{"BtnLED3"} << QStringLiteral("input mode") << QList<int>{2, 3, 5, 6, 7, 8, 9}
        << QStringLiteral(
               "D0, D1, D3, D4, D5, D6, D7 do not follow their register: port in input mode?");
    QTest::newRow("a shorted line shows only while written high")
        << QStringList{"BtnLED4"} << QStringLiteral("D3 shorted to ground") << QList<int>{5}
        << QStringLiteral("D3 does not follow its register: port in input mode?");
    QTest::newRow("a shorted line written low is not flagged")
        << QStringList{"BtnLED4", "BtnLED4"} << QStringLiteral("D3 shorted to ground") << none
        << QString();
    QTest::newRow("control lines held by another program")
        << QStringList{"BtnStrobe"} << QStringLiteral("control held by another program")
        << QList<int>{14, 16, 17}
        << QStringLiteral(
               "nAutoFd, nInit, nSelectIn do not follow their register: another program is using "
               "the port?");
    QTest::newRow("no port answers")
        << QStringList{"BtnLED1"} << QStringLiteral("no port")
        << QList<int>{3, 4, 5, 6, 7, 8, 9, 16}
        << QStringLiteral(
               "D1, D2, D3, D4, D5, D6, D7, nInit do not follow their register: no port, "
               "or one used by another program?");
}

void TestPinSource::testSourcesAgree()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, fault);
    QFETCH(QList<int>, mismatched);
    QFETCH(QString, explanation);

    // One window writes through the read-back source to the fake port, which hands every
    // write on to the model: both sources see the same writes in the same order.
    ParallelPortModel model;
    model.setRecording(false);
    FakePort port;
    port.mirror = &model;
    applyFault(port, fault);
    qint64 clock = 0;
    const auto tick = [&clock] {
        return ++clock;
    };
    ModelPinSource modelSource(model, tick);
    ReadBackPinSource readBack(port, tick);
    const Changes fromModel(modelSource);
    const Changes fromReadBack(readBack);
    QStringList reports;
    {
        TForm1 form(readBack, [&reports](const HandlerError& error) { reports << error.message; });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        perform(form, steps);
        form.Timer1()->stop();
    }
    QCOMPARE(reports, QStringList());

    const PinLevels& model_ = modelSource.levels();
    const PinLevels& read = readBack.levels();
    QCOMPARE(outputPins(model_.mismatched), QList<int>());
    QCOMPARE(outputPins(read.mismatched), mismatched);
    QCOMPARE(read.explanation(), explanation);
    QVERIFY(read.readable);
    for (int i = 0; i < PinLevels::OutputCount; ++i) {
        const int pin = OutputPins[std::size_t(i)];
        // The model's levels are the connector's, as the model itself drives them.
        QVERIFY2(model_.outputs[std::size_t(i)] == model.pinLevel(pin),
                 qPrintable(QStringLiteral("pin %1").arg(pin)));
        // A flagged output shows what the port reads, which is not what the model drives.
        QVERIFY2(read.outputs[std::size_t(i)] ==
                     (model_.outputs[std::size_t(i)] != mismatched.contains(pin)),
                 qPrintable(QStringLiteral("pin %1").arg(pin)));
        QCOMPARE(read.isMismatched(pin), mismatched.contains(pin));
    }
    if (fault.isEmpty()) {
        // Change by change, not only at the end: the same levels in the same order.
        QCOMPARE(fromReadBack.highPins, fromModel.highPins);
        QCOMPARE(readBack.levels().inputs, modelSource.levels().inputs);
    }
    for (const Changes* changes : {&fromModel, &fromReadBack}) {
        for (qsizetype i = 1; i < changes->times.size(); ++i)
            QVERIFY(changes->times[i - 1] < changes->times[i]);
    }
}

void TestPinSource::testInputLevels_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("lowInputs");

    QTest::newRow("nothing attached") << 0x7F << QList<int>{};
    QTest::newRow("nAck low") << 0x3F << QList<int>{10};
    QTest::newRow("Busy low: register bit 7 set") << 0xFF << QList<int>{11};
    QTest::newRow("PaperOut low") << 0x5F << QList<int>{12};
    QTest::newRow("Select low") << 0x6F << QList<int>{13};
    QTest::newRow("nError low") << 0x77 << QList<int>{15};
    QTest::newRow("all five low") << 0x87 << QList<int>{10, 11, 12, 13, 15};
    QTest::newRow("the unused bits 0-2 change nothing") << 0x78 << QList<int>{};
}

void TestPinSource::testInputLevels()
{
    QFETCH(int, status);
    QFETCH(QList<int>, lowInputs);

    ParallelPortModel model;
    ModelPinSource modelSource(model);
    QVERIFY(modelSource.switchableInputs());
    for (int pin : lowInputs)
        modelSource.toggleInput(pin);

    FakePort port;
    port.status = quint8(status);
    ReadBackPinSource readBack(port);
    QCOMPARE(port.reads, 0); // nothing before the first write or poll
    readBack.readBack();
    QVERIFY(!readBack.switchableInputs());
    readBack.toggleInput(10); // no switch on a real port
    QCOMPARE(port.writes, 0);

    for (const auto& input : StatusInputs) {
        const bool high = !lowInputs.contains(input.pin);
        QCOMPARE(readBack.levels().level(input.pin), high);
        QCOMPARE(modelSource.levels().level(input.pin), high);
    }
    // The model keeps bits 0-2 as the idle port reads them; the five input bits follow.
    QCOMPARE(model.statusRegister() & 0xF8, status & 0xF8);
}

void TestPinSource::testPollRunsOnlyWhileWatchedAndNeverWrites()
{
    FakePort port;
    ReadBackPinSource source(port);
    int changes = 0;
    connect(&source, &PinSource::levelsChanged, this, [&changes] { ++changes; });

    // Unwatched: no poll, so an input that changes goes unseen until the next write.
    QVERIFY(!source.isPolling());
    source.outw(DataPort, 0x0000);
    port.status = 0x3F;
    const int readsUnwatched = port.reads;
    QCoreApplication::processEvents();
    QCOMPARE(port.reads, readsUnwatched);
    QVERIFY(source.levels().level(10));

    // Watched: read at once, then polled.
    source.setWatched(true);
    QVERIFY(source.isPolling());
    QVERIFY(!source.levels().level(10));
    port.status = 0x77;
    QTRY_VERIFY_WITH_TIMEOUT(!source.levels().level(15), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(port.reads > readsUnwatched + 8, 10000);
    QCOMPARE(port.writes, 1);
    QCOMPARE(changes, 3); // the write's read-back, then the two inputs

    source.setWatched(false);
    QVERIFY(!source.isPolling());
    // A write is still read back while nobody watches.
    source.outw(DataPort, 0x0101);
    QVERIFY(source.levels().level(2));
    QCOMPARE(port.writes, 2);
}

void TestPinSource::testUnreadablePortKeepsLevels()
{
    FakePort port;
    ReadBackPinSource source(port);
    TIOport ioport(source);
    ioport.setPortAddress(DataPort);
    ioport.setPortData(0x81);
    ioport.WritePort();
    QCOMPARE(outputPins(source.levels().outputs).mid(0, 2), (QList<int>{2, 9}));

    port.refused = true;
    ioport.setPortData(0x00);
    QVERIFY_THROWS_EXCEPTION(PortRefused, ioport.WritePort());
    source.setWatched(true); // reads at once, and must not throw
    QVERIFY(!source.levels().readable);
    QVERIFY(source.levels().level(2));
    QVERIFY(source.levels().explanation().contains(QStringLiteral("could not be read")));

    // Once it answers again, nothing written was lost: 0x81 is what it holds.
    port.refused = false;
    source.readBack();
    QVERIFY(source.levels().readable);
    QCOMPARE(outputPins(source.levels().mismatched), QList<int>());
    QVERIFY(source.levels().explanation().isEmpty());
}

void TestPinSource::testNothingReadYet_data()
{
    QTest::addColumn<QStringList>("steps"); // "refuse", "allow", "write", "read"
    QTest::addColumn<QString>("explanation");

    QTest::newRow("nothing done") << QStringList{} << "Nothing has been read from the port yet.";
    QTest::newRow("first read refused")
        << QStringList{"refuse", "read"}
        << "The port could not be read: nothing has been read from it yet.";
    QTest::newRow("refused, then read")
        << QStringList{"refuse", "read", "allow", "read"} << QString();
    QTest::newRow("a write read back") << QStringList{"write"} << QString();
    QTest::newRow("refused after a read")
        << QStringList{"write", "refuse", "read"}
        << "The port could not be read: the levels are the last known ones.";
}

// Before any read has worked, the view says so rather than show levels as if read.
void TestPinSource::testNothingReadYet()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, explanation);
    FakePort port;
    ReadBackPinSource source(port);
    for (const QString& step : steps) {
        if (step == QLatin1String("refuse"))
            port.refused = true;
        else if (step == QLatin1String("allow"))
            port.refused = false;
        else if (step == QLatin1String("write"))
            source.outw(DataPort, 0x0101);
        else
            source.readBack();
    }
    QCOMPARE(source.levels().explanation(), explanation);
}

void TestPinSource::testHandedOverPortIsNotRead()
{
    // "Programar ATMEL" hands the port to the programmer: a read would claim it back.
    FakePort port;
    ReadBackPinSource source(port);
    source.setWatched(true);
    TIOport ioport(source);
    ioport.setPortAddress(DataPort);
    ioport.setPortData(0x01);
    ioport.WritePort();
    source.release();
    QCOMPARE(port.releases, 1);
    const int reads = port.reads;
    port.status = 0x3F;
    source.readBack(); // as the poll does
    QCOMPARE(port.reads, reads);
    QVERIFY(source.levels().level(10));
    QVERIFY(source.levels().readable);

    // The tester's next access takes the port back, and reading resumes.
    ioport.setPortData(0x02);
    ioport.WritePort();
    QVERIFY(port.reads > reads);
    QVERIFY(!source.levels().level(10));
    QVERIFY(source.levels().level(3));
}

QTEST_MAIN(TestPinSource)
#include "tst_pinsource.moc"
