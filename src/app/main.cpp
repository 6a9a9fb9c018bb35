#include "Application.h"
#include "DirectIOSpace.h"
#include "ErrorReport.h"
#include "Options.h"
#include "PortAdvice.h"
#include "PortChoice.h"
#include "PpdevIOSpace.h"
#include "Privileges.h"
#include "Unit1.h"

#include <QApplication>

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
    const Options options = Options::parse(argc, argv);
    if (!options.error.isEmpty()) {
        say(options.error + QStringLiteral(" (see --help)"));
        return 2;
    }
    if (options.help) {
        std::fputs(usage().toLocal8Bit().constData(), stdout);
        return 0;
    }

    std::unique_ptr<IOSpace> space;
    PpdevIOSpace* ppdev = nullptr;
    PortProblem problem;
    QString device;
    if (options.direct) {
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

    Application::prepare();
    QApplication app(argc, argv);
    Application::setUp();
    const QString refused = QString::fromUtf8(PortRefused().what());
    const auto report = [&](const QString& message) {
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
    TForm1 form(*space, report);
    form.show();
    return QApplication::exec();
}
