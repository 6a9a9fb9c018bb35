// The tester window, built over the in-memory port as tester-paralela-sim builds it.
//   bench-tester                 shows the window until closed, the banner scrolling
//   bench-tester --effect        ... with the running-light effect started by its button
//   bench-tester --first-frame   prints the start-up to its first frame and exits
//   bench-tester --pins          ... with the connector view open beside it, as the real tester
//                                shows it with --pins: the registers read back and polled
//   bench-tester --beat N        starts the effect after bench::SettleMs and prints the periods
//                                of N ticks (data register writes) and of the banner's frames

#include "Probe.h"
#include "app/TesterSession.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"
#include "startup/Application.h"
#include "startup/ErrorReport.h"
#include "window/TesterWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

namespace {
constexpr double TickMs = 100;
constexpr double FrameMs = 50;
} // namespace

int main(int argc, char* argv[])
{
    bench::launchNs();
    bench::phase("main");
    Application::prepare();
    QApplication app(argc, argv);
    Application::setUp("tester-paralela");
    bench::phase("application");
    const QStringList args = app.arguments();

    ParallelPortModel port;
    port.setRecording(false);
    // With --pins the window writes through the read-back source, the view beside it.
    const bool pins = args.contains(QLatin1String("--pins"));
    TesterSession session(
        port, [](const HandlerError& error) { ErrorReport::show(error.message); }, pins, nullptr,
        nullptr);
    TForm1& form = session.form();
    if (args.contains(QLatin1String("--first-frame")))
        bench::reportFirstFrame(&form);
    bench::phase("constructed");
    session.show();
    bench::phase("shown");

    auto* effectButton = form.findChild<QAbstractButton*>(QStringLiteral("spBtnLEDs"));
    if (args.contains(QLatin1String("--effect"))) {
        bench::waitExposed(&form);
        effectButton->click();
    }

    const qsizetype beat = args.indexOf(QLatin1String("--beat"));
    if (beat >= 0) {
        auto* recorder =
            new bench::BeatRecorder(args.value(beat + 1).toInt(), TickMs, FrameMs, &app);
        bench::waitExposed(&form);
        recorder->watchFrames(form.findChild<QWidget*>(QStringLiteral("LCDScreen1")));
        QTimer::singleShot(bench::SettleMs, &form, [effectButton, recorder, &port] {
            effectButton->click();
            // Each tick writes the data register once; the click's own writes came before this.
            port.addObserver([recorder](const PortOperation& op) {
                if (op.kind == PortOperation::Out && op.address == ParallelPort::DataPort)
                    recorder->tick();
            });
        });
    }
    return app.exec();
}
