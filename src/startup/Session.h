#pragma once

#include <functional>
#include <memory>

class QWidget;
class TraceWriter;
class VcdWriter;

/**
 * What a program runs between its start-up and its exit status: the tester window, the view
 * beside it when there is one, and the recordings. The tester's session has them over the
 * real port, the simulator's over the in-memory one; both show, close and finish here.
 *
 * A session whose windows use members of its own (the port, the pin source) calls finish()
 * in its destructor, so that the windows go before those members do.
 */
class Session {
public:
    /// The recordings may be null; the session finishes them.
    Session(std::unique_ptr<TraceWriter> trace, std::unique_ptr<VcdWriter> vcd);
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Shows the tester window, then the view beside it.
    virtual void show();

    /// Closes the tester window as its close button ("Sair") does, which ends the event loop.
    void close();

    /// Closes the windows and finishes the recordings, which get their closing lines; returns
    /// whether every recording is complete. The windows are gone afterwards.
    virtual bool finish();

protected:
    /// Null when not asked for.
    TraceWriter* trace() const { return m_trace.get(); }
    VcdWriter* vcd() const { return m_vcd.get(); }

    /// Takes the tester window and the view (which may be null); @p showBeside shows the view
    /// beside the window it is given. Closing the tester window ends the program even while
    /// the view is open.
    void setWindows(std::unique_ptr<QWidget> window, std::unique_ptr<QWidget> view = nullptr,
                    std::function<void(QWidget& window)> showBeside = {});

private:
    // The windows go before the recordings: whatever they still write to the port is recorded.
    std::unique_ptr<TraceWriter> m_trace;
    std::unique_ptr<VcdWriter> m_vcd;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QWidget> m_view;
    std::function<void(QWidget&)> m_showBeside;
};
