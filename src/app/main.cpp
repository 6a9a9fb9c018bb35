#include "app/PortAdvice.h"
#include "app/PortChoice.h"
#include "app/TesterProgram.h"
#include "app/TesterSession.h"
#include "launch/Launcher.h"
#include "launch/Privileges.h"
#include "pins/ReadBackPinSource.h"
#include "port/DirectIOSpace.h"
#include "port/ParallelPort.h"
#include "port/PpdevFile.h"
#include "port/PpdevIOSpace.h"
#include "port/SystemError.h"
#include "startup/ErrorReport.h"
#include "startup/ExitStatus.h"
#include "startup/Language.h"
#include "startup/SelfTestCommand.h"
#include "startup/Startup.h"

#include <memory>

int main(int argc, char* argv[])
{
    // The command line is settled first. Whatever privilege the process was given is then
    // used, before Qt loads any plugin or starts a thread, and dropped for good.
    Startup startup(argc, argv, testerProgram());
    if (const auto status = startup.ending())
        return *status;
    const TesterOptions options = TesterOptions::of(startup.options());

    std::unique_ptr<IOSpace> space;
    PpdevIOSpace* ppdev = nullptr;
    PortProblem problem;
    QString device;
    if (options.direct) {
        // Programs are started by a launcher forked before the grant, which never has it.
        if (const int error = Launcher::start(dropAllCapabilities)) {
            startup.say(Language::translate("main", "cannot start the launcher "
                                                    "of programs: %1; stopping")
                            .arg(SystemError::systemText(error)));
            return ExitStatus::Failed;
        }
        // The grant is passed on to the threads created after it; none exists yet.
        const int error = DirectIOSpace::grant(ParallelPort::DataPort, ParallelPort::RegisterCount);
        space = std::make_unique<DirectIOSpace>(ParallelPort::DataPort, ParallelPort::RegisterCount,
                                                error == 0);
        problem = directProblem(error, error ? lockdownMode() : QString());
    } else {
        const PortSurvey survey = surveyPorts();
        if (options.listPorts) {
            const QString listing = portListing(survey);
            if (listing.isEmpty())
                startup.say(advise(problemOf(choosePort(survey), survey)));
            return startup.statusSoFar(Startup::print(listing));
        }
        const PortChoice choice = choosePort(survey, options.port);
        if (!choice.note.isEmpty())
            startup.say(choice.note);
        problem = problemOf(choice, survey);
        device = choice.port.device;
        auto owned = std::make_unique<PpdevIOSpace>(
            choice.outcome == PortProblem::None ? std::make_unique<PpdevFile>(device) : nullptr);
        ppdev = owned.get();
        // Opened now, in case the right to open it is a capability about to be dropped.
        ppdev->open();
        space = std::move(owned);
    }
    if (const int error = dropAllCapabilities()) {
        startup.say(Language::translate("main", "cannot give up the process's "
                                                "capabilities: %1; stopping")
                        .arg(SystemError::systemText(error)));
        return ExitStatus::Failed;
    }
    // Nothing that runs in this process from here on, Qt's plugins and links included, starts
    // a program that would inherit the grant.
    if (options.direct) {
        if (const int error = Launcher::forbidStartingPrograms()) {
            startup.say(Language::translate("main", "cannot forbid starting "
                                                    "programs with the port "
                                                    "grant: %1; stopping")
                            .arg(SystemError::systemText(error)));
            return ExitStatus::Failed;
        }
    }

    // Why the port was refused, with the remedy.
    const auto refusal = [&] {
        PortProblem now = problem;
        if (now.kind == PortProblem::None && ppdev)
            now = problemOf(ppdev->failure(), device, loginLacksLp());
        return advise(now);
    };
    if (const QString plug = startup.options().selfTest; !plug.isEmpty()) {
        return startup.runWithoutWindow([&](TraceWriter* trace, VcdWriter* vcd) {
            // The recordings follow the test's own accesses, read back as the window's are.
            std::unique_ptr<ReadBackPinSource> pins;
            if (trace || vcd)
                pins = std::make_unique<ReadBackPinSource>(*space);
            if (trace)
                trace->follow(*pins);
            if (vcd) {
                vcd->describe(QLatin1String(testerProgram().name),
                              QStringLiteral("the parallel port, as read back"));
                vcd->follow(*pins);
            }
            const int status = runSelfTestCommand(
                pins ? static_cast<IOSpace&>(*pins) : *space, plug, [&] {
                    const QString advice = refusal();
                    startup.say(advice.isEmpty()
                                    ? Language::translate("main", "the port refused access")
                                    : advice);
                });
            // The waveform's clock is the source's: it ends while the source is there.
            if (vcd)
                vcd->finish();
            return status;
        });
    }

    // A refused port gets the reason and the remedy below the message, and the same on
    // standard error; any other failure only its message.
    const auto report = [&](const HandlerError& error) {
        // A busy port is said once, not again at every click or tick while it stays busy.
        if (error.kind == HandlerError::PortRefusal && ppdev && ppdev->failure().repeated)
            return;
        QString advice;
        if (error.kind == HandlerError::PortRefusal)
            advice = refusal();
        if (!ErrorReport::isOpen() && !advice.isEmpty())
            startup.say(advice);
        ErrorReport::showWithReason(error.message, advice);
    };
    return startup.run([&](std::unique_ptr<TraceWriter> trace, std::unique_ptr<VcdWriter> vcd) {
        return std::make_unique<TesterSession>(*space, report, options.pins, std::move(trace),
                                               std::move(vcd));
    });
}
