#pragma once

// A tester window over the recording parallel-port model, shown on the offscreen platform,
// with the errors it reports collected instead of shown.

#include "PortTrace.h"
#include "port/IOport.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"
#include "widgets/LedIndicator.h"
#include "window/TesterWindow.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <array>

/// The control lines' buttons, indicators and captions, in the order of their bits. The data
/// lines' are "BtnLED1" … "BtnLED8" and "LED1" … "LED8".
struct ControlLineControls {
    const char* button;
    const char* indicator;
    const char* caption;
};
constexpr std::array<ControlLineControls, 4> ControlLineNames{{
    {"BtnStrobe", "Strobe", "Strobe"},
    {"BtnAutoF", "AFeed", "Auto Feed"},
    {"BtnInit", "Init", "Init"},
    {"BtnSLCT", "SLCT", "SLCT in"},
}};

struct FormFixture {
    ParallelPortModel port;
    QStringList reports;
    TForm1 form{port, [this](const HandlerError& error) {
                    reports << error.message;
                }};

    FormFixture()
    {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qWarning("the tester window was not exposed");
        port.clearOperations();
    }

    template <typename T = QWidget> T* child(const QString& name) const
    {
        auto* widget = form.findChild<T*>(name);
        if (!widget)
            qFatal("no control named %s", qPrintable(name));
        return widget;
    }

    /// A real mouse click on the button named @p name.
    void click(const QString& name)
    {
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
    }

    /// The port operations since the last call, as trace lines ("out 0x0378 0x0404").
    QStringList takeOperations()
    {
        const QStringList lines = traceOf(port);
        port.clearOperations();
        return lines;
    }

    bool led(const QString& name) const { return child<ThhALed>(name)->Value(); }

    /// The lit data indicators as a byte, LED1 the lowest bit.
    int dataLeds() const
    {
        int byte = 0;
        for (const auto& line : ParallelPort::DataLines)
            byte |= led(QStringLiteral("LED%1").arg(line.bit + 1)) ? line.weight : 0;
        return byte;
    }

    /// The lit control indicators as "Strobe AFeed Init SLCT" flags, e.g. "0010".
    QString controlLeds() const
    {
        QString flags;
        for (const auto& names : ControlLineNames)
            flags += led(QLatin1String(names.indicator)) ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    }

    /// The control pins at high level, as flags in the order of controlLeds().
    QString controlPins() const
    {
        QString flags;
        for (const auto& line : ParallelPort::ControlLines)
            flags += port.pinLevel(line.pin) ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    }

    QString text(const QString& editName) const { return child<QLineEdit>(editName)->text(); }
    void setText(const QString& editName, const QString& text)
    {
        child<QLineEdit>(editName)->setText(text);
    }

    /// Runs @p steps in order: "tick" is one tick of the effect as its timer delivers it,
    /// "refuse" and "allow" switch the port's refusal on and off, any other step clicks the
    /// control of that name.
    void perform(const QStringList& steps)
    {
        for (const QString& step : steps) {
            if (step == QLatin1String("tick"))
                form.dispatch([this] { form.Timer1Timer(); });
            else if (step == QLatin1String("refuse"))
                port.setRefused(true);
            else if (step == QLatin1String("allow"))
                port.setRefused(false);
            else
                click(step);
        }
    }
};
