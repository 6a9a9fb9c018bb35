#pragma once

#include <QColor>
#include <QWidget>

#include <array>

class QTimer;

/// A widget that fills itself with one colour, and does nothing else.
class Fill : public QWidget {
public:
    Fill(const QColor& color, QWidget* parent);

    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

/**
 * The floor Qt sets: a plain top-level window of the tester's size (442 × 493 at 276, 140).
 *
 * On request it also carries what the tester animates, drawn as plain fills: a strip of the
 * banner's size and place repainted every 50 ms, and eight indicator-sized squares toggled
 * every 100 ms, or a line of text.
 */
class BareWindow : public QWidget {
public:
    static constexpr int StripMs = 50;
    static constexpr int TickMs = 100;

    BareWindow();

    void startStrip();
    void startTicks();

    /// Adds one line of text in the tester's font, so that the window pays what Qt asks of any
    /// window that shows text (the font configuration and one font), and nothing more.
    void showText();

    Fill* strip() const { return m_strip; }
    QTimer* tickTimer() const { return m_tickTimer; }

private:
    Fill* m_strip;
    std::array<Fill*, 8> m_squares{};
    QTimer* m_stripTimer;
    QTimer* m_tickTimer;
    int m_frame = 0;
    int m_tick = 0;
};
