/*
 * Writes pin levels as a waveform dump: start() puts out the header and the initial levels,
 * update() the wires that changed, finish() a last time stamp. The levels last written stay in
 * m_wires, which update() compares with, and nextTime() keeps the stamps rising. describe() has to
 * come before start(), which copies its texts into the header; updates before start() or after
 * finish() are dropped.
 */
#include "recording/VcdWriter.h"

#include "pins/PinSource.h"
#include "port/ParallelPort.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#ifndef TESTER_VERSION
#define TESTER_VERSION "unknown"
#endif

std::unique_ptr<VcdWriter> VcdWriter::open(const QString& path, QString* error)
{
    return open(QFile::encodeName(path), error);
}

std::unique_ptr<VcdWriter> VcdWriter::open(const QByteArray& path, QString* error)
{
    auto file = OutputFile::open(
        path, QLatin1String(QT_TRANSLATE_NOOP("OutputFile", "the waveform")), error);
    if (!file)
        return nullptr;
    return std::make_unique<VcdWriter>(std::move(file));
}

VcdWriter::VcdWriter(std::unique_ptr<OutputFile> file)
    : m_file(std::move(file))
{
}

VcdWriter::~VcdWriter()
{
    // The connection's context is the source, not this object, so it would outlive the writer and
    // call into it; it is cut before anything else.
    QObject::disconnect(m_following);
    finish();
}

void VcdWriter::describe(const QString& program, const QString& port)
{
    m_program = program;
    m_port = port;
}

bool VcdWriter::finish()
{
    // Before start() there is no clock to ask, and calling an empty one would throw. A repeated
    // call adds no second end time.
    if (!m_finished && m_started)
        write(QStringLiteral("#%1\n").arg(nextTime(m_clock())));
    m_finished = true;
    return m_file->close();
}

QString VcdWriter::identifier(int index)
{
    return QString(QLatin1Char(char('a' + index)));
}

int VcdWriter::pinOf(int index)
{
    // Has to agree with the order in wires(): with twelve outputs, index 12 is the first status
    // input.
    return index < PinLevels::OutputCount
               ? ParallelPort::OutputPins[std::size_t(index)]
               : ParallelPort::StatusInputs[std::size_t(index - PinLevels::OutputCount)].pin;
}

VcdWriter::Wires VcdWriter::wires(const PinLevels& levels)
{
    Wires wires{};
    std::ranges::copy(levels.outputs, wires.begin());
    std::ranges::copy(levels.inputs, wires.begin() + PinLevels::OutputCount);
    return wires;
}

void VcdWriter::write(const QString& text)
{
    m_file->write(text.toUtf8());
}

qint64 VcdWriter::nextTime(qint64 stampUs)
{
    // Times strictly increase, even for a stamp that is equal to or older than the last: after
    // time 7, another change stamped 7 is written as 8, and one stamped 8 after that as 9.
    m_lastTime = qMax(stampUs - m_startUs, m_lastTime + 1);
    return m_lastTime;
}

void VcdWriter::start(const PinLevels& levels, Clock clock)
{
    m_clock = std::move(clock);
    QString text;
    text += QStringLiteral("$date\n  %1\n$end\n")
                .arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    text +=
        QStringLiteral("$version\n  %1 %2\n$end\n").arg(m_program, QLatin1String(TESTER_VERSION));
    text += QStringLiteral("$comment\n  Pins of %1: outputs, then status inputs "
                           "(DB-25 connector levels, 1 = high)\n$end\n")
                .arg(m_port);
    text += QStringLiteral("$timescale 1 us $end\n");
    text += QStringLiteral("$scope module parallel_port $end\n");
    for (int i = 0; i < WireCount; ++i)
        text += QStringLiteral("$var wire 1 %1 %2 $end\n")
                    .arg(identifier(i), PinLevels::wireName(pinOf(i)));
    text += QStringLiteral("$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
    m_wires = wires(levels);
    for (int i = 0; i < WireCount; ++i)
        text += QStringLiteral("%1%2\n")
                    .arg(QLatin1Char(m_wires[std::size_t(i)] ? '1' : '0'))
                    .arg(identifier(i));
    text += QStringLiteral("$end\n");
    // Time 0 is read once the header is put together; levels stamped earlier than this still land
    // at 1 or later through nextTime().
    m_startUs = m_clock();
    m_lastTime = 0;
    m_started = true;
    write(text);
}

void VcdWriter::update(const PinLevels& levels)
{
    const Wires now = wires(levels);
    // Compared before nextTime() is called, so an update that changes no wire uses up no time
    // stamp.
    if (!m_started || m_finished || now == m_wires)
        return;
    // If only wire 0 goes high 250 microseconds after the start, the text is "#250" and then "1a".
    QString text = QStringLiteral("#%1\n").arg(nextTime(levels.timeUs));
    for (int i = 0; i < WireCount; ++i) {
        if (now[std::size_t(i)] != m_wires[std::size_t(i)])
            text += QStringLiteral("%1%2\n")
                        .arg(QLatin1Char(now[std::size_t(i)] ? '1' : '0'))
                        .arg(identifier(i));
    }
    m_wires = now;
    write(text);
}

void VcdWriter::follow(PinSource& source)
{
    // Started before connecting, since update() ignores levels until the header is out. The clock
    // keeps a reference to the source and finish() still calls it.
    start(source.levels(), [&source] { return source.now(); });
    m_following = QObject::connect(&source, &PinSource::levelsChanged, &source,
                                   [this](const PinLevels& levels) { update(levels); });
}
