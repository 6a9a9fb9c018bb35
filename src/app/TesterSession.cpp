#include "app/TesterSession.h"

#include "connector/PinView.h"
#include "pins/ReadBackPinSource.h"
#include "recording/Recordings.h"
#include "window/WindowSelfTest.h"

TesterSession::TesterSession(IOSpace& port, TForm1::ErrorHandler report, bool pins,
                             std::unique_ptr<TraceWriter> trace, std::unique_ptr<VcdWriter> vcd)
    : m_trace(std::move(trace))
    , m_vcd(std::move(vcd))
{
    if (pins || m_trace || m_vcd)
        m_pins = std::make_unique<ReadBackPinSource>(port);
    if (m_trace)
        m_pins->setObserver([this](const PortOperation& op) { m_trace->write(op); });
    m_form =
        std::make_unique<TForm1>(m_pins ? static_cast<IOSpace&>(*m_pins) : port, std::move(report));
    // What the pins did before the window's start-up cannot be read without claiming the
    // port: the recording starts from the levels the start-up left.
    if (m_vcd) {
        m_vcd->describe(QStringLiteral("tester-paralela"),
                        QStringLiteral("the parallel port, as read back"));
        m_vcd->follow(*m_pins);
    }
    if (pins) {
        m_pinView = std::make_unique<PinView>(*m_pins);
        // Closing the tester ends the program even while the view is open.
        m_pinView->setAttribute(Qt::WA_QuitOnClose, false);
        // The test writes through the source, as the window does: the recordings and the
        // view follow it.
        m_pinView->setSelfTest([this](const LoopbackPlug& plug) {
            return runSelfTestFromWindow(*m_form, *m_pins, plug);
        });
    }
}

TesterSession::~TesterSession()
{
    finish();
}

void TesterSession::show()
{
    if (m_pinView)
        m_pinView->showBeside(*m_form);
    else
        m_form->show();
}

void TesterSession::close()
{
    if (m_form)
        m_form->close();
}

bool TesterSession::finish()
{
    // The windows go first: whatever they still write to the port is recorded.
    m_pinView.reset();
    m_form.reset();
    return finishRecordings(m_trace.get(), m_vcd.get());
}
