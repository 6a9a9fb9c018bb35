/*
 * Starts the simulator and picks one of its two modes. Startup takes the command line first and
 * may already hold an exit status; otherwise a --self-test value leads to the test without
 * windows, and its absence to a Simulator session that Startup runs.
 */
#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"
#include "sim/Simulator.h"
#include "startup/Startup.h"

int main(int argc, char* argv[])
{
    Startup startup(argc, argv, simulatorProgram());
    if (const auto status = startup.ending())
        return *status;
    const Options& options = startup.options();
    if (!options.selfTest.isEmpty()) {
        return startup.runWithoutWindow([&options](TraceWriter* trace, VcdWriter* vcd) {
            return simulatedSelfTest(options, trace, vcd);
        });
    }
    return startup.run(
        [&options](std::unique_ptr<TraceWriter> trace, std::unique_ptr<VcdWriter> vcd) {
            // The recordings are moved into the session, which owns them from here on; the
            // self-test above merely borrows them through plain pointers.
            return std::make_unique<Simulator>(std::move(trace), std::move(vcd),
                                               SimulatorOptions::of(options));
        });
}
