#pragma once

#include "widgets/LCDScript.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class QTimer;
class TLCDScreen;

/**
 * Runs a script of display commands on a TLCDScreen, one script line every AnimationDelay ms.
 *
 * The script's lines are in the LCDScript language. Setting a Code with a line that does not
 * parse throws std::invalid_argument naming what was not understood and keeps the previous
 * Code. The animator steps on its own only while AnimationEnabled is true.
 */
class TLCDAnimator : public QObject {
    Q_OBJECT
    /// The script, one line per step. Setting it restarts at the first line. Default empty.
    Q_PROPERTY(QStringList Code READ Code WRITE setCode)
    /// Milliseconds between two steps, at least 1. Default 50.
    Q_PROPERTY(int AnimationDelay READ AnimationDelay WRITE setAnimationDelay)
    /// Whether the script starts again after its last line; if not, the animation ends there
    /// (AnimationEnabled becomes false and the next step is the first line). Default true.
    Q_PROPERTY(bool AnimationRepeating READ AnimationRepeating WRITE setAnimationRepeating)
    /// Whether the animation runs. Default false.
    Q_PROPERTY(bool AnimationEnabled READ AnimationEnabled WRITE setAnimationEnabled)

public:
    explicit TLCDAnimator(QObject* parent = nullptr);

    /// The screen the script drives; none by default. It may be destroyed before the animator.
    void setLCDScreen(TLCDScreen* screen) { m_screen = screen; }
    TLCDScreen* LCDScreen() const { return m_screen; }

    QStringList Code() const { return m_code; }
    void setCode(const QStringList& code);
    int AnimationDelay() const { return m_delay; }
    void setAnimationDelay(int milliseconds);
    bool AnimationRepeating() const { return m_repeating; }
    void setAnimationRepeating(bool repeating) { m_repeating = repeating; }
    bool AnimationEnabled() const { return m_enabled; }
    void setAnimationEnabled(bool enabled);

    /// Runs the next script line now, enabled or not.
    void step();

    /**
     * While the animation runs, starts the wait for its next step from now. A timer whose
     * interval is a multiple of AnimationDelay, started at the same moment, then falls due
     * together with a step, and one wake-up and one repaint serve both.
     */
    void restartInterval();

private:
    QPointer<TLCDScreen> m_screen;
    QStringList m_code;
    std::vector<LCDScript::Line> m_script;
    int m_delay = 50;
    bool m_repeating = true;
    bool m_enabled = false;
    std::size_t m_next = 0;
    QTimer* m_timer;
};
