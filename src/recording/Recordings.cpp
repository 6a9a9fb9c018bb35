#include "recording/Recordings.h"

#include "recording/TraceWriter.h"
#include "recording/VcdWriter.h"

bool finishRecordings(TraceWriter* trace, VcdWriter* vcd)
{
    // Both are finished, whatever the first says.
    const bool traced = !trace || trace->finish();
    const bool recorded = !vcd || vcd->finish();
    return traced && recorded;
}
