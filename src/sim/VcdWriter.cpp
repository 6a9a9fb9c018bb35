/*
 * Turns changes of the output levels into Value Change Dump text. follow() calls start() for the
 * header and first levels, then passes the levels to update() after each Out operation on the
 * port. update() writes just the differences from m_levels, and finish() adds the end time and
 * closes the file. Times after the initial #0 come from nextTime(), which keeps them strictly
 * increasing.
 */
#include "VcdWriter.h"

#include "ParallelPort.h"
#include "ParallelPortModel.h"

#include <QDateTime>
#include <QElapsedTimer>

std::unique_ptr<VcdWriter> VcdWriter::open(const QString& path, QString* error, Clock clock)
{
    auto file = OutputFile::open(path, QStringLiteral("the waveform"), error);
    if (!file)
        return nullptr;
    return std::make_unique<VcdWriter>(std::move(file), std::move(clock));
}

VcdWriter::VcdWriter(std::unique_ptr<OutputFile> file, Clock clock)
    : m_file(std::move(file))
    , m_clock(std::move(clock))
{
    if (!m_clock) {
        // Shared ownership keeps the timer alive as long as the clock function or a copy of it.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] {
            return timer->nsecsElapsed() / 1000;
        };
    }
}

VcdWriter::~VcdWriter()
{
    finish();
}

bool VcdWriter::finish()
{
    // A recording that never started has no header, so it gets no end time. The flag set below
    // keeps a second call, such as the destructor's, from adding another.
    if (!m_finished && m_started)
        write(QStringLiteral("#%1\n").arg(nextTime()));
    m_finished = true;
    return m_file->close();
}

QString VcdWriter::identifier(int index)
{
    // Index 0 gives "a" and index 11 gives "l".
    return QString(QLatin1Char(char('a' + index)));
}

void VcdWriter::write(const QString& text)
{
    m_file->write(text.toLatin1());
}

qint64 VcdWriter::nextTime()
{
    // With a last time of 5, a clock still at 5 gives 6, while a clock at 9 gives 9.
    m_lastTime = qMax(m_clock(), m_lastTime + 1);
    return m_lastTime;
}

void VcdWriter::start(const OutputLevels::Levels& levels)
{
    QString text;
    text += QStringLiteral("$date\n  %1\n$end\n")
                .arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    text += QStringLiteral("$version\n  tester-paralela-sim %1\n$end\n")
                .arg(QLatin1String(SIM_VERSION));
    text += QStringLiteral("$comment\n  Output pins of the simulated parallel port at 0x378 "
                           "(DB-25 connector levels, 1 = high)\n$end\n");
    text += QStringLiteral("$timescale 1 us $end\n");
    text += QStringLiteral("$scope module parallel_port $end\n");
    for (int i = 0; i < OutputLevels::Count; ++i)
        text += QStringLiteral("$var wire 1 %1 %2 $end\n")
                    .arg(identifier(i), OutputLevels::wireName(ParallelPort::OutputPins[i]));
    text += QStringLiteral("$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
    for (int i = 0; i < OutputLevels::Count; ++i)
        text += QStringLiteral("%1%2\n").arg(QLatin1Char(levels[i] ? '1' : '0')).arg(identifier(i));
    text += QStringLiteral("$end\n");
    m_levels = levels;
    // Time 0 is taken by the initial levels, so the first change comes at 1 or later.
    m_lastTime = 0;
    m_started = true;
    write(text);
}

void VcdWriter::update(const OutputLevels::Levels& levels)
{
    if (!m_started || m_finished || levels == m_levels)
        return;
    // Taken only after the check above, so an unchanged write uses up no time stamp.
    QString text = QStringLiteral("#%1\n").arg(nextTime());
    for (int i = 0; i < OutputLevels::Count; ++i) {
        if (levels[i] != m_levels[i])
            text +=
                QStringLiteral("%1%2\n").arg(QLatin1Char(levels[i] ? '1' : '0')).arg(identifier(i));
    }
    m_levels = levels;
    write(text);
}

void VcdWriter::follow(ParallelPortModel& port)
{
    // Must come first: update() ignores levels until the recording has started.
    start(OutputLevels::read(port));
    port.addObserver([this, &port](const PortOperation& op) {
        if (op.kind == PortOperation::Out)
            update(OutputLevels::read(port));
    });
}
