#include "app/Options.h"
#include "app/PortAdvice.h"
#include "app/PortChoice.h"
#include "app/Privileges.h"
#include "app/SessionOptions.h"
#include "app/TesterSession.h"
#include "port/DirectIOSpace.h"
#include "port/Launcher.h"
#include "port/PpdevFile.h"
#include "port/PpdevIOSpace.h"
#include "startup/Application.h"
#include "startup/ErrorReport.h"
#include "startup/ExitStatus.h"
#include "startup/TerminationSignals.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr quint16 DirectBase = 0x378;
constexpr int DirectCount = 4;

void say(const QString& text)
{
    std::fprintf(stderr, "tester-paralela: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char* argv[])
{
    // Whatever privilege the process was given is used here, before Qt loads any plugin or
    // starts a thread, and then dropped for good.
    const SessionOptions shown = SessionOptions::take(argc, argv);
    const Options options = Options::parse(argc, argv);
    const QString optionError = !shown.error.isEmpty() ? shown.error : options.error;
    if (!optionError.isEmpty()) {
        say(optionError + QStringLiteral(" (see --help)"));
        return ExitStatus::CommandLine;
    }
    if (options.help) {
        std::fputs(usage().toLocal8Bit().constData(), stdout);
        return ExitStatus::Closed;
    }

    std::unique_ptr<IOSpace> space;
    PpdevIOSpace* ppdev = nullptr;
    PortProblem problem;
    QString device;
    if (options.direct) {
        // Programs are started by a launcher forked before the grant, which never has it.
        if (const int error = Launcher::start(dropAllCapabilities)) {
            say(QStringLiteral("cannot start the launcher of programs: %1; stopping")
                    .arg(QString::fromLocal8Bit(std::strerror(error))));
            return 1;
        }
        // The grant is passed on to the threads created after it; none exists yet.
        const int error = DirectIOSpace::grant(DirectBase, DirectCount);
        space = std::make_unique<DirectIOSpace>(DirectBase, DirectCount, error == 0);
        problem = directProblem(error, error ? lockdownMode() : QString());
    } else {
        const PortSurvey survey = surveyPorts();
        if (options.listPorts) {
            const QString listing = portListing(survey);
            if (listing.isEmpty())
                say(advise(problemOf(choosePort(survey), survey)).english);
            std::fputs(listing.toLocal8Bit().constData(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        const PortChoice choice = choosePort(survey, options.port);
        if (!choice.note.isEmpty())
            say(choice.note);
        problem = problemOf(choice, survey);
        device = choice.port.device;
        auto owned = std::make_unique<PpdevIOSpace>(
            choice.outcome == PortChoice::Chosen ? std::make_unique<PpdevFile>(device) : nullptr);
        ppdev = owned.get();
        // Opened now, in case the right to open it is a capability about to be dropped.
        ppdev->open();
        space = std::move(owned);
    }
    if (const int error = dropAllCapabilities()) {
        say(QStringLiteral("cannot give up the process's capabilities: %1; stopping")
                .arg(QString::fromLocal8Bit(std::strerror(error))));
        return 1;
    }
    // Nothing that runs in this process from here on, Qt's plugins and links included, starts
    // a program that would inherit the grant.
    if (options.direct) {
        if (const int error = Launcher::forbidStartingPrograms()) {
            say(QStringLiteral("cannot forbid starting programs with the port grant: %1; stopping")
                    .arg(QString::fromLocal8Bit(std::strerror(error))));
            return 1;
        }
    }

    // A reader that goes away fails its recording, which is said and changes the exit status;
    // it does not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // The output files are settled before any window opens, with no privilege left.
    QString error;
    std::unique_ptr<TraceWriter> trace;
    if (!shown.tracePath.isEmpty() && !(trace = TraceWriter::open(shown.tracePath, &error))) {
        say(error);
        return ExitStatus::CommandLine;
    }
    std::unique_ptr<VcdWriter> vcd;
    if (!shown.vcdPath.isEmpty() && !(vcd = VcdWriter::open(shown.vcdPath, &error))) {
        say(error);
        return ExitStatus::CommandLine;
    }

    Application::prepare();
    QApplication app(argc, argv);
    Application::setUp();
    const QString refused = QString::fromUtf8(PortRefused().what());
    const auto report = [&](const QString& message) {
        // A busy port is said once, not again at every click or tick while it stays busy.
        if (message == refused && ppdev && ppdev->failure().repeated)
            return;
        PortAdvice advice;
        if (message == refused) {
            PortProblem now = problem;
            if (now.kind == PortProblem::None && ppdev)
                now = problemOf(ppdev->failure(), device, loginLacksLp());
            advice = advise(now);
        }
        if (!ErrorReport::isOpen() && !advice.english.isEmpty())
            say(advice.english);
        ErrorReport::showWithReason(message, advice.portuguese);
    };
    TerminationSignals termination;
    TesterSession session(*space, report, shown.pins, std::move(trace), std::move(vcd));
    QObject::connect(&termination, &TerminationSignals::received, &app,
                     [&session] { session.close(); });
    session.show();
    QApplication::exec();
    return ExitStatus::status(session.finish(), termination.caught());
}
