/*
 * Turns both grounds for refusing a self-test, a running effect and a port that denies access,
 * into translated text in the returned outcome, so callers need no handler for PortRefused.
 */
#include "window/WindowSelfTest.h"

#include "port/IOSpace.h"
#include "window/TesterWindow.h"

#include <QCoreApplication>
#include <QTimer>

SelfTest::Outcome runSelfTestFromWindow(TForm1& form, IOSpace& space, const LoopbackPlug& plug,
                                        const SelfTest::Timing& timing)
{
    SelfTest::Outcome outcome;
    // Tested before anything reaches the port, so this refusal leaves the registers as they were.
    if (form.Timer1()->isActive()) {
        outcome.refusal = QCoreApplication::translate(
            "WindowSelfTest", "The self-test cannot run while the running light is on: stop the "
                              "effect first.");
        return outcome;
    }
    try {
        // A throw skips the assignment, so a refused outcome carries no partial result; exceptions
        // other than PortRefused pass on to the caller.
        outcome.result = SelfTest::run(space, plug, timing);
    } catch (const PortRefused&) {
        outcome.refusal = QCoreApplication::translate(
            "WindowSelfTest", "The self-test cannot run: the port refused access.");
    }
    return outcome;
}
