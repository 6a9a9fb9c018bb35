#pragma once

#include <QString>

/// The reasons the system gives for a failure, said inside the programs' sentences.
namespace SystemError {

/// The reason for @p error (an errno value) in the programs' language: a short text of our own
/// for the common ones (ENOENT, EACCES, EBUSY, ENODEV, ENOSPC, EPIPE, EIO), translated as the
/// application's translators say, and the system's own text (strerror) for any other.
QString text(int error);

} // namespace SystemError
