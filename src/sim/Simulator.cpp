/*
 * Builds the simulated port for two uses: a session with windows and a self-test that needs none.
 * Both take the same path: the plug and its faults are fitted to a ParallelPortModel, a
 * ModelPinSource is laid over it, the recordings attach, and only then does the form or the test
 * start. The trace follows the port itself, the waveform the pin source. The option rows name the
 * two options whose values SimulatorOptions::of() later picks out of the parsed command line.
 */
#include "sim/Simulator.h"

#include "connector/PinView.h"
#include "startup/ErrorReport.h"
#include "startup/SelfTestCommand.h"
#include "startup/Startup.h"
#include "window/TesterWindow.h"
#include "window/WindowSelfTest.h"

#include <array>

namespace {

constexpr const char* PlugOption = "--plug";
constexpr const char* PlugFaultOption = "--plug-fault";

const std::array<OptionRow, 2> SimulatorRows{{
    {PlugOption, nullptr, "PLUG", nullptr, nullptr,
     QT_TRANSLATE_NOOP("Options", "--plug needs a plug: norton, checkit or output-input pairs "
                                  "such as 2-15,3-13"),
     LoopbackPlug::refusal,
     QT_TRANSLATE_NOOP("Options", "fit the simulated port with a loopback plug, named or\n"
                                  "given as for --self-test: its inputs follow the outputs\n"
                                  "wired to them")},
    {PlugFaultOption, nullptr, "PIN=KIND", nullptr, nullptr,
     QT_TRANSLATE_NOOP("Options", "--plug-fault needs an input and a fault, such as 13=low"),
     PlugFault::refusal,
     QT_TRANSLATE_NOOP("Options", "make input PIN (10, 11, 12, 13, 15) of the plug faulty:\n"
                                  "high or low (stuck), open (reads high, as an unconnected\n"
                                  "input does) or inverted; may be given again")},
}};

const Program Simulation{
    "tester-paralela-sim",
    "tester-paralela-sim [--plug PLUG [--plug-fault PIN=KIND]...]\n"
    "                           [--trace FILE] [--vcd FILE] [Qt options]\n"
    "       tester-paralela-sim [--plug PLUG [--plug-fault PIN=KIND]...]\n"
    "                           --self-test PLUG [--trace FILE] [--vcd FILE]",
    QT_TRANSLATE_NOOP(
        "Startup",
        "The parallel port tester on a simulated port at 0x378, with a window that shows\n"
        "the DB-25 connector's pins and their timeline over the last 10 seconds. A click\n"
        "on a status input (pins 10, 11, 12, 13, 15) switches it high or low, unless a\n"
        "plug drives it."),
    SimulatorRows,
};

} // namespace

SimulatorOptions SimulatorOptions::of(const Options& options)
{
    // --plug yields one value, --plug-fault the whole list, since it may be repeated:
    // "--plug-fault 13=low --plug-fault 11=high" leaves two entries.
    return {.plug = options.value(PlugOption),
            .plugFaults = options.own.value(QLatin1String(PlugFaultOption))};
}

const Program& simulatorProgram()
{
    return Simulation;
}

void fitSimulatedPlug(ParallelPortModel& port, const SimulatorOptions& options)
{
    std::vector<PlugFault> faults;
    // A text that does not parse is dropped without a message, so callers must pass options whose
    // rows have already refused bad ones.
    for (const QString& text : options.plugFaults) {
        if (const auto fault = PlugFault::parse(text))
            faults.push_back(*fault);
    }
    port.fitPlug(options.plug.isEmpty() ? std::nullopt : LoopbackPlug::parse(options.plug),
                 std::move(faults));
}

int simulatedSelfTest(const Options& options, TraceWriter* trace, VcdWriter* vcd)
{
    ParallelPortModel port;
    port.setRecording(false);
    fitSimulatedPlug(port, SimulatorOptions::of(options));
    // Declared after the port it reads, so it is destroyed first.
    ModelPinSource pins(port);
    if (trace)
        trace->follow(port);
    if (vcd)
        vcd->follow(pins);
    const int status = runSelfTestCommand(port, options.selfTest, {});
    // The waveform's clock is the source's: it ends while the source is there.
    if (vcd)
        vcd->finish();
    return status;
}

Simulator::Simulator(std::unique_ptr<TraceWriter> trace, std::unique_ptr<VcdWriter> vcd,
                     const SimulatorOptions& options)
    : Session(std::move(trace), std::move(vcd))
{
    m_port.setRecording(false);
    fitSimulatedPlug(m_port, options);
    m_pins = std::make_unique<ModelPinSource>(m_port);
    if (TraceWriter* const trace = this->trace()) {
        trace->follow(m_port);
        // The lambda is mutable because its copy of the status register lives on between calls as
        // the state to compare with. That copy is taken after the plug is fitted, so the levels
        // the plug sets at fitting are not traced as switches.
        m_port.addInputObserver([this, trace, status = m_port.statusRegister()]() mutable {
            // Each switch flips one input: the bits that changed name it.
            for (const auto& input : ParallelPort::StatusInputs) {
                // XOR leaves just the changed bits: 0x78 turning into 0x38 gives 0x40, which on a
                // PC parallel port is pin 10.
                if ((status ^ m_port.statusRegister()) & input.mask)
                    trace->writeSwitch(input.pin, m_port.pinLevel(input.pin));
            }
            status = m_port.statusRegister();
        });
    }
    if (VcdWriter* const vcd = this->vcd()) {
        vcd->describe(QLatin1String(Simulation.name),
                      QStringLiteral("the simulated parallel port at 0x%1")
                          .arg(ParallelPort::DataPort, 0, 16));
        vcd->follow(*m_pins);
    }
    auto form = std::make_unique<TForm1>(
        m_port, [](const HandlerError& error) { ErrorReport::show(error.message); });
    // The plain pointers are taken before setWindows() receives ownership; the self-test callback
    // and the accessors use them afterwards.
    m_form = form.get();
    // The pin view starts from the levels the tester's start-up left: its timeline shows
    // what happens once the windows are open, and has nothing to scroll until then.
    auto view = std::make_unique<PinView>(*m_pins);
    m_pinView = view.get();
    if (const auto& plug = m_port.plug())
        m_pinView->setPlugWires(plug->wires);
    m_pinView->setSelfTest(
        [this](const LoopbackPlug& plug) { return runSelfTestFromWindow(*m_form, m_port, plug); });
    // The lambda copies m_pinView, not view.get(): view is moved from in this same call, and the
    // order in which arguments are evaluated is unspecified.
    setWindows(std::move(form), std::move(view),
               [view = m_pinView](QWidget& window) { view->showBeside(window); });
}

Simulator::~Simulator()
{
    // Has to happen here: the Session destructor runs only after m_pins and m_port are gone, while
    // the windows still refer to them.
    finish();
}
