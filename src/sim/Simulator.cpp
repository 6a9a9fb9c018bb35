#include "sim/Simulator.h"

#include "connector/PinView.h"
#include "recording/Recordings.h"
#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"
#include "startup/ErrorReport.h"
#include "startup/Startup.h"
#include "window/TesterWindow.h"

namespace {

const Program Simulation{
    "tester-paralela-sim",
    "tester-paralela-sim [--trace FILE] [--vcd FILE] [Qt options]",
    "The parallel port tester on a simulated port at 0x378, with a window that shows\n"
    "the DB-25 connector's pins and their timeline over the last 10 seconds. A click\n"
    "on a status input (pins 10, 11, 12, 13, 15) switches it high or low.",
    {},
};

} // namespace

const Program& simulatorProgram()
{
    return Simulation;
}

Simulator::Simulator(std::unique_ptr<TraceWriter> trace, std::unique_ptr<VcdWriter> vcd)
    : m_trace(std::move(trace))
    , m_vcd(std::move(vcd))
{
    m_port.setRecording(false);
    m_pins = std::make_unique<ModelPinSource>(m_port);
    if (m_trace) {
        m_port.addObserver([this](const PortOperation& op) {
            if (m_trace)
                m_trace->write(op);
        });
        m_port.addInputObserver([this, status = m_port.statusRegister()]() mutable {
            // Each switch flips one input: the bits that changed name it.
            for (const auto& input : ParallelPort::StatusInputs) {
                if ((status ^ m_port.statusRegister()) & input.mask)
                    m_trace->writeSwitch(input.pin, m_port.pinLevel(input.pin));
            }
            status = m_port.statusRegister();
        });
    }
    if (m_vcd)
        m_vcd->follow(*m_pins);
    m_form = std::make_unique<TForm1>(m_port, ErrorReport::show);
    // The pin view starts from the levels the tester's start-up left: its timeline shows
    // what happens once the windows are open, and has nothing to scroll until then.
    m_pinView = std::make_unique<PinView>(*m_pins);
    // Closing the tester ends the program even while the pin view is open.
    m_pinView->setAttribute(Qt::WA_QuitOnClose, false);
}

Simulator::~Simulator()
{
    finish();
}

void Simulator::close()
{
    if (m_form)
        m_form->close();
}

bool Simulator::finish()
{
    // The windows go first: whatever they still write to the port is recorded.
    m_pinView.reset();
    m_form.reset();
    return finishRecordings(m_trace.get(), m_vcd.get());
}

void Simulator::show()
{
    m_form->show();
    m_pinView->showBeside(*m_form);
}
