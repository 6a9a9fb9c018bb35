#pragma once

#include <QString>

/// The reasons the system gives for a failure, said inside the window's Portuguese sentences.
namespace SystemError {

/// The reason for @p error (an errno value) in Brazilian Portuguese: a short text of our own
/// for the common ones (ENOENT, EACCES, EBUSY, ENODEV, ENOSPC, EPIPE, EIO), the system's own
/// text (strerror, in the process's locale) for any other.
QString portuguese(int error);

} // namespace SystemError
