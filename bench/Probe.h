#pragma once

// What the window harnesses share: a monotonic clock, the first-frame probe, the beat recorder
// and the statistics they print. Every figure goes to standard output as "key=value" lines.

#include <QObject>

#include <cstdint>
#include <vector>

class QWidget;

namespace bench {

/// How long a harness waits, once its window is exposed, before it starts the ticks of a beat
/// measurement: the processes started beside it are then past their own start-up.
constexpr int SettleMs = 3000;

/// Nanoseconds on the monotonic clock (CLOCK_MONOTONIC, as the launcher reads it).
std::int64_t nowNs();

/// The instant the launcher recorded just before starting this process (BENCH_T0_NS), so that
/// start-up includes exec and dynamic linking; without it, the first call of this function.
std::int64_t launchNs();

/// Notes that start-up has reached @p phase (a string literal); reportFirstFrame() prints each
/// phase reached as "phase_NAME_ms=" since launchNs().
void phase(const char* name);

/// Processes events until @p window is exposed, for at most @p timeoutMs.
bool waitExposed(QWidget* window, int timeoutMs = 5000);

/// Once @p window has painted its first whole frame, prints "first_frame_ms=" (since launchNs())
/// and quits the application.
void reportFirstFrame(QWidget* window);

/// Periods between consecutive time stamps, against a nominal period.
struct PeriodStats {
    int count = 0;             ///< number of periods
    double medianMs = 0;       ///< median period
    double p99DeviationMs = 0; ///< 99th percentile of |period - nominal|
};
PeriodStats periodStats(const std::vector<std::int64_t>& stampsNs, double nominalMs);

/**
 * Time stamps of the effect's ticks (tick(), called by the harness) and of the banner's frames
 * (every paint event of the watched widget). After @p ticks tick periods it prints both sets of
 * figures and quits the application; with BENCH_BEAT_DUMP=FILE it also writes every time stamp
 * there, one "tick NS" or "frame NS" a line.
 */
class BeatRecorder : public QObject {
public:
    BeatRecorder(int ticks, double tickMs, double frameMs, QObject* parent = nullptr);

    void watchFrames(QWidget* banner);
    void tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();

    int m_ticks;
    double m_tickMs;
    double m_frameMs;
    QWidget* m_banner = nullptr;
    bool m_done = false;
    std::vector<std::int64_t> m_tickStamps;
    std::vector<std::int64_t> m_frameStamps;
};

} // namespace bench
