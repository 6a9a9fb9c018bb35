#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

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
 * of the current scroll position into an image of the matrix area in device pixels, whose gaps
 * are filled once, and copies it: a scroll step costs one pass over the matrix's dots. At any
 * scale every dot and every gap is a whole number of device pixels, the same for all dots: the
 * largest whole pitch at which the matrix fits, centred in its area. The background
 * and the border are drawn only when a paint reaches beyond the matrix.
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

    QColor Color() const { return m_color; }
    void setColor(const QColor& color);
    QColor PixelOff() const { return m_pixelOff; }
    void setPixelOff(const QColor& color);
    QColor TextColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    int Intensity() const { return m_intensity; }
    void setIntensity(int intensity);
    int PixelWidth() const { return m_pixelWidth; }
    void setPixelWidth(int width);
    int PixelHeight() const { return m_pixelHeight; }
    void setPixelHeight(int height);
    int PixelSpacing() const { return m_pixelSpacing; }
    void setPixelSpacing(int spacing);
    int BorderSpace() const { return m_borderSpace; }
    void setBorderSpace(int space);
    QStringList Lines() const { return m_lines; }
    void setLines(const QStringList& lines);

    /// Moves the text @p dots dot columns right (negative: left), wrapping around.
    void HorzScroll(int dots);
    /// Moves the text @p dots dot rows down (negative: up), wrapping around.
    void VertScroll(int dots);

    /// Dot columns × dot rows that fit in the widget.
    QSize matrixSize() const;
    /// How many dot columns the text has been scrolled left, 0 .. textColumns() - 1.
    int horizontalOffset() const { return m_hOffset; }
    /// How many dot rows the text has been scrolled down, 0 .. matrixSize().height() - 1.
    int verticalOffset() const { return m_vOffset; }
    /// The width of the rendered text line in dot columns.
    int textColumns() const { return m_textColumns; }
    /// Whether the dot at (@p column, @p row) of the matrix is lit now.
    bool dotAt(int column, int row) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    template <typename T> void changeSetting(T& setting, const T& value);
    void settingChanged();
    void clearCache();
    void renderText();
    QRect matrixRect() const;
    int textTop() const;
    int pitchX() const { return m_pixelWidth + m_pixelSpacing; }
    int pitchY() const { return m_pixelHeight + m_pixelSpacing; }
    bool textDot(int column, int row) const;
    QColor litColor() const;
    // Where the dots lie in the matrix's area of the device: whole pixels each.
    struct DotGrid {
        QSize pixels;  // the area
        QPoint origin; // of the first dot
        QSize pitch;   // from one dot to the next
        QSize dot;
        bool operator==(const DotGrid&) const = default;
    };
    DotGrid dotGrid(QSize pixels, qreal ratioX, qreal ratioY) const;
    void renderMatrix(QSize pixels, qreal ratioX, qreal ratioY);

    QColor m_color{0, 128, 0};
    QColor m_pixelOff{0, 255, 0};
    QColor m_textColor{255, 255, 255};
    int m_intensity = 127;
    int m_pixelWidth = 1;
    int m_pixelHeight = 1;
    int m_pixelSpacing = 1;
    int m_borderSpace = 3;
    QStringList m_lines;

    // The rendered text: m_textColumns dots per row, row by row; 1 = lit.
    std::vector<std::uint8_t> m_dots;
    int m_textColumns = 0;
    int m_textRows = 0;

    int m_hOffset = 0; // dot columns scrolled left
    int m_vOffset = 0; // dot rows scrolled down

    // The matrix area in device pixels, cleared by any change of a setting or the size: the gaps
    // filled once, the dots written at every paint.
    QImage m_matrix;
    DotGrid m_grid;
};
