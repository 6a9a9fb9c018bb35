#include "startup/Session.h"

#include "recording/Recordings.h"
#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"

#include <QWidget>

Session::Session(std::unique_ptr<TraceWriter> trace, std::unique_ptr<VcdWriter> vcd)
    : m_trace(std::move(trace))
    , m_vcd(std::move(vcd))
{
}

Session::~Session()
{
    Session::finish();
}

void Session::setWindows(std::unique_ptr<QWidget> window, std::unique_ptr<QWidget> view,
                         std::function<void(QWidget&)> showBeside)
{
    m_window = std::move(window);
    m_view = std::move(view);
    m_showBeside = std::move(showBeside);
    if (m_view)
        m_view->setAttribute(Qt::WA_QuitOnClose, false);
}

void Session::show()
{
    if (!m_window)
        return;
    // The view is placed and shown first; the tester window, shown after it, takes the focus.
    if (m_view && m_showBeside)
        m_showBeside(*m_window);
    else
        m_window->show();
}

void Session::close()
{
    if (m_window)
        m_window->close();
}

bool Session::finish()
{
    m_view.reset();
    m_window.reset();
    return finishRecordings(m_trace.get(), m_vcd.get());
}
