#pragma once

#include "port/ParallelPortModel.h"
#include "recording/TraceWriter.h"

#include <QStringList>

/// The model's recorded operations as trace lines ("out 0x0378 0x0404"), so that a failing
/// comparison shows expected and actual port operations.
inline QStringList traceOf(const ParallelPortModel& model)
{
    QStringList lines;
    for (const auto& op : model.operations())
        lines << formatOperation(op);
    return lines;
}
