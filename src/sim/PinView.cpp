/*
 * Ties the port model to two child widgets through a shared level history. An observer on the port
 * calls portWritten() after an Out operation, which reads the output levels afresh and records
 * them with a time from one clock. The connector is handed the new levels; the timeline got the
 * history at construction and is only told that it changed.
 */
#include "PinView.h"

#include "ConnectorWidget.h"
#include "ParallelPortModel.h"
#include "TimelineWidget.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
QElapsedTimer startedClock()
{
    QElapsedTimer clock;
    clock.start();
    return clock;
}
} // namespace

PinView::PinView(ParallelPortModel& port, QWidget* parent)
    : QWidget(parent)
    , m_port(port)
    , m_clock(startedClock())
    , m_history(PinHistory::DefaultWindowMs, OutputLevels::read(port))
    , m_connector(new ConnectorWidget(this))
    , m_timeline(new TimelineWidget(
          m_history, [this] { return nowMs(); }, this))
{
    setObjectName(QStringLiteral("PinView"));
    setWindowTitle(QStringLiteral("Conector DB-25"));
    m_connector->setObjectName(QStringLiteral("connector"));
    m_timeline->setObjectName(QStringLiteral("timeline"));
    m_connector->setLevels(m_history.levels());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_connector, 0, Qt::AlignHCenter);
    layout->addWidget(m_timeline, 1);

    // The model has no way to forget an observer: this one outlives the window harmlessly.
    port.addObserver([view = QPointer<PinView>(this)](const PortOperation& op) {
        // The QPointer turns null once the view is destroyed, so a later write does nothing here.
        if (view && op.kind == PortOperation::Out)
            view->portWritten();
    });
}

bool PinView::shownLevel(int pin) const
{
    // A negative index marks a pin that is no output; it must be ruled out before the array is
    // read.
    const int index = OutputLevels::indexOf(pin);
    return index >= 0 && m_connector->levels()[index];
}

void PinView::portWritten()
{
    const OutputLevels::Levels levels = OutputLevels::read(m_port);
    if (!m_history.record(nowMs(), levels))
        return;
    // Both only schedule a repaint: a burst of writes costs one frame.
    m_connector->setLevels(levels);
    m_timeline->changed();
}
