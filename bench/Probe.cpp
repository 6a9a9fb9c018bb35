/*
 * Times a window from inside its own process: event filters stamp its paint events on the
 * monotonic clock, and the figures are printed just before the event loop is told to exit.
 * Start-up times are all differences from the one origin launchNs() holds, shared by the phase
 * list and the first-frame filter. A beat run instead gathers two series of stamps, ticks and
 * frames, and reduces both through periodStats() once enough ticks have come.
 */
#include "Probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace bench {

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::int64_t launchNs()
{
    // A static local is initialised once, so the origin stays the same for the life of the
    // process, even when it falls back to the clock.
    static const std::int64_t t0 = [] {
        const char* env = std::getenv("BENCH_T0_NS");
        if (env && *env)
            return std::int64_t(std::strtoll(env, nullptr, 10));
        return nowNs();
    }();
    return t0;
}

namespace {
std::vector<std::pair<const char*, std::int64_t>>& phases()
{
    static std::vector<std::pair<const char*, std::int64_t>> list;
    return list;
}
} // namespace

void phase(const char* name)
{
    // Only the pointer is stored, and it is read when the first frame is reported, so the text
    // must live until then.
    phases().emplace_back(name, nowNs());
}

bool waitExposed(QWidget* window, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The native window handle is null until the window is created, so it is fetched again on each
    // pass. The timeout is checked only between batches of events, so a slow handler can overrun
    // it.
    while (!(window->windowHandle() && window->windowHandle()->isExposed())) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

namespace {

// The window's own paint event comes first in a frame, its children's after it in the same
// repaint; a zero timer started there fires once the whole frame is painted and flushed.
class FirstFrameFilter : public QObject {
public:
    explicit FirstFrameFilter(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Later paints are ignored, otherwise each would queue another report.
        if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                // Taken before any printing, so that output does not count towards the frame.
                const double ms = double(nowNs() - launchNs()) / 1e6;
                for (const auto& [name, ns] : phases())
                    std::printf("phase_%s_ms=%.3f\n", name, double(ns - launchNs()) / 1e6);
                std::printf("first_frame_ms=%.3f\n", ms);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    const auto rank = std::size_t(std::ceil(p / 100.0 * double(values.size())));
    // With 50 values and p = 99 the rank is ceil(49.5) = 50, the largest value. The clamp lifts
    // rank 0, which p = 0 gives, to 1, so the index cannot wrap below zero.
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

void reportFirstFrame(QWidget* window)
{
    // Fixes the origin now if nothing has asked for it yet; first asked for in the frame's
    // callback, it would make the start-up look close to zero.
    launchNs();
    window->installEventFilter(new FirstFrameFilter(window));
}

PeriodStats periodStats(const std::vector<std::int64_t>& stampsNs, double nominalMs)
{
    std::vector<double> periods;
    std::vector<double> deviations;
    // Stamps at 0, 49 and 101 ms against a nominal 50 give periods 49 and 52 and deviations 1 and
    // 2. Fewer than two stamps give no period, and the figures stay zero.
    for (std::size_t i = 1; i < stampsNs.size(); ++i) {
        const double period = double(stampsNs[i] - stampsNs[i - 1]) / 1e6;
        periods.push_back(period);
        deviations.push_back(std::abs(period - nominalMs));
    }
    PeriodStats stats;
    stats.count = int(periods.size());
    stats.medianMs = median(periods);
    stats.p99DeviationMs = percentile(deviations, 99);
    return stats;
}

BeatRecorder::BeatRecorder(int ticks, double tickMs, double frameMs, QObject* parent)
    : QObject(parent)
    , m_ticks(ticks)
    , m_tickMs(tickMs)
    , m_frameMs(frameMs)
{
    m_tickStamps.reserve(std::size_t(ticks) + 1);
    // Room is set aside up front so that growing the vectors does not disturb the timing. For 100
    // ms ticks and 50 ms frames this is 3 frames a tick, plus 16.
    m_frameStamps.reserve(std::size_t(ticks) * std::size_t(tickMs / frameMs + 1) + 16);
}

void BeatRecorder::watchFrames(QWidget* banner)
{
    m_banner = banner;
    banner->installEventFilter(this);
}

void BeatRecorder::tick()
{
    // exit() only asks the event loop to stop, so ticks can still arrive after the report.
    if (m_done)
        return;
    m_tickStamps.push_back(nowNs());
    // N periods lie between N + 1 stamps: for 10 ticks, the 11th call finishes.
    if (int(m_tickStamps.size()) > m_ticks)
        finish();
}

bool BeatRecorder::eventFilter(QObject* watched, QEvent* event)
{
    // Frames before the first tick are left out, so that neither series starts ahead of the ticks.
    if (!m_done && watched == m_banner && event->type() == QEvent::Paint && !m_tickStamps.empty())
        m_frameStamps.push_back(nowNs());
    return false;
}

void BeatRecorder::finish()
{
    m_done = true;
    // Frames up to the last tick only, so both sets cover the same span.
    const std::int64_t end = m_tickStamps.back();
    while (!m_frameStamps.empty() && m_frameStamps.back() > end)
        m_frameStamps.pop_back();
    // Written after the last stamp, so file access does not affect the measurement. If the file
    // cannot be opened, the figures are still printed.
    if (const char* dump = std::getenv("BENCH_BEAT_DUMP")) {
        if (std::FILE* f = std::fopen(dump, "w")) {
            for (auto t : m_tickStamps)
                std::fprintf(f, "tick %lld\n", static_cast<long long>(t));
            for (auto t : m_frameStamps)
                std::fprintf(f, "frame %lld\n", static_cast<long long>(t));
            std::fclose(f);
        }
    }
    const PeriodStats ticks = periodStats(m_tickStamps, m_tickMs);
    const PeriodStats frames = periodStats(m_frameStamps, m_frameMs);
    std::printf("tick_periods=%d\ntick_median_ms=%.4f\ntick_p99_dev_ms=%.4f\n", ticks.count,
                ticks.medianMs, ticks.p99DeviationMs);
    std::printf("frame_periods=%d\nframe_median_ms=%.4f\nframe_p99_dev_ms=%.4f\n", frames.count,
                frames.medianMs, frames.p99DeviationMs);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace bench
