#pragma once

#include "OutputFile.h"
#include "OutputLevels.h"

#include <QString>

#include <functional>
#include <memory>

class ParallelPortModel;

/**
 * Records the twelve output pins as a Value Change Dump (IEEE 1364): one 1-bit wire per pin,
 * named after pin and signal ("pin02_D0"), in microseconds since the recording started.
 *
 * Every change is written as it happens, so the file is complete at any moment; the end time
 * is written when the recording finishes. Two changes never share a time stamp: a
 * change that comes in the same microsecond as the last one is put one microsecond later, so
 * a pulse shorter than the resolution still shows.
 */
class VcdWriter {
public:
    /// Microseconds since the recording started, never going back.
    using Clock = std::function<qint64()>;

    /// Opens @p path ("-" for standard output) for writing; on failure returns nothing and says
    /// why in @p error. Without @p clock, a monotonic clock started now.
    static std::unique_ptr<VcdWriter> open(const QString& path, QString* error, Clock clock = {});
    VcdWriter(std::unique_ptr<OutputFile> file, Clock clock);
    ~VcdWriter();
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    /// Writes the header and the levels at time 0.
    void start(const OutputLevels::Levels& levels);
    /// Writes the pins that differ from the last levels written, if any.
    void update(const OutputLevels::Levels& levels);

    /// Starts with @p port's levels and follows every operation on it; the writer must outlive
    /// the port's use.
    void follow(ParallelPortModel& port);

    /// Writes the end time, which tells a viewer how long the last levels lasted, and closes
    /// the file; returns whether the recording is complete. Later changes are not written.
    bool finish();

    const OutputFile& file() const { return *m_file; }

    /// The short name a wire has in the dump, for output @p index (0-11).
    static QString identifier(int index);

private:
    void write(const QString& text);
    qint64 nextTime();

    std::unique_ptr<OutputFile> m_file;
    Clock m_clock;
    bool m_started = false;
    bool m_finished = false;
    qint64 m_lastTime = 0;
    OutputLevels::Levels m_levels{};
};
