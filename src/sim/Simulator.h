#pragma once

#include "pins/ModelPinSource.h"
#include "port/ParallelPortModel.h"
#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"
#include "startup/Options.h"
#include "startup/Session.h"

#include <memory>

struct Program;

/// What the simulator's own options asked for.
struct SimulatorOptions {
    QString plug;           ///< --plug PLUG; empty: none fitted
    QStringList plugFaults; ///< --plug-fault PIN=KIND, in order

    /// The simulator's options in @p options, as simulatorProgram()'s rows parsed them.
    static SimulatorOptions of(const Options& options);
};

class PinView;
class TForm1;

/**
 * The simulator's session: the tester window over an in-memory parallel port, the pin view
 * beside it, and the trace and the waveform recording, when asked for, following the port.
 * The port's status inputs are switches, flipped by a click on their pins in the pin view;
 * the trace says each switch, the waveform records the inputs with the outputs.
 */
class Simulator final : public Session {
public:
    /// The outputs may be null. They follow the port from before the tester's start-up writes.
    /// The port wears the plug @p options ask for (--plug, --plug-fault), if any.
    Simulator(std::unique_ptr<TraceWriter> trace, std::unique_ptr<VcdWriter> vcd,
              const SimulatorOptions& options = {});
    ~Simulator() override;
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    ParallelPortModel& port() { return m_port; }
    ModelPinSource& pins() { return *m_pins; }
    TForm1& form() { return *m_form; }
    PinView& pinView() { return *m_pinView; }

private:
    // They go in reverse order, the port last, after the windows (finish()).
    ParallelPortModel m_port;
    std::unique_ptr<ModelPinSource> m_pins;
    // The session owns them.
    TForm1* m_form = nullptr;
    PinView* m_pinView = nullptr;
};

/// The simulator's command line and help: the options both programs share, and its own
/// --plug and --plug-fault.
const Program& simulatorProgram();

/// Fits @p port with the plug and the faults @p options ask for (already checked).
void fitSimulatedPlug(ParallelPortModel& port, const SimulatorOptions& options);

/// --self-test in the simulator: the test over a port of its own, with the plug and faults
/// @p options ask for, the recordings following it; returns the exit status.
int simulatedSelfTest(const Options& options, TraceWriter* trace, VcdWriter* vcd);
