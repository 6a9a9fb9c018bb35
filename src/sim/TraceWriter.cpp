/*
 * Writes port operations as lines of text to a file or to standard output. The constructor is
 * private, so a writer comes from open(), which also settles whether the destructor closes the
 * stream.
 */
#include "TraceWriter.h"

#include "ParallelPortModel.h"

#include <QFile>

#include <cerrno>
#include <cstring>

std::unique_ptr<TraceWriter> TraceWriter::open(const QString& path, QString* error)
{
    if (path == QLatin1String("-"))
        return std::unique_ptr<TraceWriter>(new TraceWriter(stdout, false));
    // Mode "w" empties a file that already exists.
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!file) {
        if (error)
            *error = QStringLiteral("cannot write the trace to %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    return std::unique_ptr<TraceWriter>(new TraceWriter(file, true));
}

TraceWriter::TraceWriter(std::FILE* file, bool owned)
    : m_file(file)
    , m_owned(owned)
{
}

TraceWriter::~TraceWriter()
{
    // Standard output belongs to the whole process and stays open.
    if (m_owned)
        std::fclose(m_file);
}

void TraceWriter::write(const PortOperation& op)
{
    std::fputs(formatOperation(op).toLatin1().constData(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}
