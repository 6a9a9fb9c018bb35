#include "recording/TraceWriter.h"

#include "pins/PinLevels.h"
#include "port/PortOperation.h"

#include <QCoreApplication>
#include <QFile>

std::unique_ptr<TraceWriter> TraceWriter::open(const QString& path, QString* error)
{
    return open(QFile::encodeName(path), error);
}

std::unique_ptr<TraceWriter> TraceWriter::open(const QByteArray& path, QString* error)
{
    auto file =
        OutputFile::open(path, QLatin1String(QT_TRANSLATE_NOOP("OutputFile", "the trace")), error);
    if (!file)
        return nullptr;
    return std::make_unique<TraceWriter>(std::move(file));
}

TraceWriter::TraceWriter(std::unique_ptr<OutputFile> file)
    : m_file(std::move(file))
{
}

TraceWriter::~TraceWriter()
{
    finish();
}

void TraceWriter::follow(ObservedPort& port)
{
    port.addObserver([this](const PortOperation& op) { write(op); });
}

void TraceWriter::write(const PortOperation& op)
{
    m_file->write(formatOperation(op).toLatin1().append('\n'));
}

void TraceWriter::writeSwitch(int pin, bool high)
{
    m_file->write(
        QStringLiteral("switch %1 %2\n")
            .arg(PinLevels::wireName(pin), high ? QStringLiteral("1") : QStringLiteral("0"))
            .toLatin1());
}

bool TraceWriter::finish()
{
    return m_file->close();
}
