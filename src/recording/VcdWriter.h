#pragma once

#include "pins/PinLevels.h"
#include "recording/OutputFile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class PinSource;

/**
 * Records the connector's seventeen signals as a Value Change Dump (IEEE 1364): the twelve
 * outputs, then the five status inputs, one 1-bit wire each, named after pin and signal
 * ("pin02_D0", "pin10_nAck"), in microseconds since the recording started.
 *
 * Every change is written as it happens, so the file is complete at any moment; the end time
 * is written when the recording finishes. Two changes never share a time stamp: a
 * change that comes in the same microsecond as the last one is put one microsecond later, so
 * a pulse shorter than the resolution still shows.
 */
class VcdWriter {
public:
    /// Microseconds on the clock the levels are stamped with, never going back.
    using Clock = std::function<qint64()>;

    static constexpr int WireCount = PinLevels::OutputCount + PinLevels::InputCount;

    /// Opens @p path ("-" for standard output) for writing; on failure returns nothing and gives
    /// the system's reason in @p error.
    static std::unique_ptr<VcdWriter> open(const QByteArray& path, QString* error);
    /// The same for a name given as text, encoded as the file system's.
    static std::unique_ptr<VcdWriter> open(const QString& path, QString* error);
    explicit VcdWriter(std::unique_ptr<OutputFile> file);
    ~VcdWriter();
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    /// What the header names as the recording's program and its port, before start(); each
    /// program's session says it.
    void describe(const QString& program, const QString& port);

    /// Writes the header and @p levels at time 0, which is now on @p clock, the clock the
    /// levels are stamped with.
    void start(const PinLevels& levels, Clock clock);
    /// Writes the signals that differ from the last levels written, if any, at their time.
    void update(const PinLevels& levels);

    /// Starts with @p source's levels and follows its every change; the source must outlive
    /// the recording.
    void follow(PinSource& source);

    /// Writes the end time, which tells a viewer how long the last levels lasted, and closes
    /// the file; returns whether the recording is complete. Later changes are not written.
    bool finish();

    const OutputFile& file() const { return *m_file; }

    /// The short name a wire has in the dump: outputs 0-11, then inputs 12-16.
    static QString identifier(int index);
    /// The connector pin of a wire: the outputs' pins 2-9, 1, 14, 16, 17, then the inputs'
    /// 10, 11, 12, 13, 15. The wire is named after it (PinLevels::wireName).
    static int pinOf(int index);

private:
    using Wires = std::array<bool, WireCount>;
    static Wires wires(const PinLevels& levels);
    void write(const QString& text);
    qint64 nextTime(qint64 stampUs);

    std::unique_ptr<OutputFile> m_file;
    Clock m_clock;
    // Each program says what it records (describe()).
    QString m_program;
    QString m_port;
    bool m_started = false;
    bool m_finished = false;
    qint64 m_startUs = 0;
    qint64 m_lastTime = 0;
    Wires m_wires{};
    QMetaObject::Connection m_following;
};
