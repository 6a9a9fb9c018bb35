// A program that starts through the shared start-up path with a stand-in session, so that a
// test can put it in any state and send it a termination signal:
//   startup-standin box-at-start   a report box opens while the session is being built
//   startup-standin box-later      the window runs, then a report box opens from its loop
//   startup-standin window         the window runs
//   startup-standin before-window  the start-up goes on to the window's, and stops to wait
//                                  for a signal before it
// "box open" or "window open" on standard error says the state has been reached; a box opened
// after it says "box open" again.

#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"
#include "startup/ErrorReport.h"
#include "startup/Session.h"
#include "startup/Startup.h"

#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>

namespace {

QString mode;

const Program StandIn{"startup-standin", "startup-standin MODE", "A stand-in.", {}};

void tell(const char* state)
{
    std::fprintf(stderr, "%s\n", state);
    std::fflush(stderr);
}

// A report box, told once it is open: the zero timer fires inside the box's own loop.
void openBox()
{
    QTimer::singleShot(0, [] { tell("box open"); });
    ErrorReport::show(QStringLiteral("Privileged instruction"));
}

class StandInSession final : public Session {
public:
    explicit StandInSession(bool boxAtStart)
        : Session(nullptr, nullptr)
    {
        auto window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("Form1"));
        setWindows(std::move(window));
        if (boxAtStart)
            openBox();
    }
    void show() override
    {
        Session::show();
        QTimer::singleShot(0, [] { tell("window open"); });
        if (mode == QLatin1String("box-later"))
            QTimer::singleShot(0, [] { openBox(); });
    }
    bool finish() override
    {
        tell("finished");
        return Session::finish();
    }
};

} // namespace

int main(int argc, char* argv[])
{
    // The mode is taken out before the shared parser, which refuses any other argument.
    if (argc > 1) {
        mode = QString::fromLocal8Bit(argv[1]);
        for (int i = 1; i < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
    Startup startup(argc, argv, StandIn);
    if (const auto status = startup.ending())
        return *status;
    if (mode == QLatin1String("before-window")) {
        // As the tester's survey of its ports would, the start-up takes a while: a signal
        // that comes meanwhile is kept for the event loop.
        // The signals are held until the wait starts, so that one sent at once is not missed.
        sigset_t held;
        sigset_t before;
        sigemptyset(&held);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &before);
        tell("before the window");
        sigsuspend(&before);
        sigprocmask(SIG_SETMASK, &before, nullptr);
    }
    return startup.run([](std::unique_ptr<TraceWriter>, std::unique_ptr<VcdWriter>) {
        return std::make_unique<StandInSession>(mode == QLatin1String("box-at-start"));
    });
}
