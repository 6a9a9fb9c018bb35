#pragma once

#include "window/EffectTick.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class IOSpace;
class QTimer;
class TIOport;
class TLCDAnimator;
class ThhALed;

namespace Ui {
class TForm1;
}

/// A handler's failure, as the window hands it to the error report: what kind it is, and the
/// message the report shows.
struct HandlerError {
    enum Kind {
        PortRefusal, ///< the port refused an access (PortRefused)
        NotANumber,  ///< a typed text that is not a number (ConversionError)
        Other,       ///< anything else, such as a programmer that cannot be started
    };
    Kind kind;
    QString message;
};

/**
 * The tester's one window: a button and an LED per output line of the parallel port, group
 * commands, the manual byte, the running-light effect and the programmer launch.
 *
 * The twelve LEDs are the window's only record of which lines are on. Each handler runs to
 * its end or stops at the first failure (a refused port, a text that is not a number); a
 * handler started by the user or a timer hands its failure to the error report given at
 * construction, and the window runs on.
 */
class TForm1 : public QWidget {
    Q_OBJECT

public:
    /// Where the window hands a handler's failure: the application's error report.
    using ErrorHandler = std::function<void(const HandlerError& error)>;

    /// Builds the window over @p space, which must outlive it, and runs FormCreate.
    TForm1(IOSpace& space, ErrorHandler report, QWidget* parent = nullptr);
    ~TForm1() override;

    // The handlers, as the controls and the timer call them. They throw on failure.
    void FormCreate();
    void BtnLEDClick(int k); ///< "LED1" … "LED8", k 1..8
    void spBtnEscreverClick();
    void ControlLineClick(int index); ///< "Strobe", "Auto Feed", "Init", "SLCT in": 0..3
    void BtnAllONClick();
    void BtnAllOFFClick();
    void BtnResetClick();
    void BtnATMELClick();
    void spBtnLEDsClick();
    void RGmodoClick();
    void Timer1Timer();

    /// Runs @p handler as an event would: a failure goes to the error report.
    void dispatch(const std::function<void()>& handler);

    TIOport* IOport() const { return m_ioport; }
    QTimer* Timer1() const { return m_timer1; }
    TLCDAnimator* LCDAnimator1() const { return m_animator; }

    qint32 DataValue() const { return m_dataValue; }
    qint32 PatternIndex() const { return m_effect.patternIndex; }
    qint32 BarStep() const { return m_effect.barStep; }
    qint32 LastEffectMode() const { return m_effect.lastEffectMode; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void stopEffect();
    void writeData(quint8 value);
    void writeControl(quint8 code);
    void IdlePort();
    void ClearDataIndicators();
    void setDataIndicators(quint8 mask);
    void setControlIndicators(bool on);
    quint8 litDataByte() const;

    std::unique_ptr<Ui::TForm1> ui;
    ErrorHandler m_report;
    TIOport* m_ioport;
    QTimer* m_timer1;
    TLCDAnimator* m_animator;
    std::array<ThhALed*, 8> m_dataLeds{};
    std::array<ThhALed*, 4> m_controlLeds{};

    qint32 m_dataValue = 0;
    EffectCounters m_effect;
};
