/*
 * Turns one line of text into a grid of lit and unlit dots, paints a scrollable view of it, and
 * runs small scroll scripts against that view. The text is rasterised only when it or the font
 * changes; scrolling then just moves two offsets, and painting maps each matrix dot back through
 * them to a text dot. Both offsets must stay within their wrap range, so whatever changes the
 * text's width or the matrix's height wraps them again. The animator parses a whole script up
 * front, and its timer calls step(), which passes one line's amounts to the screen's scroll
 * methods.
 */
#include "LCDScreen.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {
constexpr int DefaultColumns = 126; // the banner's width in dots, for sizeHint()
constexpr int DefaultRows = 18;
const QString InverseOn = QStringLiteral("<inv>");
const QString InverseOff = QStringLiteral("</inv>");

// a mod b in 0 .. b - 1, also for negative a; 64 bits so that any int step is safe.
int wrap(qint64 a, int b) {
    // An empty text or a widget without room for dots gives b = 0, where % would be undefined.
    if (b <= 0)
        return 0;
    // C++ gives the remainder the sign of a: -2 % 126 is -2, and adding 126 makes it 124.
    const qint64 r = a % b;
    return int(r < 0 ? r + b : r);
}

struct MarkedText {
    QString text;                             // without the markers
    std::vector<std::pair<int, int>> inverse; // [begin, end) character ranges of text
};

// A "<inv>" with no "</inv>" after it, and a "</inv>" with no "<inv>" before it, stay as text.
MarkedText splitMarkers(const QString& line) {
    // "a<inv>b</inv>c" gives the text "abc" and the range [1, 2). An opening marker pairs with the
    // first closing one after it, so a second "<inv>" between the two stays as text.
    MarkedText result;
    qsizetype pos = 0;
    while (pos < line.size()) {
        const qsizetype open = line.indexOf(InverseOn, pos);
        const qsizetype close = open < 0 ? -1 : line.indexOf(InverseOff, open + InverseOn.size());
        // Holds when either marker is missing; the rest of the line, with any lone marker in it,
        // is then copied as it is.
        if (close < 0) {
            result.text += line.mid(pos);
            break;
        }
        result.text += line.mid(pos, open - pos);
        // Taken after the text before the marker was appended, so that the range counts characters
        // of the text without markers.
        const int begin = int(result.text.size());
        result.text += line.mid(open + InverseOn.size(), close - open - InverseOn.size());
        result.inverse.emplace_back(begin, int(result.text.size()));
        pos = close + InverseOff.size();
    }
    return result;
}
// Writes @p count dots along a row of the matrix image from @p line, each @p width pixels wide
// and @p pitch pixels from the next, in colours[0] where unlit (or @p dots is null) and
// colours[1] where lit; returns where the next dot goes.
QRgb* writeDots(QRgb* line, const std::uint8_t* dots, int count, int pitch, int width,
                const std::array<QRgb, 2>& colours) {
    const QRgb unlit = colours[0]; // copied: the writes below could alias the array
    const QRgb lit = colours[1];
    if (width == 1) { // the banner's case, once for every dot of every frame
        for (int i = 0; i < count; ++i, line += pitch)
            *line = dots && dots[i] ? lit : unlit;
        return line;
    }
    for (int i = 0; i < count; ++i, line += pitch)
        std::fill_n(line, width, dots && dots[i] ? lit : unlit);
    // Already advanced by count * pitch, so the next run of the same row can be written from here.
    return line;
}
} // namespace

struct TLCDScreen::Private {
    QColor color{0, 128, 0};
    QColor pixelOff{0, 255, 0};
    QColor textColor{255, 255, 255};
    int intensity = 127;
    int pixelWidth = 1;
    int pixelHeight = 1;
    int pixelSpacing = 1;
    int borderSpace = 3;
    QStringList lines;

    // The rendered text: textColumns dots per row, row by row; 1 = lit.
    std::vector<std::uint8_t> dots;
    // The size of dots is always textColumns * textRows; renderText() sets the three together.
    int textColumns = 0;
    int textRows = 0;

    // Kept in 0 .. textColumns - 1, or 0 for an empty text, because painting uses it as an index
    // into a row of dots.
    int hOffset = 0; // dot columns scrolled left
    // Kept below the matrix's height, not the text's: the rows wrap around the panel.
    int vOffset = 0; // dot rows scrolled down

    // Painting caches, cleared by any change of a setting or the size.
    QPixmap frame; // the whole widget without dots: background and border
    QImage matrix; // the matrix area: the gaps filled once, the dots written at every paint

    int pitchX() const { return pixelWidth + pixelSpacing; }
    int pitchY() const { return pixelHeight + pixelSpacing; }
    // Positions outside the text count as unlit. Callers rely on this for the panel rows above and
    // below the text.
    bool textDot(int column, int row) const {
        return column >= 0 && column < textColumns && row >= 0 && row < textRows &&
               dots[std::size_t(row) * std::size_t(textColumns) + std::size_t(column)] != 0;
    }
    // With the default intensity of 127, alpha is 128 + 63 = 191, so white over lime gives red 0 +
    // 255 * 191 / 255 = 191, green 255 and blue 191.
    QColor litColor() const {
        const int alpha = 128 + intensity / 2;
        const auto mix = [alpha](int off, int on) {
            return off + (on - off) * alpha / 255;
        };
        return QColor(mix(pixelOff.red(), textColor.red()),
                      mix(pixelOff.green(), textColor.green()),
                      mix(pixelOff.blue(), textColor.blue()));
    }
    // Null images make the next paint rebuild both. The matrix has to go even when only a colour
    // changed, as renderMatrix() compares nothing but its size. This schedules no repaint; callers
    // do that.
    void clearCache() {
        frame = QPixmap();
        matrix = QImage();
    }
};

TLCDScreen::TLCDScreen(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>()) {
    // Qt no longer clears the background before a paint, so paintEvent() has to cover the whole
    // widget, which the frame pixmap does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Needed even without text: it sets textRows from the font, which sizeHint() uses.
    renderText();
}

TLCDScreen::~TLCDScreen() = default;

QColor TLCDScreen::Color() const {
    return d->color;
}
QColor TLCDScreen::PixelOff() const {
    return d->pixelOff;
}
QColor TLCDScreen::TextColor() const {
    return d->textColor;
}
int TLCDScreen::Intensity() const {
    return d->intensity;
}
int TLCDScreen::PixelWidth() const {
    return d->pixelWidth;
}
int TLCDScreen::PixelHeight() const {
    return d->pixelHeight;
}
int TLCDScreen::PixelSpacing() const {
    return d->pixelSpacing;
}
int TLCDScreen::BorderSpace() const {
    return d->borderSpace;
}
QStringList TLCDScreen::Lines() const {
    return d->lines;
}

void TLCDScreen::setColor(const QColor& color) {
    if (d->color == color)
        return;
    d->color = color;
    settingChanged();
}

void TLCDScreen::setPixelOff(const QColor& color) {
    if (d->pixelOff == color)
        return;
    d->pixelOff = color;
    settingChanged();
}

void TLCDScreen::setTextColor(const QColor& color) {
    if (d->textColor == color)
        return;
    d->textColor = color;
    settingChanged();
}

void TLCDScreen::setIntensity(int intensity) {
    // Keeps the opacity in litColor() within 128 .. 255.
    intensity = std::clamp(intensity, 0, 255);
    if (d->intensity == intensity)
        return;
    d->intensity = intensity;
    settingChanged();
}

void TLCDScreen::setPixelWidth(int width) {
    // At least 1, so that the pitch by which matrixSize() divides is never 0.
    width = std::max(width, 1);
    if (d->pixelWidth == width)
        return;
    d->pixelWidth = width;
    settingChanged();
}

void TLCDScreen::setPixelHeight(int height) {
    height = std::max(height, 1);
    if (d->pixelHeight == height)
        return;
    d->pixelHeight = height;
    settingChanged();
}

void TLCDScreen::setPixelSpacing(int spacing) {
    spacing = std::max(spacing, 0);
    if (d->pixelSpacing == spacing)
        return;
    d->pixelSpacing = spacing;
    settingChanged();
}

void TLCDScreen::setBorderSpace(int space) {
    space = std::max(space, 0);
    if (d->borderSpace == space)
        return;
    d->borderSpace = space;
    settingChanged();
}

void TLCDScreen::setLines(const QStringList& lines) {
    if (d->lines == lines)
        return;
    // Only the first line is shown, so changes to the others are stored without rendering.
    // value(0) yields an empty string for an empty list.
    const bool newText = d->lines.value(0) != lines.value(0);
    d->lines = lines;
    if (!newText)
        return;
    // A new text starts at the left edge again, while the vertical position stays. This is not
    // done in renderText(), because a font change keeps the scroll position.
    d->hOffset = 0;
    renderText();
}

void TLCDScreen::HorzScroll(int dots) {
    // Subtracted because hOffset counts columns scrolled left: moving a 126-column text right by 2
    // from offset 0 gives -2, wrapped to 124.
    const int offset = wrap(qint64(d->hOffset) - dots, d->textColumns);
    // True for 0 dots, for whole turns and for an empty text; nothing would look different, so no
    // repaint is asked for.
    if (offset == d->hOffset)
        return;
    d->hOffset = offset;
    update(matrixRect());
}

void TLCDScreen::VertScroll(int dots) {
    // Added, as vOffset counts rows scrolled down: one row up from 0 on an 18-row matrix gives 17.
    const int offset = wrap(qint64(d->vOffset) + dots, matrixSize().height());
    if (offset == d->vOffset)
        return;
    d->vOffset = offset;
    update(matrixRect());
}

QSize TLCDScreen::matrixSize() const {
    // n dots take n * pitch - spacing pixels, as no gap follows the last one. With the defaults
    // inner is 2 * 3 - 1 = 5, so a width of 257 holds (257 - 5) / 2 = 126 dots.
    const int inner = 2 * d->borderSpace - d->pixelSpacing;
    return QSize(std::max(0, (width() - inner) / d->pitchX()),
                 std::max(0, (height() - inner) / d->pitchY()));
}

int TLCDScreen::horizontalOffset() const {
    return d->hOffset;
}

int TLCDScreen::textColumns() const {
    return d->textColumns;
}

// Uses the same mapping from matrix to text as renderMatrix(); a change to one has to be made in
// the other, or this no longer reports what is painted.
bool TLCDScreen::dotAt(int column, int row) const {
    const QSize matrix = matrixSize();
    if (column < 0 || column >= matrix.width() || row < 0 || row >= matrix.height())
        return false;
    return d->textDot(wrap(qint64(column) + d->hOffset, d->textColumns),
                      wrap(qint64(row) - d->vOffset, matrix.height()) - textTop());
}

QSize TLCDScreen::sizeHint() const {
    const int rows = std::max(DefaultRows, d->textRows);
    // The reverse of matrixSize(): by default 6 + 126 * 2 - 1 = 257 pixels wide. The text's width
    // plays no part, only its height when it exceeds 18 rows.
    return QSize(2 * d->borderSpace + DefaultColumns * d->pitchX() - d->pixelSpacing,
                 2 * d->borderSpace + rows * d->pitchY() - d->pixelSpacing);
}

void TLCDScreen::paintEvent(QPaintEvent*) {
    if (d->frame.isNull())
        d->frame = renderFrame();

    QPainter painter(this);
    painter.drawPixmap(0, 0, d->frame);
    const QRect target = matrixRect();
    // The widget is too small for a single dot. renderMatrix() relies on this check, since its
    // image size would be negative.
    if (target.isEmpty())
        return;
    renderMatrix();
    painter.drawImage(target.topLeft(), d->matrix);
}

void TLCDScreen::resizeEvent(QResizeEvent* event) {
    // Fewer rows may fit now: offset 17 on a matrix that shrank to 10 rows becomes 7. hOffset
    // depends on the text alone and needs no change.
    d->vOffset = wrap(d->vOffset, matrixSize().height());
    d->clearCache();
    QWidget::resizeEvent(event);
}

void TLCDScreen::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
        renderText();
        break;
    // The border is drawn from the palette, so the cached frame is outdated; the text's dots are
    // not affected.
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        d->clearCache();
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// Shared end of the setters for colours and sizes. Dot size, spacing and border change how many
// rows fit and what sizeHint() returns, hence the wrap and updateGeometry(). The text's dots
// depend on none of these and are kept.
void TLCDScreen::settingChanged() {
    d->vOffset = wrap(d->vOffset, matrixSize().height());
    d->clearCache();
    updateGeometry();
    update();
}

QRect TLCDScreen::matrixRect() const {
    const QSize matrix = matrixSize();
    if (matrix.isEmpty())
        return QRect();
    return QRect(d->borderSpace, d->borderSpace, matrix.width() * d->pitchX() - d->pixelSpacing,
                 matrix.height() * d->pitchY() - d->pixelSpacing);
}

int TLCDScreen::textTop() const {
    // Negative when the text is taller than the panel: 22 rows on 18 give -2, so text rows 2 to 19
    // show. Vertical scrolling only rotates those; the rows cut off never come into view.
    return (matrixSize().height() - d->textRows) / 2;
}

void TLCDScreen::renderText() {
    const MarkedText marked = splitMarkers(d->lines.value(0));
    QFont font = this->font();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    const QFontMetrics metrics(font);
    const int columns = metrics.horizontalAdvance(marked.text);
    const int rows = metrics.height();

    d->textColumns = std::max(columns, 0);
    d->textRows = std::max(rows, 0);
    d->dots.assign(std::size_t(d->textColumns) * std::size_t(d->textRows), 0);
    // A change of font can make the text narrower than the old offset.
    d->hOffset = wrap(d->hOffset, d->textColumns);

    if (d->textColumns > 0 && d->textRows > 0) {
        // The same layout places the glyphs and the inverse segments, so they line up exactly.
        QTextLayout layout(marked.text, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();

        QImage image(d->textColumns, d->textRows, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            painter.setPen(Qt::white);
            // Puts the baseline at metrics.ascent(): the image's height comes from metrics, while
            // the layout's line may have a different ascent.
            layout.draw(&painter, QPointF(0, metrics.ascent() - line.ascent()));
        }
        auto dot = d->dots.begin();
        // Row by row, the order in which textDot() and renderMatrix() index the dots.
        for (int y = 0; y < d->textRows; ++y)
            for (int x = 0; x < d->textColumns; ++x)
                *dot++ = qGray(image.pixel(x, y)) > 127 ? 1 : 0;
        for (const auto& [begin, end] : marked.inverse) {
            // Clamped because a rounded cursor position may fall outside the image, and the loop
            // below would then leave its row.
            const int from = std::clamp(qRound(line.cursorToX(begin)), 0, d->textColumns);
            const int to = std::clamp(qRound(line.cursorToX(end)), 0, d->textColumns);
            for (int y = 0; y < d->textRows; ++y) {
                const auto row = d->dots.begin() + std::ptrdiff_t(y) * d->textColumns;
                // Flipping every dot over the full height lights the background and turns the
                // glyph's dots off.
                std::for_each(row + from, row + to, [](std::uint8_t& lit) { lit ^= 1; });
            }
        }
    }
    d->clearCache();
    updateGeometry();
    update();
}

QPixmap TLCDScreen::renderFrame() const {
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels and tagged with the ratio, so the border stays sharp on scaled
    // displays while the drawing below uses widget coordinates.
    QPixmap frame(size() * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(d->color);
    QPainter painter(&frame);
    // The Windows-style panel is 2 pixels wide and would reach into the dots with less space; a
    // space of 1 gets a one-pixel panel, and 0 none.
    if (d->borderSpace >= 2)
        qDrawWinPanel(&painter, rect(), palette(), true);
    else if (d->borderSpace == 1)
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
    return frame;
}

void TLCDScreen::renderMatrix() {
    // Only the dots change from one frame to the next: the gaps between them are filled once.
    const QSize matrix = matrixSize();
    const int pitchX = d->pitchX();
    const int pitchY = d->pitchY();
    const QSize pixels(matrix.width() * pitchX - d->pixelSpacing,
                       matrix.height() * pitchY - d->pixelSpacing);
    // Differs after clearCache() too, as a null image has size 0 × 0; otherwise the gaps from the
    // last paint are reused.
    if (d->matrix.size() != pixels) {
        d->matrix = QImage(pixels, QImage::Format_RGB32);
        d->matrix.fill(d->color);
    }
    const std::array<QRgb, 2> colours{d->pixelOff.rgb(), d->litColor().rgb()}; // unlit, lit
    const int columns = d->textColumns;
    const int width = d->pixelWidth;
    const int top = textTop();
    for (int row = 0; row < matrix.height(); ++row) {
        // The text's rows wrap around the matrix's height, its columns around its own width.
        const int textRow = wrap(qint64(row) - d->vOffset, matrix.height()) - top;
        // The test for columns also protects the loop below: with an empty text each run would be
        // 0 and left would never shrink.
        const bool inText = textRow >= 0 && textRow < d->textRows && columns > 0;
        // Writes the same dots on each pixel line of a dot row; the spacing lines between rows are
        // skipped and keep the fill.
        for (int y = row * pitchY; y < row * pitchY + d->pixelHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(d->matrix.scanLine(y));
            if (!inText) {
                writeDots(line, nullptr, matrix.width(), pitchX, width, colours);
                continue;
            }
            // From the scroll position to the text's end, then from its start as often as
            // the text is narrower than the panel.
            const std::uint8_t* const dots = d->dots.data() + std::ptrdiff_t(textRow) * columns;
            int from = d->hOffset;
            // A 50-column text at offset 40 on 126 columns is written in runs of 10, 50, 50 and
            // 16.
            for (int left = matrix.width(); left > 0; from = 0) {
                const int run = std::min(left, columns - from);
                line = writeDots(line, dots + from, run, pitchX, width, colours);
                left -= run;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

namespace {
struct Command {
    enum class Kind { HorzScroll, VertScroll };
    Kind kind;
    int amount;
};
using ScriptLine = std::vector<Command>;

// Never returns, so parseLine() can go on after a call as if the check had passed.
[[noreturn]] void reject(const QString& what, int lineNumber, const QString& line) {
    throw std::invalid_argument(QStringLiteral("TLCDAnimator: %1 in line %2 of the script: \"%3\"")
                                    .arg(what)
                                    .arg(lineNumber)
                                    .arg(line)
                                    .toStdString());
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// line := '[' { name '(' integer ')' ';' } ']', blanks allowed around every token.
ScriptLine parseLine(const QString& line, int lineNumber) {
    // One position moves through the line from left to right; each step leaves it just behind what
    // it accepted.
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
    };
    const auto expect = [&](QChar c, const QString& context) {
        skipBlanks();
        if (pos >= line.size() || line[pos] != c)
            reject(QStringLiteral("'%1' expected in \"%2\"").arg(c).arg(context), lineNumber, line);
        ++pos;
    };

    // An empty or blank script line is rejected, whereas "[]" is valid and gives a step without
    // commands, in effect a pause of one delay.
    skipBlanks();
    if (pos >= line.size() || line[pos] != u'[')
        reject(QStringLiteral("a line must start with '['"), lineNumber, line);
    ++pos;

    ScriptLine commands;
    for (;;) {
        skipBlanks();
        if (pos >= line.size())
            reject(QStringLiteral("missing ']'"), lineNumber, line);
        if (line[pos] == u']')
            break;

        // The command's own text, up to and including its ';', for the error messages.
        const qsizetype start = pos;
        // These searches only choose the text quoted in messages and do not steer the parsing.
        // Without a ';' the text ends before the next ']' or at the line's end.
        const qsizetype semicolon = line.indexOf(u';', pos);
        const qsizetype bracket = line.indexOf(u']', pos);
        const qsizetype stop =
            semicolon < 0 ? (bracket < 0 ? line.size() : bracket) : semicolon + 1;
        const QString text = line.mid(start, stop - start).trimmed();

        // Names are case-sensitive. If no letter stands here, the name is empty and is rejected as
        // unknown.
        while (pos < line.size() && line[pos].isLetter())
            ++pos;
        const QStringView name = QStringView(line).mid(start, pos - start);
        Command command{};
        if (name == u"HorzScroll")
            command.kind = Command::Kind::HorzScroll;
        else if (name == u"VertScroll")
            command.kind = Command::Kind::VertScroll;
        else
            reject(QStringLiteral("unknown command \"%1\"").arg(text), lineNumber, line);

        expect(u'(', text);
        skipBlanks();
        const qsizetype numberStart = pos;
        if (pos < line.size() && (line[pos] == u'+' || line[pos] == u'-'))
            ++pos;
        // isDigit() also accepts digits of other scripts, hence the limit to ASCII.
        while (pos < line.size() && line[pos].isDigit() && line[pos].unicode() < 128)
            ++pos;
        bool ok = false;
        // Fails for an empty number, a lone sign and a value beyond int. "- 2" fails as well,
        // since no blank is skipped after the sign.
        command.amount = QStringView(line).mid(numberStart, pos - numberStart).toInt(&ok);
        if (!ok)
            reject(QStringLiteral("integer expected in \"%1\"").arg(text), lineNumber, line);
        expect(u')', text);
        expect(u';', text);
        commands.push_back(command);
    }
    ++pos; // the ']'
    skipBlanks();
    if (pos < line.size())
        reject(QStringLiteral("unexpected \"%1\" after ']'").arg(line.mid(pos)), lineNumber, line);
    return commands;
}
} // namespace

struct TLCDAnimator::Private {
    // Becomes null by itself when the screen is destroyed; step() checks it before each use.
    QPointer<TLCDScreen> screen;
    QStringList code;
    std::vector<ScriptLine> script;
    int delay = 50;
    bool repeating = true;
    bool enabled = false;
    // Index of the line that the next step() runs; it survives disabling, so the animation resumes
    // where it stopped.
    std::size_t next = 0;
    QTimer* timer = nullptr;
};

TLCDAnimator::TLCDAnimator(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    d->timer = new QTimer(this);
    // Qt's default coarse timers may be off by about 5 %, which would make the scrolling uneven.
    d->timer->setTimerType(Qt::PreciseTimer);
    d->timer->setInterval(d->delay);
    connect(d->timer, &QTimer::timeout, this, &TLCDAnimator::step);
}

TLCDAnimator::~TLCDAnimator() = default;

void TLCDAnimator::setLCDScreen(TLCDScreen* screen) {
    d->screen = screen;
}
TLCDScreen* TLCDAnimator::LCDScreen() const {
    return d->screen;
}

QStringList TLCDAnimator::Code() const {
    return d->code;
}

void TLCDAnimator::setCode(const QStringList& code) {
    // Parsed into a local first: if any line throws, the old code, script and position are all
    // still in place.
    std::vector<ScriptLine> script;
    script.reserve(std::size_t(code.size()));
    for (qsizetype i = 0; i < code.size(); ++i)
        script.push_back(parseLine(code[i], int(i) + 1));
    d->code = code;
    d->script = std::move(script);
    // The old position may lie beyond a shorter script. A running timer is not stopped and goes on
    // with the new first line.
    d->next = 0;
}

int TLCDAnimator::AnimationDelay() const {
    return d->delay;
}

void TLCDAnimator::setAnimationDelay(int milliseconds) {
    // An interval of 0 would fire whenever the event loop is idle.
    milliseconds = std::max(milliseconds, 1);
    if (d->delay == milliseconds)
        return;
    d->delay = milliseconds;
    d->timer->setInterval(milliseconds);
}

bool TLCDAnimator::AnimationRepeating() const {
    return d->repeating;
}
void TLCDAnimator::setAnimationRepeating(bool repeating) {
    d->repeating = repeating;
}

bool TLCDAnimator::AnimationEnabled() const {
    return d->enabled;
}

void TLCDAnimator::setAnimationEnabled(bool enabled) {
    if (d->enabled == enabled)
        return;
    // Enabling runs no line at once; the first step comes one delay later.
    d->enabled = enabled;
    if (enabled)
        d->timer->start();
    else
        d->timer->stop();
}

void TLCDAnimator::step() {
    if (d->script.empty())
        return;
    if (d->next >= d->script.size())
        d->next = 0;
    const ScriptLine& line = d->script[d->next++];
    // Without a screen the line still counts as run, so the script's position moves on regardless.
    if (d->screen) {
        // All commands of a line run before control returns to the event loop, so their repaint
        // requests merge and a combined move shows as one frame.
        for (const Command& command : line) {
            switch (command.kind) {
            case Command::Kind::HorzScroll:
                d->screen->HorzScroll(command.amount);
                break;
            case Command::Kind::VertScroll:
                d->screen->VertScroll(command.amount);
                break;
            }
        }
    }
    // Checked right after the last line rather than at the next step, so a script that does not
    // repeat stops without an extra tick and is already back at its first line.
    if (d->next == d->script.size()) {
        d->next = 0;
        if (!d->repeating)
            setAnimationEnabled(false);
    }
}
