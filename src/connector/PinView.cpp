#include "connector/PinView.h"

#include "connector/ConnectorWidget.h"
#include "pins/PinSource.h"
#include "connector/TimelineWidget.h"

#include "widgets/ScreenFit.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int WindowGap = 24; // between the tester window and the view, frames included
constexpr QRgb ExplanationColor = 0xffffd24a;
constexpr QRgb ExplanationBackground = 0xff2b2f36;
} // namespace

PinView::PinView(PinSource& source, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
    , m_history(PinHistory::DefaultWindowMs, source.levels().outputs)
    , m_connector(new ConnectorWidget(this))
    , m_explanation(new QLabel(this))
    , m_timeline(new TimelineWidget(
          m_history, [this] { return nowMs(); }, this))
{
    setObjectName(QStringLiteral("PinView"));
    setWindowTitle(QStringLiteral("Conector DB-25"));
    m_connector->setObjectName(QStringLiteral("connector"));
    m_explanation->setObjectName(QStringLiteral("explanation"));
    m_timeline->setObjectName(QStringLiteral("timeline"));
    m_connector->setInputsSwitchable(source.switchableInputs());

    // One line, always there, so that the window keeps its size when it fills.
    QPalette palette = m_explanation->palette();
    palette.setColor(QPalette::Window, QColor(ExplanationBackground));
    palette.setColor(QPalette::WindowText, QColor(ExplanationColor));
    m_explanation->setPalette(palette);
    m_explanation->setAutoFillBackground(true);
    m_explanation->setContentsMargins(8, 2, 8, 4);
    m_explanation->setFixedHeight(m_explanation->fontMetrics().height() + 6);
    m_explanation->setFixedWidth(m_connector->width());

    // The view's content, in one widget that scrolls where the screen is too small for it.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_connector, 0, Qt::AlignHCenter);
    layout->addWidget(m_explanation, 0, Qt::AlignHCenter);
    layout->addWidget(m_timeline, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);

    display(source.levels());
    connect(&source, &PinSource::levelsChanged, this, &PinView::display);
    connect(m_connector, &ConnectorWidget::inputClicked, &source, &PinSource::toggleInput);
}

void PinView::showBeside(QWidget& window)
{
    if (!m_showAgain) {
        // Closed, the view comes back with a key on the tester window.
        m_showAgain = new QAction(&window);
        m_showAgain->setObjectName(QStringLiteral("showPinView"));
        m_showAgain->setShortcut(ShowAgainKey);
        m_showAgain->setShortcutContext(Qt::WindowShortcut);
        window.addAction(m_showAgain);
        connect(m_showAgain, &QAction::triggered, this, &PinView::showAgain);
    }
    adjustSize();
    // Beside the window where the screen has room, moved in where it has not.
    const QRect beside = window.frameGeometry();
    ScreenFit::place(*this, QPoint(beside.right() + 1 + WindowGap, beside.top()));
    show();
}

void PinView::showAgain()
{
    // Where it was, as it was left; in front.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

qint64 PinView::nowMs() const
{
    return m_source.now() / 1000;
}

bool PinView::shownLevel(int pin) const
{
    return m_connector->level(pin);
}

QString PinView::explanation() const
{
    return m_explanation->text();
}

void PinView::display(const PinLevels& levels)
{
    // Each only schedules a repaint of what changed: a burst of writes costs one frame.
    m_connector->setLevels(levels.outputs);
    m_connector->setInputs(levels.inputs);
    m_connector->setMismatched(levels.mismatched);
    const QString explanation = levels.explanation();
    if (explanation != m_explanation->text())
        m_explanation->setText(explanation);
    if (m_history.record(levels.timeUs / 1000, levels.outputs))
        m_timeline->changed();
}

void PinView::watch(bool shown)
{
    m_source.setWatched(shown && !isMinimized());
}

void PinView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watch(true);
}

void PinView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    watch(false);
}

void PinView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        watch(isVisible());
}
