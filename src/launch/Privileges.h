#pragma once

/// Gives up every capability of the process for good: permitted, effective, inheritable and
/// ambient. Returns 0, or the errno value of the failure.
int dropAllCapabilities();
