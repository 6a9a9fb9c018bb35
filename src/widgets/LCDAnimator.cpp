/*
 * Parses a script up front, then plays it line by line, turning each command into a scroll of the
 * screen. The timer and direct callers share step(), so both advance the same position.
 */
#include "widgets/LCDAnimator.h"

#include "widgets/LCDScreen.h"

#include <QTimer>

#include <algorithm>

TLCDAnimator::TLCDAnimator(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // A coarse timer may fire up to 5 % early or late, which shows as an uneven scroll.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(m_delay);
    connect(m_timer, &QTimer::timeout, this, &TLCDAnimator::step);
}

void TLCDAnimator::setCode(const QStringList& code)
{
    // Parsed into a local, so that a line that throws does so before any member changes.
    std::vector<LCDScript::Line> script;
    script.reserve(std::size_t(code.size()));
    for (qsizetype i = 0; i < code.size(); ++i)
        script.push_back(LCDScript::parse(code[i], int(i) + 1));
    m_code = code;
    m_script = std::move(script);
    m_next = 0;
}

void TLCDAnimator::setAnimationDelay(int milliseconds)
{
    // An interval of 0 would fire on every pass of the event loop.
    milliseconds = std::max(milliseconds, 1);
    if (m_delay == milliseconds)
        return;
    m_delay = milliseconds;
    m_timer->setInterval(milliseconds);
}

void TLCDAnimator::setAnimationEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        m_timer->start();
    else
        m_timer->stop();
}

void TLCDAnimator::restartInterval()
{
    // Starting a running timer begins its interval again, dropping the time already waited.
    if (m_enabled)
        m_timer->start();
}

void TLCDAnimator::step()
{
    if (m_script.empty())
        return;
    if (m_next >= m_script.size())
        m_next = 0;
    // The position moves on even without a screen.
    const LCDScript::Line& line = m_script[m_next++];
    if (m_screen) {
        for (const LCDScript::Command& command : line) {
            switch (command.kind) {
            case LCDScript::Command::Kind::HorzScroll:
                m_screen->HorzScroll(command.amount);
                break;
            case LCDScript::Command::Kind::VertScroll:
                m_screen->VertScroll(command.amount);
                break;
            }
        }
    }
    // Wrapped here, not only at the next step, so that a script that does not repeat stops right
    // after its last line.
    if (m_next == m_script.size()) {
        m_next = 0;
        if (!m_repeating)
            setAnimationEnabled(false);
    }
}
