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
#include "DirectIOSpace.h"
#include "IOport.h"
#include "ParallelPort.h"
#include "ParallelPortModel.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

using namespace ParallelPort;

namespace {

/// The kernel command line word the emulated PC is booted with.
constexpr const char* GuestCmdlineMarker = "paralela.hwguest=1";

bool insideEmulatedPc() {
    const char* marker = std::getenv("PARALELA_HWGUEST");
    if (!marker || std::strcmp(marker, "1") != 0)
        return false;
    QFile cmdline(QStringLiteral("/proc/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    return cmdline.readAll().simplified().split(' ').contains(GuestCmdlineMarker);
}

QString hex(unsigned byte) {
    return QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

class Checks {
public:
    void check(const QString& what, const QString& expected, const QString& got) {
        ++m_total;
        if (expected == got) {
            line(QStringLiteral("ok %1: %2").arg(what, got));
        } else {
            ++m_failed;
            line(QStringLiteral("FAIL %1: expected %2 got %3").arg(what, expected, got));
        }
    }
    void check(const QString& what, unsigned expected, unsigned got) {
        check(what, hex(expected), hex(got));
    }
    void fail(const QString& what, const QString& why) {
        ++m_total;
        ++m_failed;
        line(QStringLiteral("FAIL %1: %2").arg(what, why));
    }
    void info(const QString& text) { line(QStringLiteral("info ") + text); }

    int failed() const { return m_failed; }
    void summary() {
        line(QStringLiteral("summary: %1 checks, %2 failed").arg(m_total).arg(m_failed));
    }

private:
    static void line(const QString& text) {
        std::printf("hw: %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    }

    int m_total = 0;
    int m_failed = 0;
};

// --- The registers through TIOport ---

void checkRegisters(Checks& checks) {
    DirectIOSpace space;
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
    explicit TwinWindows(Checks& checks)
        : m_checks(checks) {
        m_real = std::make_unique<TForm1>(m_port, [this](const QString& m) { m_realReports << m; });
        m_model =
            std::make_unique<TForm1>(m_recorder, [this](const QString& m) { m_modelReports << m; });
        for (TForm1* form : forms()) {
            form->show();
            if (!QTest::qWaitForWindowExposed(form))
                m_checks.fail(QStringLiteral("window shown"), QStringLiteral("never exposed"));
        }
    }

    std::array<TForm1*, 2> forms() const { return {m_real.get(), m_model.get()}; }

    /// A real mouse click on the control named @p name in both windows, then the comparison.
    void click(const QString& name, const QString& step = {}) {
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
    void tick(const QString& step) {
        for (TForm1* form : forms())
            form->dispatch([form] { form->Timer1Timer(); });
        compare(step);
    }

    /// The effect's ticks come from tick() only, so both windows see the same number.
    void holdTimers(bool hold) {
        for (TForm1* form : forms())
            form->Timer1()->blockSignals(hold);
    }

    void compare(const QString& step) {
        const auto state = [](unsigned data, unsigned control) {
            return QStringLiteral("data %1 control %2").arg(hex(data), hex(control));
        };
        // Input from the data register also reads the status register as the high byte; that
        // only moves the emulated handshake, which neither window reads.
        const unsigned data = m_probe.inw(DataPort) & 0xFF;
        const unsigned control = m_probe.inw(ControlPort) & 0xFF;
        m_checks.check(step, state(m_recorder.readByte(DataPort), m_recorder.readByte(ControlPort)),
                       state(data, control));
    }

    void checkNoReports() {
        m_checks.check(QStringLiteral("errors reported by the window on the emulated port"),
                       QString(), m_realReports.join(QLatin1String(" | ")));
        m_checks.check(QStringLiteral("errors reported by the window on the model"), QString(),
                       m_modelReports.join(QLatin1String(" | ")));
    }

private:
    Checks& m_checks;
    DirectIOSpace m_port;
    DirectIOSpace m_probe; // the checks' own port input, apart from the window's
    ParallelPortModel m_recorder;
    QStringList m_realReports;
    QStringList m_modelReports;
    std::unique_ptr<TForm1> m_real;
    std::unique_ptr<TForm1> m_model;
};

void checkWindow(Checks& checks) {
    // A state that no step of the window produces, so the start-up has to write both registers.
    DirectIOSpace space;
    space.outw(ControlPort, TIOport::word(ControlAllOn));
    space.outw(DataPort, TIOport::word(0xA5));

    TwinWindows windows(checks);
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

template <typename Part> void run(Checks& checks, const char* name, Part part) {
    try {
        part(checks);
    } catch (const std::exception& e) {
        checks.fail(QLatin1String(name), QStringLiteral("stopped: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!insideEmulatedPc()) {
        std::fprintf(stderr,
                     "hwtest-guest: refusing to use I/O ports outside the emulated PC "
                     "(its kernel command line carries %s)\n",
                     GuestCmdlineMarker);
        return 2;
    }
    QApplication app(argc, argv);
    Checks checks;
    run(checks, "registers", checkRegisters);
    run(checks, "window", checkWindow);
    checks.summary();
    return checks.failed() == 0 ? 0 : 1;
}
