#pragma once

#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"
#include "startup/Session.h"
#include "window/TesterWindow.h"

#include <memory>

class IOSpace;
class PinView;
class ReadBackPinSource;

/**
 * The real tester's session: the window over a port and, when asked for, the connector view
 * beside it and the trace and the waveform recording.
 *
 * With any of the three the window writes through a read-back source, which reads the
 * registers back after every write (and polls them only while the view is shown); without
 * them the window writes to the port directly and nothing else touches it.
 */
class TesterSession final : public Session {
public:
    /// Builds the window over @p port, which must outlive the session. The outputs may be null;
    /// the trace follows the port from before the window's start-up writes, the waveform from
    /// the levels they leave.
    TesterSession(IOSpace& port, TForm1::ErrorHandler report, bool pins,
                  std::unique_ptr<TraceWriter> trace, std::unique_ptr<VcdWriter> vcd);
    ~TesterSession() override;
    TesterSession(const TesterSession&) = delete;
    TesterSession& operator=(const TesterSession&) = delete;

    TForm1& form() { return *m_form; }
    /// The view, or null when not asked for.
    PinView* pinView() { return m_pinView; }
    /// The read-back source the window writes through, or null when nothing watches the pins.
    ReadBackPinSource* pins() { return m_pins.get(); }

private:
    std::unique_ptr<ReadBackPinSource> m_pins;
    // The session owns them.
    TForm1* m_form = nullptr;
    PinView* m_pinView = nullptr;
};
