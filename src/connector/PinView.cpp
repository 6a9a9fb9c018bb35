#include "connector/PinView.h"

#include "connector/ConnectorWidget.h"
#include "connector/TimelineWidget.h"
#include "pins/PinSource.h"

#include "widgets/ScreenFit.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace {
constexpr int WindowGap = 24; // between the tester window and the view, frames included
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
    setWindowTitle(tr("DB-25 connector"));
    m_connector->setObjectName(QStringLiteral("connector"));
    m_explanation->setObjectName(QStringLiteral("explanation"));
    m_timeline->setObjectName(QStringLiteral("timeline"));
    m_connector->setInputsSwitchable(source.switchableInputs());

    // One line, always there, so that the window keeps its size when it fills.
    QPalette palette = m_explanation->palette();
    // The line under the connector says what the rings mean: their colour on the panel's.
    palette.setColor(QPalette::Window, QColor(ConnectorWidget::PanelColor));
    palette.setColor(QPalette::WindowText, QColor(ConnectorWidget::MismatchColor));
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
    addReadBackLines(*layout, source.levels());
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
        // Over the window's margins, which no control covers.
        window.setToolTip(tr("F2 shows the window \"DB-25 connector\" again after it was "
                             "closed."));
        setToolTip(tr("Closed, this window comes back with F2 on the tester window."));
    }
    adjustSize();
    // The tester window is the one the user works in: the view appears without the focus,
    // and the tester window, shown after it, takes it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Beside the window where the screen has room, the pair moved in together where needed;
    // where there is no room for the view beside the window, F2 shows it when the user asks.
    if (ScreenFit::placeBeside(window, window.pos(), *this, WindowGap)) {
        show();
    } else {
        const QRect beside = window.frameGeometry();
        ScreenFit::place(*this, QPoint(beside.right() + 1 + WindowGap, beside.top()));
    }
    window.show();
    window.raise();
    window.activateWindow();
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
    showReadBack(levels);
    if (m_history.record(levels.timeUs / 1000, levels.outputs))
        m_timeline->changed();
}

void PinView::addReadBackLines(QVBoxLayout& layout, const PinLevels& levels)
{
    const auto line = [&](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setPalette(m_explanation->palette());
        label->setAutoFillBackground(true);
        label->setContentsMargins(8, 0, 8, 4);
        label->setFixedWidth(m_connector->width());
        layout.addWidget(label, 0, Qt::AlignHCenter);
        return label;
    };
    // A line for each register: with the running light the data register changes at every
    // step, and only its line is laid out and drawn again.
    const QString registersTip = tr("The registers as the port reads them, each bit from bit 7 "
                                    "down beside its pin. Busy (pin 11) reads 0 while the pin is "
                                    "high.");
    // The two lines as one block, a pixel from its top and five from its bottom.
    const auto registerLine = [&](const QString& name, int top, int bottom) {
        QLabel* label = line(name);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setContentsMargins(8, top, 8, bottom);
        label->setFixedHeight(label->fontMetrics().height() + top + bottom);
        label->setToolTip(registersTip);
        return label;
    };
    m_dataRegister = registerLine(QStringLiteral("dataRegister"), 1, 0);
    m_statusRegister = registerLine(QStringLiteral("statusRegister"), 0, 5);
    // Whether the port reads every output back is the backend's to say, once for good: the
    // note takes its room only where it has something to say.
    m_readBackNote = line(QStringLiteral("readBackNote"));
    m_readBackNote->setWordWrap(true);
    const QString note = levels.readBackNote();
    m_readBackNote->setText(note);
    m_readBackNote->setVisible(!note.isEmpty());
    // As high as its lines: a wrapped label would leave the layout to guess.
    const QMargins margins = m_readBackNote->contentsMargins();
    const QRect lines = m_readBackNote->fontMetrics().boundingRect(
        QRect(0, 0, m_connector->width() - margins.left() - margins.right(), 1000),
        Qt::TextWordWrap, note);
    m_readBackNote->setFixedHeight(lines.height() + margins.top() + margins.bottom());
}

void PinView::showReadBack(const PinLevels& levels)
{
    m_connector->setAsWritten(levels.asWritten);
    const QString data = levels.dataText();
    if (data != m_dataRegister->text())
        m_dataRegister->setText(data);
    const QString status = levels.statusText();
    if (status != m_statusRegister->text())
        m_statusRegister->setText(status);
    const QString note = levels.readBackNote();
    if (note != m_readBackNote->text())
        m_readBackNote->setText(note);
}

QString PinView::registersText() const
{
    return m_dataRegister->text() + QLatin1Char('\n') + m_statusRegister->text();
}

QString PinView::readBackNote() const
{
    return m_readBackNote->text();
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

void PinView::setSelfTest(SelfTestRunner runner)
{
    m_selfTestRunner = std::move(runner);
    if (m_plugBox || !m_selfTestRunner)
        return;
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("selfTest"));
    auto* label = new QLabel(tr("Loopback &plug:"), row);
    // A line edit, its placeholder naming the plugs it knows: an editable combo box would make
    // its pop-up list, a menu and their views with it, and a completer its item models, some
    // 1.2 MiB of the simulator's memory for two names.
    m_plugBox = new QLineEdit(row);
    m_plugBox->setObjectName(QStringLiteral("selfTestPlug"));
    m_plugBox->setPlaceholderText(QStringLiteral("norton, checkit, 2-15,3-13…"));
    m_plugBox->setToolTip(tr("norton, checkit, or the plug's own output-input pairs, such as "
                             "2-15,3-13"));
    m_plugBox->setAccessibleName(tr("Loopback plug"));
    m_plugBox->setAccessibleDescription(m_plugBox->toolTip());
    label->setBuddy(m_plugBox);
    m_runSelfTest = new QPushButton(tr("&Run self-test"), row);
    m_runSelfTest->setObjectName(QStringLiteral("runSelfTest"));
    m_runSelfTest->setToolTip(tr("Walks a one and a zero over the plug's outputs and checks that "
                                 "each input follows; the port is put back afterwards"));
    m_selfTestVerdict = new QLabel(this);
    m_selfTestVerdict->setObjectName(QStringLiteral("selfTestVerdict"));
    m_selfTestVerdict->setWordWrap(true);
    m_selfTestVerdict->setFixedWidth(m_connector->width());
    m_selfTestVerdict->setContentsMargins(8, 0, 8, 4);
    m_selfTestVerdict->setTextFormat(Qt::PlainText);
    // Room for the verdict and the untested outputs, so that the window keeps its size.
    m_selfTestVerdict->setFixedHeight(3 * m_selfTestVerdict->fontMetrics().height() + 6);
    m_selfTestVerdict->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 2);
    layout->addWidget(label);
    layout->addWidget(m_plugBox, 1);
    layout->addWidget(m_runSelfTest);
    row->setFixedWidth(m_connector->width());
    // Under the explanation, above the timeline.
    if (auto* content = findChild<QWidget*>(QStringLiteral("content"))) {
        auto* column = static_cast<QVBoxLayout*>(content->layout());
        const int at = column->indexOf(m_explanation) + 1;
        column->insertWidget(at, row, 0, Qt::AlignHCenter);
        column->insertWidget(at + 1, m_selfTestVerdict, 0, Qt::AlignHCenter);
    }
    connect(m_runSelfTest, &QPushButton::clicked, this, &PinView::runSelfTest);
    connect(m_plugBox, &QLineEdit::returnPressed, this, &PinView::runSelfTest);
}

void PinView::runSelfTest()
{
    if (!m_selfTestRunner || !m_plugBox)
        return;
    QString error;
    const auto plug = LoopbackPlug::parse(m_plugBox->text(), &error);
    if (!plug) {
        showSelfTest({.refusal = error, .result = {}});
        return;
    }
    showSelfTest(m_selfTestRunner(*plug));
}

void PinView::showSelfTest(const SelfTest::Outcome& outcome)
{
    std::vector<ConnectorWidget::TestMark> marks;
    if (!outcome.refusal.isEmpty()) {
        m_connector->setTestMarks(marks);
        m_selfTestVerdict->setText(outcome.refusal);
        return;
    }
    const SelfTest::Result& result = outcome.result;
    // Without a plug the connections' verdicts say nothing about the pins: none is marked.
    if (!result.noPlug) {
        // An output passes when every input it feeds follows it.
        std::map<int, ConnectorWidget::TestMark> outputs;
        for (const SelfTest::Connection& connection : result.connections) {
            const QString line = SelfTest::connectionLine(connection);
            marks.push_back({connection.wire.input, connection.passed(), line});
            auto [entry, fresh] = outputs.try_emplace(
                connection.wire.output,
                ConnectorWidget::TestMark{connection.wire.output, connection.passed(), line});
            if (!fresh) {
                entry->second.passed = entry->second.passed && connection.passed();
                entry->second.reason += QLatin1Char('\n') + line;
            }
        }
        for (const auto& [pin, mark] : outputs)
            marks.push_back(mark);
    }
    m_connector->setTestMarks(marks);
    QString verdict = SelfTest::verdictLine(result);
    if (const QString untested = SelfTest::untestedLine(result);
        !untested.isEmpty() && !result.noPlug)
        verdict += QLatin1Char('\n') + untested;
    m_selfTestVerdict->setText(verdict);
}

QString PinView::selfTestVerdict() const
{
    return m_selfTestVerdict ? m_selfTestVerdict->text() : QString();
}

void PinView::setPlugWires(const std::vector<LoopbackPlug::Wire>& wires)
{
    m_connector->setPlugWires(wires);
}
