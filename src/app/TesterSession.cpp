#include "app/TesterSession.h"

#include "app/TesterProgram.h"
#include "connector/PinView.h"
#include "pins/ReadBackPinSource.h"
#include "window/WindowSelfTest.h"

TesterSession::TesterSession(IOSpace& port, TForm1::ErrorHandler report, bool pins,
                             std::unique_ptr<TraceWriter> trace, std::unique_ptr<VcdWriter> vcd)
    : Session(std::move(trace), std::move(vcd))
{
    if (pins || this->trace() || this->vcd())
        m_pins = std::make_unique<ReadBackPinSource>(port);
    if (this->trace())
        this->trace()->follow(*m_pins);
    auto form =
        std::make_unique<TForm1>(m_pins ? static_cast<IOSpace&>(*m_pins) : port, std::move(report));
    m_form = form.get();
    // What the pins did before the window's start-up cannot be read without claiming the
    // port: the recording starts from the levels the start-up left.
    if (this->vcd()) {
        this->vcd()->describe(QLatin1String(testerProgram().name),
                              QStringLiteral("the parallel port, as read back"));
        this->vcd()->follow(*m_pins);
    }
    std::unique_ptr<PinView> view;
    if (pins) {
        view = std::make_unique<PinView>(*m_pins);
        m_pinView = view.get();
        // The test writes through the source, as the window does: the recordings and the
        // view follow it.
        m_pinView->setSelfTest([this](const LoopbackPlug& plug) {
            return runSelfTestFromWindow(*m_form, *m_pins, plug);
        });
    }
    setWindows(std::move(form), std::move(view),
               [view = m_pinView](QWidget& window) { view->showBeside(window); });
}

TesterSession::~TesterSession()
{
    finish();
}
