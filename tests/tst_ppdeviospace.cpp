// The ppdev space over a fake ppdev device: every window action must reach the port's registers
// exactly as it reaches the recording model, and claiming, releasing and refusing must follow
// the driver's rules.
#include "FakePpdev.h"
#include "FormFixture.h"
#include "PortTrace.h"
#include "ProgrammerStandIn.h"
#include "port/IOport.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"
#include "port/PpdevFile.h"
#include "port/PpdevIOSpace.h"
#include "window/TesterWindow.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>

using namespace ParallelPort;

namespace {

// Records what a space performed, in the model's trace format.
class RecordingSpace final : public IOSpace {
public:
    explicit RecordingSpace(IOSpace& inner)
        : m_inner(inner)
    {
    }
    void outw(quint16 address, quint16 word) override
    {
        m_inner.outw(address, word);
        trace << formatOperation({PortOperation::Out, address, word});
    }
    quint16 inw(quint16 address) override
    {
        const quint16 word = m_inner.inw(address);
        trace << formatOperation({PortOperation::In, address, word});
        return word;
    }
    void release() override { m_inner.release(); }

    QStringList trace;

private:
    IOSpace& m_inner;
};

// The register calls a ppdev port gets for the model's operations, byte by byte as the bus
// splits them.
QStringList expectedRegisterCalls(const std::vector<PortOperation>& operations)
{
    QStringList calls;
    for (const PortOperation& op : operations) {
        for (int half = 0; half < 2; ++half) {
            const int offset = op.address + half - DataPort;
            const int byte = (op.word >> (8 * half)) & 0xFF;
            if (op.kind == PortOperation::Out) {
                if (offset == 0)
                    calls << QStringLiteral("data ") + hex2(byte);
                if (offset == 2)
                    calls << QStringLiteral("control ") + hex2(byte & 0x0F)
                          << QStringLiteral("dir %1").arg((byte & 0x20) ? 1 : 0);
            } else {
                static const char* const reads[] = {"read data", "read status", "read control"};
                if (offset >= 0 && offset < 3)
                    calls << QLatin1String(reads[offset]);
            }
        }
    }
    return calls;
}

// One tester window over a port, with its reports collected.
struct Side {
    IOSpace& space;
    QStringList reports;
    TForm1 form{space, [this](const HandlerError& error) {
                    reports << error.message;
                }};

    explicit Side(IOSpace& s)
        : space(s)
    {
    }

    // "click NAME", "text NAME VALUE", "tick", "at ADDRESS", "toggle BIT", "out ADDRESS WORD",
    // "in ADDRESS"; numbers in hexadecimal except the bit.
    void perform(const QString& step)
    {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString& verb = words.at(0);
        TIOport* port = form.IOport();
        if (verb == QLatin1String("click"))
            form.findChild<QAbstractButton*>(words.at(1))->click();
        else if (verb == QLatin1String("text"))
            form.findChild<QLineEdit*>(words.at(1))->setText(words.at(2));
        else if (verb == QLatin1String("tick"))
            form.dispatch([this] { form.Timer1Timer(); });
        else if (verb == QLatin1String("at"))
            port->setPortAddress(quint16(words.at(1).toUInt(nullptr, 16)));
        else if (verb == QLatin1String("toggle"))
            form.dispatch([&] { port->ToggleBit(words.at(1).toInt()); });
        else if (verb == QLatin1String("out"))
            form.dispatch([&] {
                port->OutWord(quint16(words.at(1).toUInt(nullptr, 16)),
                              quint16(words.at(2).toUInt(nullptr, 16)));
            });
        else if (verb == QLatin1String("in"))
            form.dispatch([&] { port->InByte(quint16(words.at(1).toUInt(nullptr, 16))); });
        else
            qFatal("unknown step %s", qPrintable(step));
    }
};

// Claiming costs nothing here; the bound only matters for a real device.
std::unique_ptr<FakePpdev> fakeDevice(FakePpdev** view)
{
    auto device = std::make_unique<FakePpdev>();
    *view = device.get();
    return device;
}

} // namespace

class TestPpdevIOSpace : public QObject {
    Q_OBJECT

private slots:
    void testActionsReachRegistersAsOnTheModel_data();
    void testActionsReachRegistersAsOnTheModel();
    void testAddressesOutsideThePortAreRefused_data();
    void testAddressesOutsideThePortAreRefused();
    void testClaimOnceAtFirstAccess();
    void testReleaseHandsOverAndNextAccessClaims();
    void testProgrammerButtonReleasesAfterIdling();
    void testFailuresAreRefusedAndRetried_data();
    void testFailuresAreRefusedAndRetried();
    void testBusyPortBacksOff();
    void testEffectOnABusyPortSaysBusyOnce();
    void testNoDeviceRefusesEveryAccess();
    void testRealDeviceThatIsNoPort();
};

void TestPpdevIOSpace::testActionsReachRegistersAsOnTheModel_data()
{
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("start-up idles the port") << QStringList{};
    for (int k = 1; k <= int(DataLines.size()); ++k) {
        const QString click = QStringLiteral("click BtnLED%1").arg(k);
        QTest::addRow("BtnLED%d on and off", k) << QStringList{click, click};
    }
    for (const auto& names : ControlLineNames) {
        const QString click = QStringLiteral("click ") + QLatin1String(names.button);
        QTest::addRow("%s on and off", names.button)
            << QStringList{"click BtnLED2", click, "click BtnLED5", click, click};
    }
    QTest::newRow("all on, all off, reset")
        << QStringList{"click BtnLED1",   "click BtnAllON", "click BtnLED8",
                       "click BtnAllOFF", "click BtnInit",  "click BtnReset"};
    QTest::newRow("typed byte") << QStringList{"click BtnLED3", "text edCont $A5",
                                               "click spBtnEscrever", "text edCont 255",
                                               "click spBtnEscrever"};
    QStringList bar{"click spBtnLEDs"};
    for (int tick = 0; tick < 24; ++tick)
        bar << QStringLiteral("tick");
    QTest::newRow("effect mode 0 reads and flips the data register") << bar;
    QStringList pattern{"click spBtnLEDs", "tick", "tick", "click RGmodo_1"};
    for (int tick = 0; tick < 10; ++tick)
        pattern << QStringLiteral("tick");
    pattern << QStringLiteral("click RGmodo_0") << QStringLiteral("tick")
            << QStringLiteral("click spBtnLEDs");
    QTest::newRow("effect mode 1 and back") << pattern;

    // The port component on its own: read-modify-write at the control register, including
    // bit 5, which turns the data lines around, and bit 4, which reaches no line.
    QStringList control{"at 37a"};
    for (int bit : {0, 1, 2, 3, 4, 5, 0, 4, 5, 7, 9, 6})
        control << QStringLiteral("toggle %1").arg(bit) << QStringLiteral("in 37a");
    QTest::newRow("toggle at the control register") << control;
    QTest::newRow("data read while the lines are turned around")
        << QStringList{"out 378 5a5a", "out 37a 2b2b", "in 378", "at 378",
                       "toggle 1",     "out 37a 0b0b", "in 378", "toggle 1"};
    QTest::newRow("status and the fourth register take nothing") << QStringList{
        "out 379 ffff", "in 379", "out 37a 2424", "in 37a", "at 379", "toggle 3", "in 378"};
}

void TestPpdevIOSpace::testActionsReachRegistersAsOnTheModel()
{
    QFETCH(QStringList, steps);
    const ProgrammerStandIn noProgrammer(ProgrammerStandIn::Absent);

    ParallelPortModel model;
    FakePpdev* device = nullptr;
    PpdevIOSpace ppdev(fakeDevice(&device));
    RecordingSpace recorded(ppdev);
    Side onModel(model);
    Side onPpdev(recorded);

    QStringList done{QStringLiteral("start-up")};
    for (int i = -1; i < steps.size(); ++i) {
        if (i >= 0) {
            done << steps.at(i);
            onModel.perform(steps.at(i));
            onPpdev.perform(steps.at(i));
        }
        const QString where = done.join(QLatin1String(", "));
        QVERIFY2(device->claimed, qPrintable(where));
        QCOMPARE(onPpdev.reports, onModel.reports);
        QCOMPARE(recorded.trace, traceOf(model));
        QCOMPARE(device->registerLog(), expectedRegisterCalls(model.operations()));
        QVERIFY2(device->data == model.dataRegister(), qPrintable(where));
        QVERIFY2(device->control == (model.controlRegister() & 0x0F), qPrintable(where));
        QVERIFY2(device->reverse == bool(model.controlRegister() & 0x20), qPrintable(where));
    }
    // Claimed once, at the first access, and never released or closed in between.
    QCOMPARE(device->log.mid(0, 2), (QStringList{"open", "claim"}));
    QCOMPARE(device->log.count(QStringLiteral("claim")), 1);
    QCOMPARE(device->log.count(QStringLiteral("release")), 0);
}

void TestPpdevIOSpace::testAddressesOutsideThePortAreRefused_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("address");

    for (bool output : {true, false}) {
        const char* kind = output ? "out" : "in";
        for (int address : {0x377, 0x37B, 0x37C, 0x278, 0x27A, 0x3BC, 0x0000, 0xFFFF}) {
            QTest::addRow("%s 0x%04x", kind, address) << output << address;
        }
    }
}

void TestPpdevIOSpace::testAddressesOutsideThePortAreRefused()
{
    QFETCH(bool, output);
    QFETCH(int, address);

    FakePpdev* device = nullptr;
    PpdevIOSpace space(fakeDevice(&device));
    try {
        if (output)
            space.outw(quint16(address), 0x0B0B);
        else
            space.inw(quint16(address));
        QFAIL("the access was not refused");
    } catch (const PortRefused& refused) {
        QCOMPARE(refused.what(), "Privileged instruction");
    }
    QCOMPARE(space.failure().stage, PpdevIOSpace::Stage::Address);
    QCOMPARE(device->log, QStringList{});
}

void TestPpdevIOSpace::testClaimOnceAtFirstAccess()
{
    FakePpdev* device = nullptr;
    PpdevIOSpace space(fakeDevice(&device));
    QVERIFY(space.open());
    QCOMPARE(device->log, QStringList{"open"});
    QVERIFY(!space.isClaimed());

    space.outw(0x37A, 0x0B0B);
    space.outw(0x378, 0x0000);
    QCOMPARE(device->log, (QStringList{"open", "claim", "control 0b", "dir 0", "data 00"}));
    QVERIFY(space.isClaimed());
}

void TestPpdevIOSpace::testReleaseHandsOverAndNextAccessClaims()
{
    FakePpdev* device = nullptr;
    QStringList lastWords;
    {
        PpdevIOSpace space(fakeDevice(&device));
        device->lastWords = &lastWords;
        space.outw(0x378, 0x8181);
        space.release();
        space.release(); // nothing more to hand over
        QVERIFY(!device->claimed);
        QCOMPARE(space.inw(0x37A) & 0xFF, 0xCC); // the driver's control register after a claim
        QCOMPARE(device->log,
                 (QStringList{"open", "claim", "data 81", "release", "claim", "read control"}));
        QCOMPARE(device->opens, 1);
        device->log.clear();
    }
    // Destruction hands the port back and closes the device.
    QCOMPARE(lastWords, (QStringList{"release", "close"}));
}

void TestPpdevIOSpace::testProgrammerButtonReleasesAfterIdling()
{
    const ProgrammerStandIn programmer(ProgrammerStandIn::Absent);
    FakePpdev* device = nullptr;
    PpdevIOSpace space(fakeDevice(&device));
    QStringList reports;
    TForm1 form(space, [&](const HandlerError& error) { reports << error.message; });
    form.findChild<QAbstractButton*>(QStringLiteral("BtnLED4"))->click();
    form.findChild<QAbstractButton*>(QStringLiteral("BtnStrobe"))->click();
    device->log.clear();

    form.findChild<QAbstractButton*>(QStringLiteral("BtnATMEL"))->click();
    QCOMPARE(device->log, (QStringList{"control 0b", "dir 0", "data 00", "release"}));
    QVERIFY(!device->claimed);
    QCOMPARE(reports.size(), 1); // the missing programmer, reported after the release

    device->log.clear();
    form.findChild<QAbstractButton*>(QStringLiteral("BtnLED1"))->click();
    QCOMPARE(device->log, (QStringList{"claim", "data 01"}));
}

void TestPpdevIOSpace::testFailuresAreRefusedAndRetried_data()
{
    QTest::addColumn<QByteArray>("failing"); // "open", "claim" or "access"
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QStringList>("calls");   // the device calls of one refused access
    QTest::addColumn<QStringList>("retried"); // those of the next access, once it works

    QTest::newRow("permission denied at open")
        << QByteArray("open") << EACCES << int(PpdevIOSpace::Stage::Open) << QStringList{"open"}
        << QStringList{"open", "claim", "data 81"};
    QTest::newRow("busy port: the claim gave up")
        << QByteArray("claim") << EINTR << int(PpdevIOSpace::Stage::Claim)
        << QStringList{"open", "claim", "close"} << QStringList{"open", "claim", "data 81"};
    QTest::newRow("register call fails")
        << QByteArray("access") << ENODEV << int(PpdevIOSpace::Stage::Access)
        << QStringList{"open", "claim"} << QStringList{"data 81"};
}

void TestPpdevIOSpace::testFailuresAreRefusedAndRetried()
{
    QFETCH(QByteArray, failing);
    QFETCH(int, error);
    QFETCH(int, stage);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, retried);

    FakePpdev* device = nullptr;
    qint64 now = 0;
    PpdevIOSpace space(fakeDevice(&device), [&now] { return now; });
    int& fault = failing == "open"    ? device->openError
                 : failing == "claim" ? device->claimError
                                      : device->accessError;
    fault = error;
    QVERIFY_THROWS_EXCEPTION(PortRefused, space.outw(0x378, 0x8181));
    QCOMPARE(int(space.failure().stage), stage);
    QCOMPARE(space.failure().error, error);
    QCOMPARE(device->log, calls);

    fault = 0;
    device->log.clear();
    now += PpdevIOSpace::BusyBackoffMs; // a busy port is left alone for a while
    space.outw(0x378, 0x8181);
    QCOMPARE(device->log, retried);
    QCOMPARE(device->data, quint8(0x81));
}

// Another program holds the port: the first claim that finds it busy says so; until the
// back-off ends every access is refused at once, without a claim, as the same busy spell; then
// one claim a while, and the first access after the holder let go works.
void TestPpdevIOSpace::testBusyPortBacksOff()
{
    FakePpdev* device = nullptr;
    qint64 now = 1000;
    PpdevIOSpace space(fakeDevice(&device), [&now] { return now; });
    const auto attempt = [&] {
        try {
            space.outw(0x378, 0x0101);
            return QStringLiteral("works");
        } catch (const PortRefused&) {
            const PpdevIOSpace::Failure f = space.failure();
            QString said = f.stage == PpdevIOSpace::Stage::Claim && f.error == EINTR
                               ? QStringLiteral("busy")
                               : QStringLiteral("other failure");
            return f.repeated ? said + QStringLiteral(" again") : said;
        }
    };
    space.outw(0x37A, 0x0B0B);
    space.release(); // as Programar ATMEL hands the port over
    device->claimError = EINTR;
    device->log.clear();

    QCOMPARE(attempt(), QStringLiteral("busy"));
    QCOMPARE(device->log, (QStringList{"claim", "close"}));
    device->log.clear();
    for (int tick = 0; tick < 29; ++tick) {
        now += 100;
        QCOMPARE(attempt(), QStringLiteral("busy again"));
    }
    QCOMPARE(device->log, QStringList{}); // no claim while backing off

    now += 100;
    QCOMPARE(attempt(), QStringLiteral("busy again"));
    QCOMPARE(device->log, (QStringList{"open", "claim", "close"}));

    device->claimError = 0; // the holder lets go
    device->log.clear();
    now += 100;
    QCOMPARE(attempt(), QStringLiteral("busy again"));
    QCOMPARE(device->log, QStringList{});
    now += PpdevIOSpace::BusyBackoffMs;
    QCOMPARE(attempt(), QStringLiteral("works"));
    QCOMPARE(device->log, (QStringList{"open", "claim", "data 01"}));
    QVERIFY(space.isClaimed());

    // A later spell is a new one, said again.
    space.release();
    device->claimError = EINTR;
    QCOMPARE(attempt(), QStringLiteral("busy"));
    // Another failure is never taken for the busy spell.
    now += PpdevIOSpace::BusyBackoffMs;
    device->claimError = EIO;
    QCOMPARE(attempt(), QStringLiteral("other failure"));
    now += 1;
    QCOMPARE(attempt(), QStringLiteral("other failure"));
}

// The running effect on a busy port: one refusal says busy, every later tick and click is
// refused at once as the same spell, and the effect drives the port again once it is free.
void TestPpdevIOSpace::testEffectOnABusyPortSaysBusyOnce()
{
    FakePpdev* device = nullptr;
    qint64 now = 0;
    PpdevIOSpace space(fakeDevice(&device), [&now] { return now; });
    int busyReports = 0;
    int claims = 0;
    TForm1 form(space, [&](const HandlerError&) {
        if (!space.failure().repeated)
            ++busyReports;
    });
    form.findChild<QAbstractButton*>(QStringLiteral("spBtnLEDs"))->click();
    space.release();
    device->claimError = EINTR;
    for (int tick = 0; tick < 50; ++tick) {
        now += 100;
        device->log.clear();
        form.dispatch([&form] { form.Timer1Timer(); });
        if (tick % 10 == 5)
            form.findChild<QAbstractButton*>(QStringLiteral("BtnLED3"))->click();
        claims += int(device->log.count(QStringLiteral("claim")));
    }
    QCOMPARE(busyReports, 1);
    QCOMPARE(claims, 2); // the first, and one after the back-off
    device->claimError = 0;
    now += PpdevIOSpace::BusyBackoffMs;
    device->log.clear();
    form.findChild<QAbstractButton*>(QStringLiteral("BtnLED1"))->click();
    QVERIFY2(device->log.contains(QStringLiteral("claim")), qPrintable(device->log.join(", ")));
    QVERIFY(space.isClaimed());
    QCOMPARE(busyReports, 1);
}

void TestPpdevIOSpace::testNoDeviceRefusesEveryAccess()
{
    PpdevIOSpace space(nullptr);
    QVERIFY(!space.open());
    QVERIFY_THROWS_EXCEPTION(PortRefused, space.outw(0x378, 0));
    QVERIFY_THROWS_EXCEPTION(PortRefused, space.inw(0x37A));
    QCOMPARE(space.failure().stage, PpdevIOSpace::Stage::NoPort);
    space.release();
}

void TestPpdevIOSpace::testRealDeviceThatIsNoPort()
{
    // A file that is no ppdev device: opening works, the claim is refused by the kernel and
    // reported as a failed claim, not as busy.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("parport9"));
    QFile create(file);
    QVERIFY(create.open(QIODevice::WriteOnly));
    create.close();

    PpdevIOSpace space(std::make_unique<PpdevFile>(file, 50));
    QVERIFY(space.open());
    QVERIFY_THROWS_EXCEPTION(PortRefused, space.outw(0x378, 0));
    QCOMPARE(space.failure().stage, PpdevIOSpace::Stage::Claim);
    QCOMPARE(space.failure().error, ENOTTY);

    PpdevIOSpace missing(std::make_unique<PpdevFile>(dir.filePath(QStringLiteral("none"))));
    QVERIFY(!missing.open());
    QCOMPARE(missing.failure().stage, PpdevIOSpace::Stage::Open);
    QCOMPARE(missing.failure().error, ENOENT);
}

QTEST_MAIN(TestPpdevIOSpace)
#include "tst_ppdeviospace.moc"
