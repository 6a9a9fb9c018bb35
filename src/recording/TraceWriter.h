#pragma once

#include "recording/OutputFile.h"

#include <QString>

#include <memory>

class ObservedPort;
struct PortOperation;

/// One line of the port trace: "out 0x037a 0x0b0b" or "in 0x0378 0x00ff".
QString formatOperation(const PortOperation& op);

/// Writes the port trace, one line per operation, each written as it happens.
class TraceWriter {
public:
    /// Opens @p path ("-" for standard output) for writing; on failure returns nothing and
    /// gives the system's reason in @p error.
    static std::unique_ptr<TraceWriter> open(const QByteArray& path, QString* error);
    /// The same for a name given as text, encoded as the file system's.
    static std::unique_ptr<TraceWriter> open(const QString& path, QString* error);
    explicit TraceWriter(std::unique_ptr<OutputFile> file);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    /// Writes every operation of @p port from now on; the trace must outlive them.
    void follow(ObservedPort& port);
    void write(const PortOperation& op);
    /// A switch on status input @p pin put it at level @p high: "switch pin10_nAck 0".
    void writeSwitch(int pin, bool high);

    /// Writes what is left and closes the file; returns whether the trace is complete.
    bool finish();

    const OutputFile& file() const { return *m_file; }

private:
    std::unique_ptr<OutputFile> m_file;
};
