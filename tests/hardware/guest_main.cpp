// The checks that run inside the emulated PC, against its ISA parallel port at 0x378, with real
// port instructions through DirectIOSpace. One line per check on the console:
//   hw: ok <what>: <value>
//   hw: FAIL <what>: expected <x> got <y>
// and a last line "hw: summary: <n> checks, <m> failed" that the host reads.
//
// The emulated port as it answers: the data register reads back what was written (0xFF while
// control bit 5 selects input); the control register reads back bits 0-5 as written and bits
// 6-7 as 1; 0x37B reads 0xFF; a 16-bit access is the byte access at the address and then the
// one at the address + 1. Reading the status register changes it (a simulated handshake), so
// nothing here depends on its value.
//
// The program refuses to run anywhere but in the emulated PC: port instructions on a real
// machine would reach its real hardware.
#include "app/PortAdvice.h"
#include "app/PortChoice.h"
#include "app/TesterSession.h"
#include "connector/PinView.h"
#include "launch/Launcher.h"
#include "launch/Privileges.h"
#include "launch/Programmer.h"
#include "port/DirectIOSpace.h"
#include "port/IOport.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"
#include "port/PpdevFile.h"
#include "port/PpdevIOSpace.h"
#include "window/TesterWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QRadioButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <grp.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace ParallelPort;

namespace {

/// The kernel command line word the emulated PC is booted with.
constexpr const char* GuestCmdlineMarker = "paralela.hwguest=1";

bool insideEmulatedPc()
{
    const char* marker = std::getenv("PARALELA_HWGUEST");
    if (!marker || std::strcmp(marker, "1") != 0)
        return false;
    QFile cmdline(QStringLiteral("/proc/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    return cmdline.readAll().simplified().split(' ').contains(GuestCmdlineMarker);
}

QString hex(unsigned byte)
{
    return QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

class Checks {
public:
    void check(const QString& what, const QString& expected, const QString& got)
    {
        ++m_total;
        if (expected == got) {
            line(QStringLiteral("ok %1: %2").arg(what, got));
        } else {
            ++m_failed;
            line(QStringLiteral("FAIL %1: expected %2 got %3").arg(what, expected, got));
        }
    }
    void check(const QString& what, unsigned expected, unsigned got)
    {
        check(what, hex(expected), hex(got));
    }
    void fail(const QString& what, const QString& why)
    {
        ++m_total;
        ++m_failed;
        line(QStringLiteral("FAIL %1: %2").arg(what, why));
    }
    void info(const QString& text) { line(QStringLiteral("info ") + text); }

    int failed() const { return m_failed; }
    void summary()
    {
        line(QStringLiteral("summary: %1 checks, %2 failed").arg(m_total).arg(m_failed));
    }

private:
    static void line(const QString& text)
    {
        std::printf("hw: %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    }

    int m_total = 0;
    int m_failed = 0;
};

// --- The registers through TIOport ---

// The port's eight addresses (a 16-bit access at 0x37B reaches 0x37C too), granted as root.
DirectIOSpace grantedSpace()
{
    return {DataPort, 8, DirectIOSpace::grant(DataPort, 8) == 0};
}

void checkRegisters(Checks& checks)
{
    DirectIOSpace space = grantedSpace();
    TIOport port(space);
    // SeaBIOS probes the port with a test pattern and leaves it there.
    checks.info(QStringLiteral("data register at boot %1").arg(hex(port.InByte(DataPort))));

    const auto write = [&](quint16 address, quint8 value) {
        port.setPortAddress(address);
        port.setPortData(value);
        port.WritePort();
    };

    write(ControlPort, ControlAllOff);
    for (quint8 value : {0x00, 0x01, 0x80, 0x55, 0xAA, 0x3C, 0xFF, 0x5A}) {
        write(DataPort, value);
        checks.check(QStringLiteral("WritePort 0x378 %1, data").arg(hex(value)), value,
                     port.InByte(DataPort));
    }

    // With 0x5A latched in the data register: every control bit, and input direction (bit 5),
    // under which the data register reads the undriven lines.
    struct ControlRow {
        quint8 written;
        quint8 control;
        quint8 data;
    };
    constexpr ControlRow controlRows[]{
        {ControlAllOff, 0xCB, 0x5A},
        {ControlAllOn, 0xC4, 0x5A},
        {ControlStrobeOn, 0xCA, 0x5A},
        {ControlAutoFeedOn, 0xC9, 0x5A},
        {ControlInitOn, 0xCF, 0x5A},
        {ControlSelectInOn, 0xC3, 0x5A},
        {0x00, 0xC0, 0x5A},
        {0x10, 0xD0, 0x5A},
        {0x20, 0xE0, 0xFF},
        {0x3F, 0xFF, 0xFF},
        {0xC4, 0xC4, 0x5A},
        {ControlAllOff, 0xCB, 0x5A},
    };
    for (const auto& row : controlRows) {
        write(ControlPort, row.written);
        const QString what = QStringLiteral("WritePort 0x37a %1").arg(hex(row.written));
        checks.check(what + QStringLiteral(", control"), row.control, port.InByte(ControlPort));
        checks.check(what + QStringLiteral(", data"), row.data, port.InByte(DataPort));
        // The high byte of the control write went to 0x37B, which keeps reading 0xFF.
        checks.check(what + QStringLiteral(", 0x37b"), 0xFF, port.InByte(NextPort));
    }

    // A 16-bit access reaches the address and the next one.
    space.outw(DataPort, 0x0B66);
    checks.check(QStringLiteral("outw 0x378 0x0b66, data"), 0x66, space.inw(DataPort) & 0xFF);
    checks.check(QStringLiteral("outw 0x378 0x0b66, control"), 0xCB, space.inw(ControlPort) & 0xFF);
    space.outw(StatusPort, 0x0400);
    checks.check(QStringLiteral("outw 0x379 0x0400, control"), 0xC4, space.inw(ControlPort) & 0xFF);
    checks.check(QStringLiteral("inw 0x37a, high byte from 0x37b"), 0xFF,
                 space.inw(ControlPort) >> 8);
    write(ControlPort, ControlAllOff);

    // ToggleBit reads the register and writes it back with one bit flipped; bits outside 0-7
    // write the byte back unchanged.
    write(DataPort, 0x5A);
    port.setPortData(0x00);
    quint8 expected = 0x5A;
    for (qint32 bit : {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 31, -1, 7}) {
        if (bit >= 0 && bit < 8)
            expected ^= quint8(1u << bit);
        port.ToggleBit(bit);
        checks.check(QStringLiteral("ToggleBit(%1) on 0x378, data").arg(bit), expected,
                     port.InByte(DataPort));
    }
    checks.check(QStringLiteral("ToggleBit leaves PortData"), 0x00, port.PortData());
    // On the control register the read-back carries bits 6-7 as 1 into the write.
    port.setPortAddress(ControlPort);
    port.ToggleBit(2);
    checks.check(QStringLiteral("ToggleBit(2) on 0x37a, control"), 0xCF, port.InByte(ControlPort));
    port.ToggleBit(2);
    checks.check(QStringLiteral("ToggleBit(2) again on 0x37a, control"), 0xCB,
                 port.InByte(ControlPort));

    // The registers hold what was written while nothing touches them.
    const quint8 data = port.InByte(DataPort);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    checks.check(QStringLiteral("after a 300 ms pause, data"), data, port.InByte(DataPort));
    checks.check(QStringLiteral("after a 300 ms pause, control"), 0xCB, port.InByte(ControlPort));
}

// --- The tester window, on the emulated port and on the recording model ---

/// Two windows driven with the same clicks: one over the emulated port, one over the model.
/// After each step the emulated registers, read with port input of our own, must show what the
/// model shows.
class TwinWindows {
public:
    /// The window over @p real (the direct space when null); the registers are read back with
    /// port input at @p base, the port that @p real reaches. Control bit 4 (interrupt enable,
    /// no pin) is left out where @p ignoreBit4: ppdev's claim sets it and cannot clear it.
    explicit TwinWindows(Checks& checks, IOSpace* real = nullptr, quint16 base = DataPort,
                         bool ignoreBit4 = false)
        : m_checks(checks)
        , m_base(base)
        , m_ignore(ignoreBit4 ? 0x10 : 0x00)
        , m_port(grantedSpace())
    {
        IOSpace& space = real ? *real : m_port;
        // Without a space of its own the part runs as root and takes the grant here.
        m_probe.emplace(base, 8, real || DirectIOSpace::grant(base, 8) == 0);
        m_real = std::make_unique<TForm1>(
            space, [this](const HandlerError& e) { m_realReports << e.message; });
        m_model = std::make_unique<TForm1>(
            m_recorder, [this](const HandlerError& e) { m_modelReports << e.message; });
        for (TForm1* form : forms()) {
            form->show();
            if (!QTest::qWaitForWindowExposed(form))
                m_checks.fail(QStringLiteral("window shown"), QStringLiteral("never exposed"));
        }
    }

    std::array<TForm1*, 2> forms() const { return {m_real.get(), m_model.get()}; }

    /// A real mouse click on the control named @p name in both windows, then the comparison.
    void click(const QString& name, const QString& step = {})
    {
        for (TForm1* form : forms()) {
            auto* button = form->findChild<QAbstractButton*>(name);
            if (!button) {
                m_checks.fail(name, QStringLiteral("no such control"));
                return;
            }
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            // A radio button takes clicks on its indicator and caption only.
            const QPoint where = qobject_cast<QRadioButton*>(button)
                                     ? QPoint(8, button->height() / 2)
                                     : button->rect().center();
            QTest::mouseClick(button, Qt::LeftButton, {}, where);
            if (clicked.count() != 1) {
                m_checks.fail(name, QStringLiteral("the click did not reach the control"));
                return;
            }
        }
        compare(step.isEmpty() ? name : step);
    }

    /// One tick of the running-light effect in both windows, as the timer delivers it.
    void tick(const QString& step)
    {
        for (TForm1* form : forms())
            form->dispatch([form] { form->Timer1Timer(); });
        compare(step);
    }

    /// The effect's ticks come from tick() only, so both windows see the same number.
    void holdTimers(bool hold)
    {
        for (TForm1* form : forms())
            form->Timer1()->blockSignals(hold);
    }

    void compare(const QString& step)
    {
        const auto state = [](unsigned data, unsigned control) {
            return QStringLiteral("data %1 control %2").arg(hex(data), hex(control));
        };
        // Input from the data register also reads the status register as the high byte; that
        // only moves the emulated handshake, which neither window reads.
        const unsigned data = m_probe->inw(m_base) & 0xFF;
        const unsigned control = m_probe->inw(quint16(m_base + 2)) & 0xFF & ~m_ignore;
        m_checks.check(
            step,
            state(m_recorder.readByte(DataPort), m_recorder.readByte(ControlPort) & ~m_ignore),
            state(data, control));
    }

    void checkNoReports()
    {
        m_checks.check(QStringLiteral("errors reported by the window on the emulated port"),
                       QString(), m_realReports.join(QLatin1String(" | ")));
        m_checks.check(QStringLiteral("errors reported by the window on the model"), QString(),
                       m_modelReports.join(QLatin1String(" | ")));
    }

    TForm1* real() const { return m_real.get(); }

private:
    Checks& m_checks;
    quint16 m_base;
    unsigned m_ignore;
    DirectIOSpace m_port;
    // The checks' own port input, apart from the window's: over the grant taken as root, or,
    // in a part that runs unprivileged, over the one its parent took for it.
    std::optional<DirectIOSpace> m_probe;
    ParallelPortModel m_recorder;
    QStringList m_realReports;
    QStringList m_modelReports;
    std::unique_ptr<TForm1> m_real;
    std::unique_ptr<TForm1> m_model;
};

void clickThrough(TwinWindows& windows);

void checkWindow(Checks& checks)
{
    // A state that no step of the window produces, so the start-up has to write both registers.
    DirectIOSpace space = grantedSpace();
    space.outw(ControlPort, TIOport::word(ControlAllOn));
    space.outw(DataPort, TIOport::word(0xA5));

    TwinWindows windows(checks);
    clickThrough(windows);
}

// Every action of the window, each compared with the model.
void clickThrough(TwinWindows& windows)
{
    windows.compare(QStringLiteral("start-up"));

    for (const auto& line : DataLines)
        windows.click(QStringLiteral("BtnLED%1").arg(line.bit + 1));
    windows.click(QStringLiteral("BtnLED1"), QStringLiteral("BtnLED1 again"));
    windows.click(QStringLiteral("BtnLED8"), QStringLiteral("BtnLED8 again"));

    for (const char* button : {"BtnStrobe", "BtnAutoF", "BtnInit", "BtnSLCT"})
        windows.click(QLatin1String(button));
    windows.click(QStringLiteral("BtnSLCT"), QStringLiteral("BtnSLCT again"));
    windows.click(QStringLiteral("BtnStrobe"));
    windows.click(QStringLiteral("BtnStrobe"), QStringLiteral("BtnStrobe again"));

    windows.click(QStringLiteral("BtnLED3"));
    windows.click(QStringLiteral("BtnLED5"));
    windows.click(QStringLiteral("BtnAllON"), QStringLiteral("BtnAllON (Liga todos)"));
    windows.click(QStringLiteral("BtnLED2"), QStringLiteral("BtnLED2 with all control lines on"));
    windows.click(QStringLiteral("BtnReset"), QStringLiteral("BtnReset (Reseta todos os LEDs)"));
    windows.click(QStringLiteral("BtnAllON"), QStringLiteral("BtnAllON again"));
    windows.click(QStringLiteral("BtnLED6"));
    windows.click(QStringLiteral("BtnAllOFF"), QStringLiteral("BtnAllOFF (Desliga todos)"));

    // Mode 1 long enough for the bit index (0-8) and the bar (1-16) to wrap around, mode 2
    // past the end of its pattern, and back to mode 1.
    windows.click(QStringLiteral("BtnLED4"));
    windows.holdTimers(true);
    windows.click(QStringLiteral("spBtnLEDs"), QStringLiteral("spBtnLEDs (effect on)"));
    for (int k = 1; k <= 20; ++k)
        windows.tick(QStringLiteral("mode 1 tick %1").arg(k));
    windows.click(QStringLiteral("RGmodo_1"), QStringLiteral("RGmodo_1 (mode 2)"));
    for (int k = 1; k <= 10; ++k)
        windows.tick(QStringLiteral("mode 2 tick %1").arg(k));
    windows.click(QStringLiteral("RGmodo_0"), QStringLiteral("RGmodo_0 (mode 1)"));
    for (int k = 1; k <= 5; ++k)
        windows.tick(QStringLiteral("mode 1 again tick %1").arg(k));
    windows.click(QStringLiteral("spBtnLEDs"), QStringLiteral("spBtnLEDs (effect off)"));
    windows.holdTimers(false);

    windows.checkNoReports();
}

// --- The port through ppdev, in parts that run as their own processes ---
//
// The root part starts each with the privileges a user would have (see spawnPart); a part
// that reads the registers back does so with port input over a grant its parent took for it
// before giving up root.

/// The emulated PC's configuration, from the kernel command line: "classic" (one port at
/// 0x378, lp loaded), "only278", "two" (0x278 and 0x3bc) or "lockdown".
QString configuration()
{
    QFile cmdline(QStringLiteral("/proc/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& word : cmdline.readAll().simplified().split(' ')) {
        if (word.startsWith("paralela.config="))
            return QString::fromLatin1(word.mid(int(std::strlen("paralela.config="))));
    }
    return {};
}

/// A line of /proc/self/status such as "CapEff", as its value.
QString statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name) + ':'))
            return QString::fromLatin1(line.mid(int(std::strlen(name)) + 1)).trimmed();
    }
    return {};
}

void checkNoCapability(Checks& checks, const QString& who)
{
    checks.check(who + QStringLiteral(": CapPrm"), QStringLiteral("0000000000000000"),
                 statusField("CapPrm"));
    checks.check(who + QStringLiteral(": CapEff"), QStringLiteral("0000000000000000"),
                 statusField("CapEff"));
}

QString portsSeen(const PortSurvey& survey)
{
    QStringList seen;
    for (const PortInfo& port : survey.ports)
        seen << QStringLiteral("%1 %2 %3")
                    .arg(port.device, port.base ? hex(*port.base) : QStringLiteral("-"),
                         port.deviceExists ? QStringLiteral("present") : QStringLiteral("missing"));
    return seen.join(QLatin1String(", "));
}

constexpr const char* StandInResult = "/tmp/standin.result";
constexpr quint8 StandInByte = 0x3C;

/// The programmer's stand-in, started by "Programar ATMEL" under the programmer's name: it
/// claims the port the tester handed over, writes StandInByte to the data register, lets go
/// and says how it went in StandInResult.
int standIn()
{
    PpdevFile device(QStringLiteral("/dev/parport0"), 5000);
    QString result;
    if (const int error = device.open()) {
        result = QStringLiteral("open: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    } else if (const int error = device.ioctl(PPCLAIM, nullptr)) {
        result = QStringLiteral("claim: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    } else {
        quint8 byte = StandInByte;
        const int written = device.ioctl(PPWDATA, &byte);
        device.ioctl(PPRELEASE, nullptr);
        result = written == 0 ? QStringLiteral("claimed and wrote")
                              : QStringLiteral("write: %1").arg(written);
    }
    device.close();
    QFile out{QLatin1String(StandInResult)};
    if (!out.open(QIODevice::WriteOnly) || out.write(result.toUtf8()) < 0)
        return 1;
    return 0;
}

/// The window over ppdev on the only port of the configuration, as an unprivileged member of
/// lp, against the model; @p base is where the port really is.
void checkPpdevWindow(Checks& checks, quint16 base, const QString& note)
{
    checks.check(QStringLiteral("running as user"), QStringLiteral("1000"),
                 QString::number(getuid()));
    checkNoCapability(checks, QStringLiteral("unprivileged part"));
    const PortSurvey survey = surveyPorts();
    checks.check(QStringLiteral("ports found"),
                 QStringLiteral("/dev/parport0 %1 present").arg(hex(base)), portsSeen(survey));
    checks.info(QStringLiteral("bus of parport0: ") + survey.ports.value(0).bus);
    const PortChoice choice = choosePort(survey);
    checks.check(QStringLiteral("port chosen without options"), QStringLiteral("/dev/parport0"),
                 choice.outcome == PortProblem::None ? choice.port.device
                                                      : QStringLiteral("none"));
    checks.check(QStringLiteral("what is said on standard error"), note, choice.note);

    // A state that no step of the window produces, so the start-up has to write both registers.
    DirectIOSpace probe(base, 8, true);
    probe.outw(quint16(base + 2), TIOport::word(ControlAllOn));
    probe.outw(base, TIOport::word(0xA5));

    PpdevIOSpace ppdev(std::make_unique<PpdevFile>(choice.port.device));
    checks.check(QStringLiteral("open /dev/parport0 as a member of lp"), QStringLiteral("opened"),
                 ppdev.open() ? QStringLiteral("opened")
                              : QString::fromLocal8Bit(std::strerror(ppdev.failure().error)));
    {
        TwinWindows windows(checks, &ppdev, base, true);
        clickThrough(windows);
    }
    if (base != DataPort)
        return;

    // "Programar ATMEL" idles the port and hands it over; the stand-in claims it and writes;
    // the next action takes the port back.
    QFile::remove(QLatin1String(StandInResult));
    const QString bin = QStringLiteral("/tmp/programmer-bin");
    QDir().mkpath(bin);
    QFile::link(QStringLiteral("/hw/hwtest-guest"), bin + QStringLiteral("/Vorpaxo.exe"));
    qputenv("PATH", bin.toLocal8Bit());
    QStringList reports;
    TForm1 form(ppdev, [&](const HandlerError& e) { reports << e.message; });
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        checks.fail(QStringLiteral("window shown"), QStringLiteral("never exposed"));
    form.findChild<QAbstractButton*>(QStringLiteral("BtnLED3"))->click();
    form.findChild<QAbstractButton*>(QStringLiteral("BtnATMEL"))->click();
    checks.check(QStringLiteral("port released after Programar ATMEL"), QStringLiteral("released"),
                 ppdev.isClaimed() ? QStringLiteral("claimed") : QStringLiteral("released"));
    QString result;
    for (int wait = 0; wait < 600 && result.isEmpty(); ++wait) {
        QFile in{QLatin1String(StandInResult)};
        if (in.open(QIODevice::ReadOnly))
            result = QString::fromUtf8(in.readAll());
        else
            QTest::qWait(50);
    }
    checks.check(QStringLiteral("the stand-in programmer on the handed-over port"),
                 QStringLiteral("claimed and wrote"), result);
    checks.check(QStringLiteral("data register after the stand-in"), StandInByte,
                 probe.inw(base) & 0xFF);
    form.findChild<QAbstractButton*>(QStringLiteral("BtnLED1"))->click();
    checks.check(QStringLiteral("claimed again by the next action, data"), 0x01,
                 probe.inw(base) & 0xFF);
    checks.check(QStringLiteral("errors reported around Programar ATMEL"), QString(),
                 reports.join(QLatin1String(" | ")));
}

void partPpdevWindow(Checks& checks)
{
    if (configuration() == QLatin1String("classic")) {
        QFile modules(QStringLiteral("/proc/modules"));
        const bool lp =
            modules.open(QIODevice::ReadOnly) && ('\n' + modules.readAll()).contains("\nlp ");
        checks.check(QStringLiteral("printer driver lp loaded"), QStringLiteral("yes"),
                     lp ? QStringLiteral("yes") : QStringLiteral("no"));
        checkPpdevWindow(checks, DataPort, QString());
    } else {
        checkPpdevWindow(checks, 0x278,
                         QStringLiteral("using parport0 at 0x278 in place of 0x378"));
    }
}

void partNotInLp(Checks& checks)
{
    PpdevIOSpace ppdev(std::make_unique<PpdevFile>(QStringLiteral("/dev/parport0")));
    checks.check(QStringLiteral("open by a user not in lp"), QStringLiteral("refused"),
                 ppdev.open() ? QStringLiteral("opened") : QStringLiteral("refused"));
    checks.check(QStringLiteral("its errno"), QString::number(EACCES),
                 QString::number(ppdev.failure().error));
    const QString advice =
        advise(problemOf(ppdev.failure(), QStringLiteral("/dev/parport0"), loginLacksLp()));
    checks.check(QStringLiteral("the remedy names adduser"), QStringLiteral("yes"),
                 advice.contains(QLatin1String("sudo adduser $USER lp")) ? QStringLiteral("yes")
                                                                         : advice);
}

void partDirect(Checks& checks)
{
    // As main does for --direct: the grant first, then every capability dropped.
    checks.check(QStringLiteral("--direct grant as root"), QStringLiteral("0"),
                 QString::number(DirectIOSpace::grant(DataPort, 4)));
    checks.check(QStringLiteral("capabilities dropped"), QStringLiteral("0"),
                 QString::number(dropAllCapabilities()));
    checkNoCapability(checks, QStringLiteral("after the drop"));
    DirectIOSpace space(DataPort, 4, true);
    TIOport port(space);
    port.OutWord(ControlPort, ControlAllOff);
    port.OutWord(DataPort, 0x99);
    checks.check(QStringLiteral("the granted port still answers, data"), 0x99,
                 port.InByte(DataPort));
    checks.check(QStringLiteral("the granted port still answers, control"), 0xCB,
                 port.InByte(ControlPort));
    checks.check(QStringLiteral("asking for another port after the drop"), QString::number(EPERM),
                 QString::number(DirectIOSpace::grant(0x278, 4)));

    // Code that Qt loads from a user's plugin folder now runs without any capability.
    QFile::remove(QStringLiteral("/tmp/capcheck-style"));
    delete QStyleFactory::create(QStringLiteral("capcheck"));
    QFile report(QStringLiteral("/tmp/capcheck-style"));
    checks.check(
        QStringLiteral("a plugin from QT_PLUGIN_PATH runs with"),
        QStringLiteral("CapPrm: 0000000000000000 | CapEff: 0000000000000000"),
        report.open(QIODevice::ReadOnly)
            ? QString::fromLatin1(report.readAll()).trimmed().replace('\n', QLatin1String(" | "))
            : QStringLiteral("the plugin did not run"));
}

void partTwoPorts(Checks& checks)
{
    const PortSurvey survey = surveyPorts();
    checks.check(QStringLiteral("ports found"),
                 QStringLiteral("/dev/parport0 0x278 present, /dev/parport1 0x3bc present"),
                 portsSeen(survey));
    const PortChoice choice = choosePort(survey);
    checks.check(QStringLiteral("no port chosen without options"),
                 QString::number(PortProblem::Ambiguous), QString::number(choice.outcome));
    const QString advice = advise(problemOf(choice, survey));
    checks.check(QStringLiteral("the advice names --port"), QStringLiteral("yes"),
                 advice.contains(QLatin1String("--port /dev/parport0")) ? QStringLiteral("yes")
                                                                        : advice);
    QProcess list;
    list.start(QStringLiteral("/hw/tester-paralela"), {QStringLiteral("--list-ports")});
    list.waitForFinished(60000);
    const QString out = QString::fromLocal8Bit(list.readAllStandardOutput());
    checks.info(QStringLiteral("--list-ports: ") +
                QString(out).replace('\n', QLatin1String(" | ")));
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    checks.check(QStringLiteral("--list-ports lists both"), QStringLiteral("2 yes yes"),
                 QStringLiteral("%1 %2 %3")
                     .arg(lines.size())
                     .arg(lines.value(0).startsWith(QLatin1String("/dev/parport0")) &&
                                  lines.value(0).contains(QLatin1String("0x278"))
                              ? QStringLiteral("yes")
                              : lines.value(0))
                     .arg(lines.value(1).startsWith(QLatin1String("/dev/parport1")) &&
                                  lines.value(1).contains(QLatin1String("0x3bc"))
                              ? QStringLiteral("yes")
                              : lines.value(1)));
    // The kernel's modes of each port, readably, and the driver behind it.
    checks.check(QStringLiteral("--list-ports shows modes and driver"), QStringLiteral("yes yes"),
                 QStringLiteral("%1 %2").arg(
                     out.count(QLatin1String("SPP, PS/2 bidirectional")) == 2 ? "yes" : "no",
                     out.count(QLatin1String("(parport_pc)")) == 2 ? "yes" : "no"));
    checks.check(QStringLiteral("--list-ports exit status"), QStringLiteral("0"),
                 QString::number(list.exitCode()));
}

void partLockdown(Checks& checks)
{
    checks.check(QStringLiteral("lockdown mode"), QStringLiteral("integrity"), lockdownMode());
    const int error = DirectIOSpace::grant(DataPort, 4);
    checks.check(QStringLiteral("--direct grant under lockdown, as root"), QString::number(EPERM),
                 QString::number(error));
    const PortProblem problem = directProblem(error, lockdownMode());
    checks.check(QStringLiteral("reported as lockdown"),
                 QString::number(PortProblem::DirectLockdown), QString::number(problem.kind));
    checks.info(QStringLiteral("advice: ") + advise(problem));
    // ppdev is not affected; with no port input allowed, the registers are read through it.
    PpdevIOSpace ppdev(std::make_unique<PpdevFile>(QStringLiteral("/dev/parport0")));
    TIOport port(ppdev);
    port.OutWord(ControlPort, ControlInitOn);
    port.OutWord(DataPort, 0x5A);
    checks.check(QStringLiteral("ppdev under lockdown, data"), 0x5A, port.InByte(DataPort));
    checks.check(QStringLiteral("ppdev under lockdown, control"), 0xC0 | ControlInitOn,
                 port.InByte(ControlPort));
}

/// The twelve output levels of the registers @p data and @p control, "1" for high, in the
/// order the VCD names them: D0-D7, nStrobe, nAutoFd, nInit, nSelectIn.
QString outputLevels(quint8 data, quint8 control)
{
    QString levels;
    for (int bit = 0; bit < 8; ++bit)
        levels += QLatin1Char(data >> bit & 1 ? '1' : '0');
    for (const auto& line : ControlLines)
        levels += QLatin1Char(bool(control >> line.bit & 1) != line.inverted ? '1' : '0');
    return levels;
}

/// Passes the tester's accesses on to @p port and, after every write, reads the registers with
/// port input of its own through @p probe, as the levels they give.
class ProbedSpace final : public IOSpace {
public:
    ProbedSpace(IOSpace& port, DirectIOSpace& probe)
        : m_port(port)
        , m_probe(probe)
    {
    }

    void outw(quint16 address, quint16 word) override
    {
        m_port.outw(address, word);
        states << outputLevels(quint8(m_probe.inw(DataPort)), quint8(m_probe.inw(ControlPort)));
    }
    quint16 inw(quint16 address) override { return m_port.inw(address); }
    void release() override { m_port.release(); }
    bool readsHardware(quint16 address) const override { return m_port.readsHardware(address); }

    QStringList states;

private:
    IOSpace& m_port;
    DirectIOSpace& m_probe;
};

/// The real tester's session over ppdev with the view and the VCD, as tester-paralela --pins
/// --vcd builds it, driven by clicks. After every write the registers are read with port input
/// of our own, and the VCD goes to the console for the host to read back with sigrok-cli:
///   hw: info pins-state <12 levels>     what the registers held after each write
///   hw: info vcd <line>                 the recording, line by line
void partPinsVcd(Checks& checks)
{
    DirectIOSpace probe(DataPort, 8, true);
    PpdevIOSpace ppdev(std::make_unique<PpdevFile>(QStringLiteral("/dev/parport0")));
    ProbedSpace probed(ppdev, probe);
    const QString path = QStringLiteral("/tmp/pins.vcd");
    QString error;
    auto vcd = VcdWriter::open(path, &error);
    if (!vcd) {
        checks.fail(QStringLiteral("--vcd opened"), error);
        return;
    }
    QStringList reports;
    QStringList states;
    {
        TesterSession session(
            probed, [&reports](const HandlerError& e) { reports << e.message; }, true, nullptr,
            std::move(vcd));
        // The recording starts from the levels the start-up left.
        probed.states = probed.states.mid(probed.states.size() - 1);
        session.show();
        if (!QTest::qWaitForWindowExposed(session.pinView()))
            checks.fail(QStringLiteral("pin view shown"), QStringLiteral("never exposed"));
        for (const char* name : {"BtnLED3", "BtnLED6", "BtnSLCT", "BtnLED1", "BtnAllON", "BtnLED8",
                                 "BtnInit", "BtnReset"}) {
            auto* button = session.form().findChild<QAbstractButton*>(QLatin1String(name));
            if (!button) {
                checks.fail(QStringLiteral("button"), QLatin1String(name));
                return;
            }
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::qWait(30); // a poll or two of the view between clicks
            QString shown;
            for (int pin : OutputPins)
                shown += QLatin1Char(session.pinView()->shownLevel(pin) ? '1' : '0');
            checks.check(QStringLiteral("view after %1").arg(QLatin1String(name)),
                         probed.states.value(probed.states.size() - 1), shown);
        }
        checks.check(QStringLiteral("view: every output follows"), QString(),
                     session.pinView()->explanation());
        // ppdev reads the control register back from the driver's copy: the view says so.
        const QString note = session.pinView()->readBackNote();
        checks.check(QStringLiteral("view: control lines shown as written"), QStringLiteral("yes"),
                     note.contains(QLatin1String("Pins 1, 14, 16, 17 show what was written"))
                         ? QStringLiteral("yes")
                         : note);
        checks.check(QStringLiteral("recording complete"), QStringLiteral("yes"),
                     session.finish() ? QStringLiteral("yes") : QStringLiteral("no"));
        states = probed.states;
    }
    checks.check(QStringLiteral("pins-vcd reports"), QString(), reports.join(QLatin1Char('|')));
    for (const QString& state : states)
        checks.info(QStringLiteral("pins-state ") + state);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        checks.fail(QStringLiteral("vcd read"), file.errorString());
        return;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            checks.info(QStringLiteral("vcd ") + QString::fromUtf8(line));
    }
}

/// The program itself, tester-paralela --pins --vcd, over ppdev: its start-up idles the port,
/// SIGTERM closes it as "Sair" does, and its recording ends at the registers read here.
void partPinsProcess(Checks& checks)
{
    DirectIOSpace probe(DataPort, 8, true);
    const QString path = QStringLiteral("/tmp/process.vcd");
    QProcess tester;
    tester.start(QStringLiteral("/hw/tester-paralela"),
                 {QStringLiteral("--pins"), QStringLiteral("--vcd"), path});
    if (!tester.waitForStarted(60000)) {
        checks.fail(QStringLiteral("tester-paralela --pins --vcd started"), tester.errorString());
        return;
    }
    // Ready once its recording has the levels the start-up left.
    const auto recorded = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!recorded().contains("$dumpvars") || !recorded().endsWith("$end\n")) {
        if (std::chrono::steady_clock::now() > deadline || tester.state() == QProcess::NotRunning) {
            checks.fail(QStringLiteral("tester-paralela --pins --vcd recording"),
                        QStringLiteral("no initial levels; stderr: ") +
                            QString::fromLocal8Bit(tester.readAllStandardError()));
            tester.kill();
            tester.waitForFinished(10000);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const QString registers =
        outputLevels(quint8(probe.inw(DataPort)), quint8(probe.inw(ControlPort)));
    tester.terminate();
    tester.waitForFinished(60000);
    checks.check(QStringLiteral("tester-paralela --pins --vcd after SIGTERM, exit status"),
                 QStringLiteral("143"), QString::number(tester.exitCode()));
    QString levels; // the twelve outputs' last values in the recording
    QMap<QByteArray, char> last;
    const QList<QByteArray> lines = recorded().split('\n');
    for (const QByteArray& line : lines) {
        if (line.size() == 2 && (line[0] == '0' || line[0] == '1'))
            last[line.mid(1)] = line[0];
    }
    for (char id = 'a'; id <= 'l'; ++id)
        levels += QLatin1Char(last.value(QByteArray(1, id), '?'));
    checks.check(QStringLiteral("its recording ends at the registers read"), registers, levels);
    checks.check(QStringLiteral("its recording names the inputs"), QStringLiteral("yes"),
                 recorded().contains("$var wire 1 q pin15_nError $end") ? QStringLiteral("yes")
                                                                        : QStringLiteral("no"));
    checks.check(QStringLiteral("its recording ends with its end time"), QStringLiteral("yes"),
                 lines.size() >= 2 && lines.at(lines.size() - 2).startsWith('#')
                     ? QStringLiteral("yes")
                     : QString::fromLatin1(lines.value(lines.size() - 2)));
}

/// tester-paralela --self-test norton (with @p extra options) as a process, while this program
/// reads the data register with port input of its own as fast as it can: the emulated port
/// has nothing plugged in, so the test finds no plug; the walk must still reach the data
/// register, and both registers must be back afterwards.
void checkSelfTestProcess(Checks& checks, const QString& mode, const QStringList& extra,
                          bool controlKept)
{
    DirectIOSpace probe(DataPort, 8, true);
    // A state of the registers the test must give back: D5 and D7 lit, the control lines idle.
    probe.outw(ControlPort, ControlAllOff * 0x101);
    probe.outw(DataPort, 0xA0A0);
    const auto registers = [&probe] {
        return QStringLiteral("data %1 control %2")
            .arg(hex(quint8(probe.inw(DataPort))), hex(quint8(probe.inw(StatusPort) >> 8)));
    };
    const QString before = registers();

    const QString out = QStringLiteral("/tmp/self-test.out");
    QStringList args{QStringLiteral("--self-test"), QStringLiteral("norton")};
    args += extra;
    std::vector<QByteArray> words{QByteArray("/hw/tester-paralela")};
    for (const QString& arg : args)
        words.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open("/tmp/self-test.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            _exit(93);
        execv(argv[0], argv.data());
        _exit(94);
    }
    // Every value the data register took, in order, each once per stretch.
    QList<quint8> seen{quint8(probe.inw(DataPort))};
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        const auto data = quint8(probe.inw(DataPort));
        if (data != seen.last())
            seen << data;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            break;
        if (ended < 0 || std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            checks.fail(QStringLiteral("%1: the tester ended").arg(mode), QStringLiteral("no"));
            return;
        }
    }
    const QString after = registers();
    checks.check(QStringLiteral("%1: exit status").arg(mode), QStringLiteral("1"),
                 QString::number(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
    QFile printed(out);
    const QStringList lines =
        printed.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(printed.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            : QStringList();
    checks.check(QStringLiteral("%1: its last line").arg(mode),
                 QStringLiteral("no plug found: no input follows any output (is the norton plug "
                                "fitted?)"),
                 lines.value(lines.size() - 1));
    // A walking one over D0-D4, then a walking zero, on the bits D5 and D7 kept; then back.
    const QList<quint8> walk{0xA0, 0xA1, 0xA2, 0xA4, 0xA8, 0xB0,
                             0xBE, 0xBD, 0xBB, 0xB7, 0xAF, 0xA0};
    QStringList seenText;
    for (const quint8 value : seen)
        seenText << hex(value);
    QStringList walkText;
    for (const quint8 value : walk)
        walkText << hex(value);
    checks.check(QStringLiteral("%1: the data register's values, read here").arg(mode),
                 walkText.join(QLatin1Char(' ')), seenText.join(QLatin1Char(' ')));
    if (controlKept) {
        checks.check(QStringLiteral("%1: the registers afterwards").arg(mode), before, after);
    } else {
        // ppdev's claim sets the control register to the driver's default before the test
        // reads it: the data register is given back, and control as the claim left it.
        checks.check(QStringLiteral("%1: the data register afterwards").arg(mode),
                     before.left(before.indexOf(QLatin1String(" control"))),
                     after.left(after.indexOf(QLatin1String(" control"))));
        checks.info(QStringLiteral("%1: before %2, after %3").arg(mode, before, after));
        checks.check(QStringLiteral("%1: control bits 0-3 and 5 afterwards, as the claim sets them")
                         .arg(mode),
                     0x0C, quint8(probe.inw(StatusPort) >> 8) & 0x2F);
    }
}

void partSelfTest(Checks& checks)
{
    std::vector<gid_t> groups(16);
    const int count = getgroups(int(groups.size()), groups.data());
    checks.check(QStringLiteral("self-test runs as a member of lp, not root"),
                 QStringLiteral("yes"),
                 getuid() != 0 && count > 0 &&
                         std::find(groups.begin(), groups.begin() + count, gid_t(7)) !=
                             groups.begin() + count
                     ? QStringLiteral("yes")
                     : QStringLiteral("no"));
    checkSelfTestProcess(checks, QStringLiteral("--self-test norton over ppdev"), {}, false);
}

void partSelfTestDirect(Checks& checks)
{
    checkSelfTestProcess(checks, QStringLiteral("--self-test norton --direct"),
                         {QStringLiteral("--direct")}, true);
}

qint64 msSince(std::chrono::steady_clock::time_point start)
{
    return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count());
}

/// The longest time, in ms, that the event loop was held at once over @p seconds, with
/// @p click done every 200 ms.
qint64 longestHold(int seconds, const std::function<void()>& click = {})
{
    qint64 longest = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (int k = 0; std::chrono::steady_clock::now() < end; ++k) {
        const auto before = std::chrono::steady_clock::now();
        QTest::qWait(20);
        longest = std::max(longest, msSince(before) - 20);
        if (click && k % 10 == 9)
            click();
    }
    return longest;
}

// --- --direct: what the tester starts never has the port grant ---

constexpr const char* ProbeDir = "/tmp/probes";

sigjmp_buf g_probeJump;

void probeFault(int)
{
    siglongjmp(g_probeJump, 1);
}

/// Whether a port input at 0x378 faults in this process.
QString portAccess()
{
    struct sigaction action {};
    action.sa_handler = probeFault;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    if (sigsetjmp(g_probeJump, 1) != 0)
        return QStringLiteral("faulted");
    const unsigned byte = inb(DataPort);
    return QStringLiteral("read %1").arg(hex(byte));
}

void writeProbe(const QString& route, const QString& when, const QString& result)
{
    // Written aside and renamed into place: the tester's checks poll for the file, and must
    // never read it between its creation and its text (they read "" now and then).
    QSaveFile out(QStringLiteral("%1/%2.%3").arg(QLatin1String(ProbeDir), route, when));
    if (out.open(QIODevice::WriteOnly)) {
        out.write(result.toUtf8());
        out.commit();
    }
}

/// A program started by the --direct tester (the programmer, wine, xdg-open): tries the port
/// at once, and again once the tester has ended, and writes what it found under ProbeDir.
int probe(const QString& route)
{
    writeProbe(route, QStringLiteral("during"), portAccess());
    const pid_t tester = pid_t(qEnvironmentVariableIntValue("PARALELA_PROBE_TESTER"));
    for (int wait = 0; wait < 1200 && tester > 0 && (::kill(tester, 0) == 0 || errno != ESRCH);
         ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    writeProbe(route, QStringLiteral("after"), portAccess());
    return 0;
}

/// As the tester does with --direct: a launcher first, then the grant, the capabilities
/// dropped and starting programs forbidden; then every route by which a program could be
/// started. The programs probe the port themselves (probe()); the main process reads them.
void partDirectLaunch(Checks& checks)
{
    QDir().mkpath(QLatin1String(ProbeDir));
    qputenv("PARALELA_PROBE_TESTER", QByteArray::number(getpid()));
    checks.check(QStringLiteral("launcher started"), QStringLiteral("0"),
                 QString::number(Launcher::start(dropAllCapabilities)));
    checks.check(QStringLiteral("--direct grant"), QStringLiteral("0"),
                 QString::number(DirectIOSpace::grant(DataPort, 4)));
    checks.check(QStringLiteral("capabilities dropped"), QStringLiteral("0"),
                 QString::number(dropAllCapabilities()));
    checks.check(QStringLiteral("starting programs forbidden"), QStringLiteral("0"),
                 QString::number(Launcher::forbidStartingPrograms()));
    checks.check(QStringLiteral("the tester's own port access"), QStringLiteral("read 0x"),
                 portAccess().left(7));

    // The programmer, an ELF program, along PATH.
    const QString elf = QStringLiteral("/tmp/direct-elf");
    QDir().mkpath(elf);
    QFile::link(QStringLiteral("/hw/hwtest-guest"), elf + QStringLiteral("/Vorpaxo.exe"));
    QString error;
    try {
        Programmer::start(Programmer::find(QStringLiteral("/nonexistent"), elf));
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    checks.check(QStringLiteral("route programmer (ELF) started"), QString(), error);

    // The programmer as a Windows program, through a wine stand-in.
    const QString windows = QStringLiteral("/tmp/direct-wine");
    QDir().mkpath(windows);
    QFile exe(windows + QStringLiteral("/Vorpaxo.exe"));
    if (exe.open(QIODevice::WriteOnly))
        exe.write("MZ not really a Windows program");
    exe.close();
    QFile::link(QStringLiteral("/hw/hwtest-guest"), windows + QStringLiteral("/wine"));
    error.clear();
    try {
        Programmer::start(Programmer::find(QStringLiteral("/nonexistent"), windows));
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    checks.check(QStringLiteral("route wine started"), QString(), error);

    // A link opened from the process (as a live link in a box would be), with an xdg-open
    // stand-in first on PATH: nothing may start.
    const QString links = QStringLiteral("/tmp/direct-links");
    QDir().mkpath(links);
    QFile::link(QStringLiteral("/hw/hwtest-guest"), links + QStringLiteral("/xdg-open"));
    qputenv("PATH", (links + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    checks.check(QStringLiteral("route link: opened"), QStringLiteral("no"),
                 QDesktopServices::openUrl(QUrl(QStringLiteral("https://example.org/")))
                     ? QStringLiteral("yes")
                     : QStringLiteral("no"));
    checks.check(QStringLiteral("route link: QProcess::startDetached"), QStringLiteral("no"),
                 QProcess::startDetached(links + QStringLiteral("/xdg-open"), {})
                     ? QStringLiteral("yes")
                     : QStringLiteral("no"));

    // A plugin that forks, as code loaded into the process would.
    const pid_t child = fork();
    if (child == 0) {
        writeProbe(QStringLiteral("plugin"), QStringLiteral("during"), portAccess());
        _exit(0);
    }
    checks.check(QStringLiteral("route plugin fork"), QString::number(EPERM),
                 child < 0 ? QString::number(errno) : QStringLiteral("forked"));
    if (child > 0)
        waitpid(child, nullptr, 0);
    // Give the programs started above time to probe while this process runs.
    for (int wait = 0; wait < 400; ++wait) {
        if (QFile::exists(QStringLiteral("%1/Vorpaxo.exe.during").arg(QLatin1String(ProbeDir))) &&
            QFile::exists(QStringLiteral("%1/wine.during").arg(QLatin1String(ProbeDir))))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

/// After partDirectLaunch has ended: what every program it started found, while it ran and
/// after.
void checkDirectLaunchProbes(Checks& checks)
{
    const auto read = [](const QString& name) {
        QFile in(QStringLiteral("%1/%2").arg(QLatin1String(ProbeDir), name));
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll())
                                            : QStringLiteral("nothing");
    };
    for (const char* route : {"Vorpaxo.exe", "wine"}) {
        const QString name = QLatin1String(route);
        checks.check(QStringLiteral("route %1: port access while the tester runs").arg(name),
                     QStringLiteral("faulted"), read(name + QStringLiteral(".during")));
        QString after;
        for (int wait = 0; wait < 400 && (after = read(name + QStringLiteral(".after"))) ==
                                             QLatin1String("nothing");
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        checks.check(QStringLiteral("route %1: port access after the tester ended").arg(name),
                     QStringLiteral("faulted"), after);
    }
    checks.check(QStringLiteral("route link: a program started"), QStringLiteral("nothing"),
                 read(QStringLiteral("xdg-open.during")));
    checks.check(QStringLiteral("route plugin: a child ran"), QStringLiteral("nothing"),
                 read(QStringLiteral("plugin.during")));
}

/// The port's holder for partBusyPort: claims the port, says so ('y' or 'n') on descriptor 4,
/// and keeps the port until descriptor 3 closes, or 60 s at most, so that a window stuck on the
/// port cannot hang the PC.
int holdPort()
{
    const int fd = ::open("/dev/parport0", O_RDWR | O_CLOEXEC);
    const char said = fd >= 0 && ::ioctl(fd, PPCLAIM) == 0 ? 'y' : 'n';
    if (::write(4, &said, 1) != 1)
        return 3;
    ::close(4);
    pollfd wait{3, POLLIN, 0};
    while (::poll(&wait, 1, 60000) < 0 && errno == EINTR) {
    }
    ::ioctl(fd, PPRELEASE);
    return 0;
}

/// The device file, with a count of the claims that reach the driver.
class CountedClaims final : public PpdevDevice {
public:
    explicit CountedClaims(std::unique_ptr<PpdevDevice> device)
        : m_device(std::move(device))
    {
    }
    int open() override { return m_device->open(); }
    void close() override { m_device->close(); }
    int ioctl(unsigned long request, void* argument) override
    {
        if (request == PPCLAIM)
            ++claims;
        return m_device->ioctl(request, argument);
    }

    int claims = 0;

private:
    std::unique_ptr<PpdevDevice> m_device;
};

/// Another program holds the port while the effect runs: the window answers every click at
/// once, says once that the port is busy, and drives the port again after the holder lets go,
/// without a restart.
void partBusyPort(Checks& checks)
{
    DirectIOSpace probe(DataPort, 8, true);
    auto counted =
        std::make_unique<CountedClaims>(std::make_unique<PpdevFile>(QStringLiteral("/dev/parport0")));
    CountedClaims& device = *counted;
    PpdevIOSpace ppdev(std::move(counted));
    QStringList reports;
    // As the tester reports: a refusal within the same busy spell is not said again.
    TForm1 form(ppdev, [&](const HandlerError& e) {
        if (!ppdev.failure().repeated)
            reports << e.message + QStringLiteral(" (stage %1, errno %2)")
                                       .arg(int(ppdev.failure().stage))
                                       .arg(ppdev.failure().error);
    });
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        checks.fail(QStringLiteral("busy: window shown"), QStringLiteral("never exposed"));
    // The effect runs; the port is handed over, and the holder takes it before the window's
    // next tick can (nothing here returns to the event loop until it has).
    form.findChild<QAbstractButton*>(QStringLiteral("spBtnLEDs"))->click();
    checks.info(QStringLiteral("busy: on the free port the event loop was held up to %1 ms")
                    .arg(longestHold(1)));
    ppdev.release();

    // The holder: claims the port and keeps it until its pipe closes.
    int told[2];
    int ready[2];
    if (pipe2(told, O_CLOEXEC) != 0 || pipe2(ready, O_CLOEXEC) != 0) {
        checks.fail(QStringLiteral("busy: pipes"), QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    std::fflush(stdout);
    // A program of its own, so that it shares no open file with the window's process.
    const pid_t holder = fork();
    if (holder == 0) {
        if (dup2(told[0], 3) < 0 || dup2(ready[1], 4) < 0 || fcntl(3, F_SETFD, 0) != 0 ||
            fcntl(4, F_SETFD, 0) != 0)
            _exit(3);
        char* const argv[] = {const_cast<char*>("/hw/hwtest-guest"),
                              const_cast<char*>("--hold-port"), nullptr};
        execv(argv[0], argv);
        _exit(4);
    }
    ::close(told[0]);
    ::close(ready[1]);
    char said = 'n';
    while (::read(ready[0], &said, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    checks.check(QStringLiteral("busy: a second process claims the port"), QStringLiteral("y"),
                 QString(QLatin1Char(said)));

    // Four seconds of the effect on the held port, over a back-off and the claim after it:
    // how long the event loop is held at a time, and how long "Envia" takes, every 200 ms.
    const int claimsBefore = device.claims;
    qint64 longestClick = 0;
    QAbstractButton* send = form.findChild<QAbstractButton*>(QStringLiteral("spBtnEscrever"));
    const qint64 longestGap = longestHold(4, [&] {
        const auto start = std::chrono::steady_clock::now();
        send->click();
        longestClick = std::max(longestClick, msSince(start));
    });
    checks.info(QStringLiteral("busy: the event loop was held up to %1 ms at a time, a click "
                               "took up to %2 ms")
                    .arg(longestGap)
                    .arg(longestClick));
    // What keeps the window answering is counted, not timed: each claim of the busy port
    // waits out its bound (50 ms), so the window asks at most once per back-off of 3 s, while
    // the effect's ticks and the clicks come every few tens of ms (one click took 117 ms on an
    // emulated PC of a busy host, so a limit of 100 ms failed now and then). The time is
    // checked only against a claim that never gives up.
    const int claims = device.claims - claimsBefore;
    // One claim when the port is found busy and one after the 3 s back-off, and one to spare.
    const int allowed = 3;
    checks.check(QStringLiteral("busy: claims of the held port in 4 s, at most %1").arg(allowed),
                 QStringLiteral("yes"),
                 claims <= allowed ? QStringLiteral("yes") : QString::number(claims));
    checks.check(QStringLiteral("busy: every click answered within a second"),
                 QStringLiteral("yes"),
                 std::max(longestGap, longestClick) < 1000
                     ? QStringLiteral("yes")
                     : QStringLiteral("%1 ms").arg(std::max(longestGap, longestClick)));
    checks.check(QStringLiteral("busy: reports while the port is held"),
                 QStringLiteral("Privileged instruction (stage %1, errno %2)")
                     .arg(int(PpdevIOSpace::Stage::Claim))
                     .arg(EINTR),
                 reports.join(QLatin1String(" | ")));

    // The holder lets go; the running effect takes the port back by itself.
    ::close(told[1]);
    int status = 0;
    while (waitpid(holder, &status, 0) < 0 && errno == EINTR) {
    }
    checks.check(QStringLiteral("busy: the holder let go and ended"), QStringLiteral("0"),
                 QString::number(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
    bool claimed = false;
    for (int wait = 0; wait < 200 && !claimed; ++wait) {
        QTest::qWait(50);
        claimed = ppdev.isClaimed();
    }
    checks.check(QStringLiteral("busy: claimed again after the holder let go"),
                 QStringLiteral("yes"), claimed ? QStringLiteral("yes") : QStringLiteral("no"));
    // Stopped, and a byte sent: the port does what the window says again.
    form.findChild<QAbstractButton*>(QStringLiteral("spBtnLEDs"))->click();
    form.findChild<QLineEdit*>(QStringLiteral("edCont"))->setText(QStringLiteral("$5A"));
    send->click();
    checks.check(QStringLiteral("busy: data register after Envia on the freed port"), 0x5A,
                 probe.inw(DataPort) & 0xFF);
    checks.check(QStringLiteral("busy: reports in all"), QStringLiteral("1"),
                 QString::number(reports.size()));
}

struct Part {
    const char* name;
    void (*run)(Checks&);
};
constexpr Part Parts[]{
    {"ppdev-window", partPpdevWindow},
    {"not-in-lp", partNotInLp},
    {"direct", partDirect},
    {"two-ports", partTwoPorts},
    {"lockdown", partLockdown},
    {"pins-vcd", partPinsVcd},
    {"pins-process", partPinsProcess},
    {"busy-port", partBusyPort},
    {"direct-launch", partDirectLaunch},
    {"self-test", partSelfTest},
    {"self-test-direct", partSelfTestDirect},
};

constexpr gid_t LpGroup = 7;

/// Runs this program's part @p name as @p uid with the groups @p groups, with the port
/// addresses from @p grantBase (8 of them) granted beforehand unless it is 0. Returns its
/// exit status.
int spawnPart(const char* name, uid_t uid, std::initializer_list<gid_t> groups, quint16 grantBase)
{
    std::fflush(stdout);
    const std::vector<gid_t> list(groups);
    const pid_t child = fork();
    if (child == 0) {
        if (grantBase != 0 && ioperm(grantBase, 8, 1) != 0)
            _exit(90);
        if (uid != 0) {
            if (setgroups(list.size(), list.data()) != 0 || setgid(uid) != 0 || setuid(uid) != 0)
                _exit(91);
        }
        char* const argv[] = {const_cast<char*>("/hw/hwtest-guest"), const_cast<char*>("--part"),
                              const_cast<char*>(name), nullptr};
        execv(argv[0], argv);
        _exit(92);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void runPart(Checks& checks, const char* name, uid_t uid, std::initializer_list<gid_t> groups,
             quint16 grantBase)
{
    checks.check(QStringLiteral("part %1 exit status").arg(QLatin1String(name)),
                 QStringLiteral("0"), QString::number(spawnPart(name, uid, groups, grantBase)));
}

template <typename Part> void run(Checks& checks, const char* name, Part part)
{
    try {
        part(checks);
    } catch (const std::exception& e) {
        checks.fail(QLatin1String(name), QStringLiteral("stopped: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!insideEmulatedPc()) {
        std::fprintf(stderr,
                     "hwtest-guest: refusing to use I/O ports outside the emulated PC "
                     "(its kernel command line carries %s)\n",
                     GuestCmdlineMarker);
        return 2;
    }
    if (qEnvironmentVariableIsSet("PARALELA_PROBE_TESTER")) {
        const QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
        if (name == QLatin1String("Vorpaxo.exe") || name == QLatin1String("wine") ||
            name == QLatin1String("xdg-open"))
            return probe(name);
    }
    if (QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() == QLatin1String("Vorpaxo.exe"))
        return standIn();
    if (argc == 2 && std::strcmp(argv[1], "--hold-port") == 0)
        return holdPort();

    QApplication app(argc, argv);
    Checks checks;
    if (argc == 3 && std::strcmp(argv[1], "--part") == 0) {
        for (const Part& part : Parts) {
            if (std::strcmp(part.name, argv[2]) == 0)
                run(checks, part.name, part.run);
        }
        checks.summary();
        return checks.failed() == 0 ? 0 : 1;
    }

    const QString config = configuration();
    checks.info(QStringLiteral("configuration ") + config);
    if (config == QLatin1String("classic")) {
        run(checks, "registers", checkRegisters);
        run(checks, "window", checkWindow);
        runPart(checks, "ppdev-window", 1000, {LpGroup}, DataPort);
        runPart(checks, "not-in-lp", 1001, {}, 0);
        runPart(checks, "direct", 0, {}, 0);
        runPart(checks, "pins-vcd", 1000, {LpGroup}, DataPort);
        runPart(checks, "pins-process", 1000, {LpGroup}, DataPort);
        runPart(checks, "busy-port", 1000, {LpGroup}, DataPort);
        runPart(checks, "direct-launch", 0, {}, 0);
        run(checks, "direct-launch probes", checkDirectLaunchProbes);
        runPart(checks, "self-test", 1000, {LpGroup}, DataPort);
        runPart(checks, "self-test-direct", 0, {}, DataPort);
    } else if (config == QLatin1String("only278")) {
        runPart(checks, "ppdev-window", 1000, {LpGroup}, 0x278);
    } else if (config == QLatin1String("two")) {
        runPart(checks, "two-ports", 1000, {LpGroup}, 0);
    } else if (config == QLatin1String("lockdown")) {
        runPart(checks, "lockdown", 0, {}, 0);
    } else {
        checks.fail(QStringLiteral("configuration"), QStringLiteral("unknown: ") + config);
    }
    checks.summary();
    return checks.failed() == 0 ? 0 : 1;
}
