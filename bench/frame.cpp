// The cost of one banner frame, for callgrind.
//   valgrind --tool=callgrind --instr-atstart=no bench-frame [BATCHES [FRAMES]]
// Shows the tester window (over the in-memory port) and the bare window side by side, then
// alternately repaints, FRAMES times per batch, the banner after one scroll step and a bare
// 257 × 41 fill in the bare window, the same way: a change, then an immediate repaint of what
// it marked dirty (the banner's dot matrix, the whole fill) through the window's backing store.
// Callgrind counts only the batches: one dump per batch, named "banner" or "fill". Outside valgrind
// the client requests do nothing. It also prints the heap the banner holds for its painting between
// frames ("banner_image_bytes=").

#include "BareWindow.h"
#include "Probe.h"
#include "port/ParallelPortModel.h"
#include "startup/ErrorReport.h"
#include "widgets/LCDAnimator.h"
#include "widgets/LCDScreen.h"
#include "window/TesterWindow.h"

#include <QApplication>

#include <valgrind/callgrind.h>

#include <malloc.h>

#include <cstddef>
#include <cstdio>

namespace {
std::size_t heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int batches = args.size() > 1 ? args[1].toInt() : 5;
    const int frames = args.size() > 2 ? args[2].toInt() : 50;

    ParallelPortModel port;
    port.setRecording(false);
    TForm1 form(port, [](const HandlerError& error) { ErrorReport::show(error.message); });
    form.LCDAnimator1()->setAnimationEnabled(false); // only this loop scrolls
    auto* banner = form.findChild<TLCDScreen*>(QStringLiteral("LCDScreen1"));
    BareWindow bare;
    Fill* fill = bare.strip();
    fill->show();
    form.show();
    bare.show();
    if (!bench::waitExposed(&form) || !bench::waitExposed(&bare)) {
        std::fputs("the windows were not exposed\n", stderr);
        return 1;
    }

    // A scroll step marks the dot matrix dirty, and that is what the event loop repaints.
    const int pitchX = banner->PixelWidth() + banner->PixelSpacing();
    const int pitchY = banner->PixelHeight() + banner->PixelSpacing();
    const QRect matrix(banner->BorderSpace(), banner->BorderSpace(),
                       banner->matrixSize().width() * pitchX - banner->PixelSpacing(),
                       banner->matrixSize().height() * pitchY - banner->PixelSpacing());
    const auto bannerFrame = [banner, matrix] {
        banner->HorzScroll(-2);
        banner->repaint(matrix);
    };
    int n = 0;
    const auto fillFrame = [fill, &n] {
        fill->setColor((++n & 1) ? QColor(0, 128, 0) : QColor(0, 120, 0));
        fill->repaint();
    };
    // Caches and first-use paths are filled outside the counted batches.
    for (int i = 0; i < 20; ++i) {
        bannerFrame();
        fillFrame();
    }

    // A change of setting drops the banner's images; the next frame builds them again.
    const int intensity = banner->Intensity();
    banner->setIntensity(intensity ^ 1);
    const std::size_t before = heapBytes();
    banner->repaint();
    const std::size_t held = heapBytes() - before;
    banner->setIntensity(intensity);
    banner->repaint();

    CALLGRIND_START_INSTRUMENTATION;
    for (int b = 0; b < batches; ++b) {
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < frames; ++i)
            bannerFrame();
        CALLGRIND_DUMP_STATS_AT("banner");
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < frames; ++i)
            fillFrame();
        CALLGRIND_DUMP_STATS_AT("fill");
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("frames_per_batch=%d\nbanner_image_bytes=%zu\n", frames, held);
    return 0;
}
