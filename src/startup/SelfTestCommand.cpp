#include "startup/SelfTestCommand.h"

#include "port/IOSpace.h"
#include "port/LoopbackPlug.h"
#include "selftest/SelfTest.h"
#include "startup/ExitStatus.h"
#include "startup/Startup.h"

int runSelfTestCommand(IOSpace& space, const QString& plug, const std::function<void()>& refused)
{
    const auto parsed = LoopbackPlug::parse(plug);
    if (!parsed)
        return ExitStatus::CommandLine; // checked with the command line already
    SelfTest::Result result;
    try {
        result = SelfTest::run(space, *parsed);
    } catch (const PortRefused&) {
        if (refused)
            refused();
        return ExitStatus::PortUnusable;
    }
    if (Startup::print(SelfTest::reportLines(result).join(QLatin1Char('\n')) + QLatin1Char('\n')) !=
        ExitStatus::Closed)
        return ExitStatus::Failed;
    return result.passed() ? ExitStatus::Closed : ExitStatus::SelfTestFailed;
}
