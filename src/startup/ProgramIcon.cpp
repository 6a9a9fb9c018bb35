#include "startup/ProgramIcon.h"

#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>

#include <algorithm>
#include <array>

namespace {

// The sizes data/icons/tester-paralela.svg is rendered at (scripts/render-icons), and the
// window systems ask for: on X, each window's icon property carries 16 to 128 pixels.
constexpr std::array<int, 4> RenderedSizes{16, 32, 64, 128};

// The rendering of @p size, its pixels where they lie in the program's resources; a null
// image when it is missing.
QImage rendered(int size)
{
    const QResource resource(QStringLiteral(":/icons/tester-paralela-%1.rgba").arg(size));
    const qsizetype stride = qsizetype(size) * 4;
    if (resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() != stride * size)
        return {};
    return QImage(resource.data(), size, size, stride, QImage::Format_RGBA8888);
}

// The icon as rendered, never drawn nor decoded: drawing its gradients and round joins for
// every size a window asks for took about 5 M instructions of the first frame under X, and its
// larger fills started three of Qt's painting threads, which stayed; decoding PNG files took
// 3 M and brought in the PNG library's code.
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
        // The smallest rendering at least as large, scaled down to the size. Beyond the
        // largest, the largest as it is, as Qt's own icons are never scaled up: at 200 % every
        // window asks X for 256 pixels, and scaling them up and handing them over took 13 M
        // instructions of the first frame.
        const int side = std::max(size.width(), size.height());
        const auto* larger =
            std::ranges::find_if(RenderedSizes, [side](int rendered) { return rendered >= side; });
        if (larger == RenderedSizes.end())
            return QPixmap::fromImage(rendered(RenderedSizes.back()));
        const QImage image = rendered(*larger);
        if (image.isNull() || image.size() == size)
            return QPixmap::fromImage(image);
        return QPixmap::fromImage(
            image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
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
};

} // namespace

namespace ProgramIcon {

QIcon icon()
{
    return QIcon(new ProgramIconEngine);
}

} // namespace ProgramIcon
