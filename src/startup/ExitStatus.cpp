/*
 * Turns the outcome of a run into its exit number: SIGTERM (15) gives 143.
 */
#include "startup/ExitStatus.h"

namespace ExitStatus {

int status(bool recordingsComplete, int signal)
{
    if (!recordingsComplete)
        return RecordingFailed;
    return signal != 0 ? SignalBase + signal : Closed;
}

} // namespace ExitStatus
