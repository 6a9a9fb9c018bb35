#pragma once

#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"

#include <QTemporaryDir>

#include <memory>

/// A trace and a waveform recording, open in a temporary folder of their own. Check that both
/// opened (the reason is in @c error) before handing them on.
struct RecordingFiles {
    QTemporaryDir dir;
    QString tracePath = dir.filePath(QStringLiteral("trace.txt"));
    QString vcdPath = dir.filePath(QStringLiteral("pins.vcd"));
    QString error;
    std::unique_ptr<TraceWriter> trace = TraceWriter::open(tracePath, &error);
    std::unique_ptr<VcdWriter> vcd = VcdWriter::open(vcdPath, &error);
};
