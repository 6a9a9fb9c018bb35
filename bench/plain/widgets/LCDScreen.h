#pragma once
// The same-form floor's banner: a plain widget filled with the screen's colour, with no text
// and no animation.
#include <QColor>
#include <QPalette>
#include <QStringList>
#include <QWidget>

class TLCDScreen : public QWidget {
public:
    explicit TLCDScreen(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setAutoFillBackground(true);
    }
    void setColor(const QColor& color)
    {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, color);
        setPalette(colours);
    }
    void setPixelOff(const QColor&) {}
    void setTextColor(const QColor&) {}
    void setIntensity(int) {}
    void setPixelWidth(int) {}
    void setPixelHeight(int) {}
    void setPixelSpacing(int) {}
    void setBorderSpace(int) {}
    void setLines(const QStringList&) {}
};
