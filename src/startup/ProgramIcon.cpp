#include "startup/ProgramIcon.h"

#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The sizes data/icons/tester-paralela.svg is rendered at (scripts/render-icons), and the
// window systems ask for: on X, each window's icon property carries 16 to 128 pixels.
constexpr std::array<int, 4> RenderedSizes{16, 32, 64, 128};

QString renderedFile(int size)
{
    return QStringLiteral(":/icons/tester-paralela-%1.png").arg(size);
}

// Each size is read once, when a window first asks for it, and never drawn: drawing the
// icon's gradients and round joins took about 5 M instructions of the first frame under X,
// and its larger fills started three of Qt's painting threads.
class ProgramIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    // The same picture in every mode and state, as the desktop file's icon is.
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        for (const Read& read : m_read)
            if (read.size == size)
                return read.pixmap;
        // The smallest rendering that is at least as large, or else the largest.
        const int side = std::max(size.width(), size.height());
        int rendered = RenderedSizes.back();
        for (const int candidate : RenderedSizes) {
            if (candidate >= side) {
                rendered = candidate;
                break;
            }
        }
        // Read as PNG, by Qt's own reader: left to guess the format, the reader would load
        // every image format plugin installed to ask each whether it knows the file.
        QImageReader reader(renderedFile(rendered), "png");
        reader.setAutoDetectImageFormat(false);
        QPixmap pixmap = QPixmap::fromImage(reader.read());
        if (pixmap.size() != size)
            pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_read.push_back({size, pixmap});
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int size : RenderedSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }

    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("ProgramIconEngine"); }

private:
    struct Read {
        QSize size;
        QPixmap pixmap;
    };
    std::vector<Read> m_read;
};

} // namespace

namespace ProgramIcon {

QIcon icon()
{
    return QIcon(new ProgramIconEngine);
}

} // namespace ProgramIcon
