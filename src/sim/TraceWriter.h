#pragma once

#include <QString>

#include <cstdio>
#include <memory>

struct PortOperation;

/// Writes the port trace, one flushed line per operation.
class TraceWriter {
public:
    /// Opens @p path ("-" for standard output) for writing; on failure returns nothing and
    /// says why in @p error.
    static std::unique_ptr<TraceWriter> open(const QString& path, QString* error);
    ~TraceWriter();

    void write(const PortOperation& op);

private:
    explicit TraceWriter(std::FILE* file, bool owned);

    std::FILE* m_file;
    bool m_owned;
};
