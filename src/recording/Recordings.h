#pragma once

class TraceWriter;
class VcdWriter;

/// Gives each recording that is open (either may be null) its closing lines, and returns
/// whether every one of them is complete.
bool finishRecordings(TraceWriter* trace, VcdWriter* vcd);
