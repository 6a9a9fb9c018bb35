#include "widgets/LCDScreen.h"

#include "widgets/WidgetAccessible.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <qdrawutil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace {
constexpr int DefaultColumns = 126; // the banner's width in dots, for sizeHint()
constexpr int DefaultRows = 18;
const QString InverseOn = QStringLiteral("<inv>");
const QString InverseOff = QStringLiteral("</inv>");

// a mod b in 0 .. b - 1, also for negative a; 64 bits so that any int step is safe.
int wrap(qint64 a, int b)
{
    if (b <= 0)
        return 0;
    const qint64 r = a % b;
    return int(r < 0 ? r + b : r);
}

struct MarkedText {
    QString text;                             // without the markers
    std::vector<std::pair<int, int>> inverse; // [begin, end) character ranges of text
};

// A "<inv>" with no "</inv>" after it, and a "</inv>" with no "<inv>" before it, stay as text.
MarkedText splitMarkers(const QString& line)
{
    MarkedText result;
    qsizetype pos = 0;
    while (pos < line.size()) {
        const qsizetype open = line.indexOf(InverseOn, pos);
        const qsizetype close = open < 0 ? -1 : line.indexOf(InverseOff, open + InverseOn.size());
        if (close < 0) {
            result.text += line.mid(pos);
            break;
        }
        result.text += line.mid(pos, open - pos);
        const int begin = int(result.text.size());
        result.text += line.mid(open + InverseOn.size(), close - open - InverseOn.size());
        result.inverse.emplace_back(begin, int(result.text.size()));
        pos = close + InverseOff.size();
    }
    return result;
}

using DotQuad = std::array<QRgb, 8>; // four dots, each followed by its gap
using DotQuads = std::array<DotQuad, 16>;

// Writes @p count dots along a row of the matrix image from @p line, each @p width pixels wide
// and @p pitch pixels from the next, in colours[0] where unlit (or @p dots is null) and
// colours[1] where lit; returns where the next dot goes.
QRgb* writeDots(QRgb* line, const std::uint8_t* dots, int count, int pitch, int width,
                const std::array<QRgb, 2>& colours)
{
    const QRgb unlit = colours[0]; // copied: the writes below could alias the array
    const QRgb lit = colours[1];
    if (width == 2) { // the banner's dots at twice the scale
        for (int i = 0; i < count; ++i, line += pitch)
            line[0] = line[1] = dots && dots[i] ? lit : unlit;
        return line;
    }
    for (int i = 0; i < count; ++i, line += pitch)
        std::fill_n(line, width, dots && dots[i] ? lit : unlit);
    return line;
}

// The banner's case, once for every dot of every frame: dots one pixel wide with a one-pixel
// gap. Four dots and their gaps are one entry of @p quads, picked by the four dots' bits; the
// rest go one by one. No @p dots: all unlit.
QRgb* writeDotPairs(QRgb* line, const std::uint8_t* dots, int count, const DotQuads& quads)
{
    auto* out = reinterpret_cast<unsigned char*>(line);
    int i = 0;
    if (!dots) {
        for (; i < count; ++i, out += sizeof(QRgb) * 2)
            std::memcpy(out, quads[0].data(), sizeof(QRgb) * 2);
        return reinterpret_cast<QRgb*>(out);
    }
    for (; i + 4 <= count; i += 4, out += sizeof(DotQuad)) {
        std::uint32_t four = 0; // one byte per dot, 0 or 1
        std::memcpy(&four, dots + i, sizeof four);
        // Gathers the bytes' low bits: dot k lands on bit 24 + k, nothing else on bits 24-27.
        const std::uint32_t index = ((four * 0x01020408u) >> 24) & 15u;
        std::memcpy(out, quads[index].data(), sizeof(DotQuad));
    }
    for (; i < count; ++i, out += sizeof(QRgb) * 2)
        std::memcpy(out, quads[dots[i] ? 15 : 0].data(), sizeof(QRgb) * 2);
    return reinterpret_cast<QRgb*>(out);
}

// The 16 ways four dots one pixel wide can be lit, each with its gaps.
DotQuads dotQuads(QRgb unlit, QRgb lit, QRgb gap)
{
    DotQuads quads{};
    for (std::size_t index = 0; index < quads.size(); ++index)
        for (std::size_t k = 0; k < 4; ++k) {
            quads[index][2 * k] = (index >> k) & 1 ? lit : unlit;
            quads[index][2 * k + 1] = gap;
        }
    return quads;
}
} // namespace

TLCDScreen::TLCDScreen(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    renderText();
    WidgetAccessible::install();
}

template <typename T> void TLCDScreen::changeSetting(T& setting, const T& value)
{
    if (setting == value)
        return;
    setting = value;
    settingChanged();
}

void TLCDScreen::setColor(const QColor& color)
{
    changeSetting(m_color, color);
}

void TLCDScreen::setPixelOff(const QColor& color)
{
    changeSetting(m_pixelOff, color);
}

void TLCDScreen::setTextColor(const QColor& color)
{
    changeSetting(m_textColor, color);
}

void TLCDScreen::setIntensity(int intensity)
{
    changeSetting(m_intensity, std::clamp(intensity, 0, 255));
}

void TLCDScreen::setPixelWidth(int width)
{
    changeSetting(m_pixelWidth, std::max(width, 1));
}

void TLCDScreen::setPixelHeight(int height)
{
    changeSetting(m_pixelHeight, std::max(height, 1));
}

void TLCDScreen::setPixelSpacing(int spacing)
{
    changeSetting(m_pixelSpacing, std::max(spacing, 0));
}

void TLCDScreen::setBorderSpace(int space)
{
    changeSetting(m_borderSpace, std::max(space, 0));
}

void TLCDScreen::setLines(const QStringList& lines)
{
    if (m_lines == lines)
        return;
    const bool newText = m_lines.value(0) != lines.value(0);
    m_lines = lines;
    if (!newText)
        return;
    m_hOffset = 0;
    renderText();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TLCDScreen::HorzScroll(int dots)
{
    const int offset = wrap(qint64(m_hOffset) - dots, m_textColumns);
    if (offset == m_hOffset)
        return;
    m_hOffset = offset;
    update(matrixRect());
}

void TLCDScreen::VertScroll(int dots)
{
    const int offset = wrap(qint64(m_vOffset) + dots, matrixSize().height());
    if (offset == m_vOffset)
        return;
    m_vOffset = offset;
    update(matrixRect());
}

QSize TLCDScreen::matrixSize() const
{
    const int inner = 2 * m_borderSpace - m_pixelSpacing;
    return QSize(std::max(0, (width() - inner) / pitchX()),
                 std::max(0, (height() - inner) / pitchY()));
}

bool TLCDScreen::dotAt(int column, int row) const
{
    const QSize matrix = matrixSize();
    if (column < 0 || column >= matrix.width() || row < 0 || row >= matrix.height())
        return false;
    return textDot(wrap(qint64(column) + m_hOffset, m_textColumns),
                   wrap(qint64(row) - m_vOffset, matrix.height()) - textTop());
}

QSize TLCDScreen::sizeHint() const
{
    const int rows = std::max(DefaultRows, m_textRows);
    return QSize(2 * m_borderSpace + DefaultColumns * pitchX() - m_pixelSpacing,
                 2 * m_borderSpace + rows * pitchY() - m_pixelSpacing);
}

void TLCDScreen::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect target = matrixRect();
    // A scroll step repaints only the matrix, which covers its area: the background and the
    // border are drawn only when some of them is exposed.
    if (!target.contains(event->rect())) {
        painter.fillRect(rect(), m_color);
        if (m_borderSpace >= 2)
            qDrawWinPanel(&painter, rect(), palette(), true);
        else if (m_borderSpace == 1)
            qDrawShadePanel(&painter, rect(), palette(), true, 1);
    }
    if (target.isEmpty())
        return;
    // The matrix is drawn in the device's own pixels, so that at a scale such as 1.25 or 1.5
    // every dot and every gap is a whole number of them, the same for all dots: scaled up from
    // one pixel per dot, they would come out one or two pixels wide by turns.
    const QTransform device = painter.deviceTransform();
    const QRectF area = device.mapRect(QRectF(target));
    constexpr qreal Slack = 1e-6;
    const QRect pixels(
        QPoint(int(std::floor(area.left() + Slack)), int(std::floor(area.top() + Slack))),
        QPoint(int(std::ceil(area.right() - Slack)) - 1,
               int(std::ceil(area.bottom() - Slack)) - 1));
    renderMatrix(pixels.size(), device.m11(), device.m22());
    painter.setWorldTransform(device.inverted() * painter.worldTransform());
    painter.drawImage(pixels.topLeft(), m_matrix);
}

void TLCDScreen::resizeEvent(QResizeEvent* event)
{
    m_vOffset = wrap(m_vOffset, matrixSize().height());
    clearCache();
    QWidget::resizeEvent(event);
}

void TLCDScreen::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
        renderText();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        clearCache();
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void TLCDScreen::settingChanged()
{
    m_vOffset = wrap(m_vOffset, matrixSize().height());
    clearCache();
    updateGeometry();
    update();
}

void TLCDScreen::clearCache()
{
    m_matrix = QImage();
}

QRect TLCDScreen::matrixRect() const
{
    const QSize matrix = matrixSize();
    if (matrix.isEmpty())
        return QRect();
    return QRect(m_borderSpace, m_borderSpace, matrix.width() * pitchX() - m_pixelSpacing,
                 matrix.height() * pitchY() - m_pixelSpacing);
}

int TLCDScreen::textTop() const
{
    return (matrixSize().height() - m_textRows) / 2;
}

bool TLCDScreen::textDot(int column, int row) const
{
    return column >= 0 && column < m_textColumns && row >= 0 && row < m_textRows &&
           m_dots[std::size_t(row) * std::size_t(m_textColumns) + std::size_t(column)] != 0;
}

QColor TLCDScreen::litColor() const
{
    const int alpha = 128 + m_intensity / 2;
    const auto mix = [alpha](int off, int on) {
        return off + (on - off) * alpha / 255;
    };
    return QColor(mix(m_pixelOff.red(), m_textColor.red()),
                  mix(m_pixelOff.green(), m_textColor.green()),
                  mix(m_pixelOff.blue(), m_textColor.blue()));
}

void TLCDScreen::renderText()
{
    const MarkedText marked = splitMarkers(m_lines.value(0));
    QFont font = this->font();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    const QFontMetrics metrics(font);
    // The same layout measures the text and places the glyphs and the inverse segments, so
    // they line up exactly; the text is shaped once.
    QTextLayout layout(marked.text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const int columns = line.isValid() ? qRound(line.horizontalAdvance()) : 0;
    const int rows = metrics.height();

    m_textColumns = std::max(columns, 0);
    m_textRows = std::max(rows, 0);
    m_dots.assign(std::size_t(m_textColumns) * std::size_t(m_textRows), 0);
    m_hOffset = wrap(m_hOffset, m_textColumns);

    if (m_textColumns > 0 && m_textRows > 0) {
        QImage image(m_textColumns, m_textRows, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            painter.setPen(Qt::white);
            layout.draw(&painter, QPointF(0, metrics.ascent() - line.ascent()));
        }
        auto dot = m_dots.begin();
        for (int y = 0; y < m_textRows; ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < m_textColumns; ++x)
                *dot++ = qGray(pixels[x]) > 127 ? 1 : 0;
        }
        for (const auto& [begin, end] : marked.inverse) {
            const int from = std::clamp(qRound(line.cursorToX(begin)), 0, m_textColumns);
            const int to = std::clamp(qRound(line.cursorToX(end)), 0, m_textColumns);
            for (int y = 0; y < m_textRows; ++y) {
                const auto row = m_dots.begin() + std::ptrdiff_t(y) * m_textColumns;
                std::for_each(row + from, row + to, [](std::uint8_t& lit) { lit ^= 1; });
            }
        }
    }
    clearCache();
    updateGeometry();
    update();
}

TLCDScreen::DotGrid TLCDScreen::dotGrid(QSize pixels, qreal ratioX, qreal ratioY) const
{
    // The largest whole pitch, at most the scaled one, at which the matrix fits in its pixels;
    // its gap the scaled gap rounded down, at least one pixel where there is a gap at all, and
    // the dot the rest.
    const QSize matrix = matrixSize();
    const auto axis = [](int dots, int dot, int spacing, qreal ratio, int room) {
        constexpr qreal Slack = 1e-6;
        const int least = 1 + (spacing > 0 ? 1 : 0);
        int pitch = std::max(least, int(std::floor((dot + spacing) * ratio + Slack)));
        int gap = 0;
        for (;; --pitch) {
            gap = spacing > 0 ? std::clamp(int(std::floor(spacing * ratio + Slack)), 1, pitch - 1)
                              : 0;
            if (pitch <= least || dots * pitch - gap <= room)
                break;
        }
        const int extent = dots * pitch - gap;
        return std::array<int, 3>{pitch, gap, std::max(0, (room - extent) / 2)};
    };
    const auto [pitchX, gapX, leftX] =
        axis(matrix.width(), m_pixelWidth, m_pixelSpacing, ratioX, pixels.width());
    const auto [pitchY, gapY, topY] =
        axis(matrix.height(), m_pixelHeight, m_pixelSpacing, ratioY, pixels.height());
    return DotGrid{pixels, QPoint(leftX, topY), QSize(pitchX, pitchY),
                   QSize(pitchX - gapX, pitchY - gapY)};
}

void TLCDScreen::renderMatrix(QSize pixels, qreal ratioX, qreal ratioY)
{
    // Only the dots change from one frame to the next: the gaps between them, and the margin
    // left where whole pixels do not fill the area, are filled once.
    const DotGrid grid = dotGrid(pixels, ratioX, ratioY);
    if (m_matrix.isNull() || grid != m_grid) {
        m_grid = grid;
        m_matrix = QImage(pixels, QImage::Format_RGB32);
        m_matrix.fill(m_color);
    }
    const QSize matrix = matrixSize();
    const int stepX = grid.pitch.width();
    const int stepY = grid.pitch.height();
    const int dotWidth = grid.dot.width();
    const std::array<QRgb, 2> colours{m_pixelOff.rgb(), litColor().rgb()}; // unlit, lit
    const bool pairs = dotWidth == 1 && stepX == 2;
    const DotQuads quads = pairs ? dotQuads(colours[0], colours[1], m_color.rgb()) : DotQuads{};
    // Every dot is followed by its gap, which the last one may not have room for.
    const int lastWhole = grid.origin.x() + matrix.width() * stepX <= pixels.width() ? 0 : 1;
    const auto write = [&](QRgb* line, const std::uint8_t* dots, int count, bool last) {
        if (last && lastWhole && count > 0) {
            line = pairs ? writeDotPairs(line, dots, count - 1, quads)
                         : writeDots(line, dots, count - 1, stepX, dotWidth, colours);
            return writeDots(line, dots ? dots + count - 1 : nullptr, 1, stepX, dotWidth, colours);
        }
        return pairs ? writeDotPairs(line, dots, count, quads)
                     : writeDots(line, dots, count, stepX, dotWidth, colours);
    };
    const int columns = m_textColumns;
    const int top = textTop();
    const int span = std::min(matrix.width() * stepX, pixels.width() - grid.origin.x());
    uchar* const bits = m_matrix.bits();
    const qsizetype bytesPerLine = m_matrix.bytesPerLine();
    for (int row = 0; row < matrix.height(); ++row) {
        // The text's rows wrap around the matrix's height, its columns around its own width.
        const int textRow = wrap(qint64(row) - m_vOffset, matrix.height()) - top;
        const bool inText = textRow >= 0 && textRow < m_textRows && columns > 0;
        // A dot row's first line is written dot by dot; the lines below it are the same.
        const int y0 = grid.origin.y() + row * stepY;
        auto* first = reinterpret_cast<QRgb*>(bits + y0 * bytesPerLine) + grid.origin.x();
        if (!inText) {
            write(first, nullptr, matrix.width(), true);
        } else {
            // From the scroll position to the text's end, then from its start as often as
            // the text is narrower than the panel.
            const std::uint8_t* const dots = m_dots.data() + std::ptrdiff_t(textRow) * columns;
            QRgb* line = first;
            int from = m_hOffset;
            for (int left = matrix.width(); left > 0; from = 0) {
                const int run = std::min(left, columns - from);
                left -= run;
                line = write(line, dots + from, run, left == 0);
            }
        }
        for (int y = y0 + 1; y < y0 + grid.dot.height(); ++y)
            std::memcpy(bits + y * bytesPerLine + grid.origin.x() * sizeof(QRgb), first,
                        span * sizeof(QRgb));
    }
}
