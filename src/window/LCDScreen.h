#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <memory>

class QPixmap;

/**
 * A dot-matrix LCD panel that shows one line of text as lit dots and scrolls it.
 *
 * The panel is a grid of dots PixelWidth × PixelHeight pixels, PixelSpacing apart, inside a
 * lowered border that is BorderSpace pixels wide; at 257 × 41 pixels with 1 × 1 dots and
 * spacing 1 that is 126 × 18 dots. The text of the first of Lines is drawn from the widget's
 * font without antialiasing, one dot per font pixel, in TextColor on dots of PixelOff over the
 * display Color. A segment between "<inv>" and "</inv>" (the markers are not shown) is drawn in
 * inverse video (lit background, unlit glyph dots, over the font's height); a marker without its
 * partner is shown as plain text. The text is centred vertically and starts at the left edge;
 * scrolling wraps around: text that leaves on one side comes back on the other, and a text
 * narrower than the panel repeats across it.
 *
 * The text is rendered into dots whenever it or the font changes. Painting writes the dots
 * of the current scroll position into an image of the matrix area, whose gaps are filled
 * once, and copies it: a scroll step costs one pass over the matrix's dots.
 */
class TLCDScreen : public QWidget {
    Q_OBJECT
    /// The display's background, between the dots. Default green.
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    /// Colour of an unlit dot. Default lime.
    Q_PROPERTY(QColor PixelOff READ PixelOff WRITE setPixelOff)
    /// Colour of a lit dot. Default white.
    Q_PROPERTY(QColor TextColor READ TextColor WRITE setTextColor)
    /// Brightness of lit dots, 0-255: they are TextColor laid over PixelOff with opacity
    /// 128 + Intensity / 2 out of 255, so 255 is pure TextColor and 0 halfway. Default 127.
    Q_PROPERTY(int Intensity READ Intensity WRITE setIntensity)
    /// Width of one dot in pixels. Default 1.
    Q_PROPERTY(int PixelWidth READ PixelWidth WRITE setPixelWidth)
    /// Height of one dot in pixels. Default 1.
    Q_PROPERTY(int PixelHeight READ PixelHeight WRITE setPixelHeight)
    /// Gap between dots in pixels. Default 1.
    Q_PROPERTY(int PixelSpacing READ PixelSpacing WRITE setPixelSpacing)
    /// Space between the widget's edge and the dots, holding the lowered border. Default 3.
    Q_PROPERTY(int BorderSpace READ BorderSpace WRITE setBorderSpace)
    /// The text lines; the panel shows the first.
    Q_PROPERTY(QStringList Lines READ Lines WRITE setLines)

public:
    explicit TLCDScreen(QWidget* parent = nullptr);
    ~TLCDScreen() override;

    QColor Color() const;
    void setColor(const QColor& color);
    QColor PixelOff() const;
    void setPixelOff(const QColor& color);
    QColor TextColor() const;
    void setTextColor(const QColor& color);
    int Intensity() const;
    void setIntensity(int intensity);
    int PixelWidth() const;
    void setPixelWidth(int width);
    int PixelHeight() const;
    void setPixelHeight(int height);
    int PixelSpacing() const;
    void setPixelSpacing(int spacing);
    int BorderSpace() const;
    void setBorderSpace(int space);
    QStringList Lines() const;
    void setLines(const QStringList& lines);

    /// Moves the text @p dots dot columns right (negative: left), wrapping around.
    void HorzScroll(int dots);
    /// Moves the text @p dots dot rows down (negative: up), wrapping around.
    void VertScroll(int dots);

    /// Dot columns × dot rows that fit in the widget.
    QSize matrixSize() const;
    /// How many dot columns the text has been scrolled left, 0 .. textColumns() - 1.
    int horizontalOffset() const;
    /// The width of the rendered text line in dot columns.
    int textColumns() const;
    /// Whether the dot at (@p column, @p row) of the matrix is lit now.
    bool dotAt(int column, int row) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void settingChanged();
    void renderText();
    QRect matrixRect() const;
    int textTop() const;
    QPixmap renderFrame() const;
    void renderMatrix();

    struct Private;
    const std::unique_ptr<Private> d;
};

/**
 * Runs a script of display commands on a TLCDScreen, one script line every AnimationDelay ms.
 *
 * A line is a bracketed list of commands, each ending in ';': "[VertScroll(0); HorzScroll(-2); ]".
 * The commands understood are VertScroll(n) and HorzScroll(n) with a signed decimal n; spaces
 * and tabs may surround every token. Setting a Code with anything else throws
 * std::invalid_argument naming what was not understood and keeps the previous Code. The
 * animator's timer runs only while AnimationEnabled is true.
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
    ~TLCDAnimator() override;

    /// The screen the script drives; none by default. It may be destroyed before the animator.
    void setLCDScreen(TLCDScreen* screen);
    TLCDScreen* LCDScreen() const;

    QStringList Code() const;
    void setCode(const QStringList& code);
    int AnimationDelay() const;
    void setAnimationDelay(int milliseconds);
    bool AnimationRepeating() const;
    void setAnimationRepeating(bool repeating);
    bool AnimationEnabled() const;
    void setAnimationEnabled(bool enabled);

    /// Runs the next script line now, enabled or not.
    void step();

private:
    struct Private;
    const std::unique_ptr<Private> d;
};
