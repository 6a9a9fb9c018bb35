#pragma once
// The same-form floor's LED: a plain frame filled with the LED's unlit colour, taking the
// form's LED properties and drawing nothing of its own.
#include <QColor>
#include <QFrame>
#include <QPalette>

class ThhALed : public QFrame {
public:
    enum Style { LEDSmall, LEDMedium, LEDLarge };

    explicit ThhALed(QWidget* parent = nullptr)
        : QFrame(parent)
    {
        setFrameShape(QFrame::Box);
        setAutoFillBackground(true);
    }
    void setTrueColor(const QColor&) {}
    void setFalseColor(const QColor& color)
    {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, color);
        setPalette(colours);
    }
    void setBorderColor(const QColor&) {}
    void setBlink(bool) {}
    void setBordered(bool) {}
    void setLEDStyle(Style) {}
};
