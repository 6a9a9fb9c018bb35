#pragma once

#include <QString>

/// The reasons the system gives for a failure (an errno value), said inside the programs'
/// sentences: the one place that turns errno into words.
namespace SystemError {

/// The C library's own text for @p error (strerror), in the process's locale.
QString systemText(int error);

/// The reason for @p error (an errno value) in the programs' language: a short text of our own
/// for the common ones (ENOENT, EACCES, EBUSY, ENODEV, ENOSPC, EPIPE, EIO), translated as the
/// application's translators say, and the system's own text (strerror) for any other.
QString text(int error);

} // namespace SystemError
