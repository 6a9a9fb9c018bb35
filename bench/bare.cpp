// The bare window, as the floor of every window figure.
//   bench-bare                       shows the window until closed
//   bench-bare --strip [--ticks]     ... with the banner-sized strip and the ticking squares
//   bench-bare --first-frame         prints the start-up to its first frame and exits
//   bench-bare-text --first-frame    ... the same, the window showing one line of text
//   bench-bare --beat N              starts both after bench::SettleMs and prints the periods of
//                                    N ticks and of the strip's frames

#include "BareWindow.h"
#include "Probe.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    bench::launchNs();
    bench::phase("main");
    QApplication app(argc, argv);
    bench::phase("application");
    const QStringList args = app.arguments();

    BareWindow window;
#ifdef BENCH_BARE_TEXT
    window.showText();
#endif
    if (args.contains(QLatin1String("--first-frame")))
        bench::reportFirstFrame(&window);
    bench::phase("constructed");
    window.show();
    bench::phase("shown");

    const qsizetype beat = args.indexOf(QLatin1String("--beat"));
    bench::BeatRecorder* recorder = nullptr;
    if (beat >= 0) {
        recorder = new bench::BeatRecorder(args.value(beat + 1).toInt(), BareWindow::TickMs,
                                           BareWindow::StripMs, &app);
        bench::waitExposed(&window);
        recorder->watchFrames(window.strip());
        QObject::connect(window.tickTimer(), &QTimer::timeout, recorder,
                         [recorder] { recorder->tick(); });
    }
    if (recorder) {
        QTimer::singleShot(bench::SettleMs, &window, [&window] {
            window.startStrip();
            window.startTicks();
        });
    }
    if (args.contains(QLatin1String("--strip")))
        window.startStrip();
    if (args.contains(QLatin1String("--ticks")))
        window.startTicks();
    return app.exec();
}
