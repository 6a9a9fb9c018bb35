#pragma once

#include <QByteArray>

#include <vector>

/**
 * Starting programs from a process that holds a port grant.
 *
 * The grant that ioperm gives is passed on to every child and survives execve; code loaded into
 * the process (a plugin, a link opened through xdg-open) could start programs with it too. So a
 * process about to be granted the port first forks a launcher, which never has the grant and
 * starts programs on request; once granted, the process forbids itself to start programs at all
 * (a seccomp filter), so that nothing it runs can pass the grant on, while it runs or after it
 * has ended.
 */
namespace Launcher {

/**
 * Forks the launcher. Call before the port grant and before any thread is started. The
 * launcher runs @p inChild first (dropping privileges; a non-zero errno ends it) and then
 * serves requests until this process closes its end, at its exit at the latest. Returns 0 or
 * the errno value of the failure.
 */
int start(int (*inChild)() = nullptr);

/// Whether a launcher was started: then programs are started through it.
bool running();

/**
 * Asks the launcher to start @p argv (an absolute path first) detached, with the environment
 * and working folder this process had when the launcher was forked. Returns 0 once the
 * program runs, or the errno value of the failure.
 */
int request(const std::vector<QByteArray>& argv);

/**
 * Forbids this process, and whatever it loads, to start programs: execve and execveat fail,
 * and so does every fork that is not a thread (fork, vfork, clone without CLONE_THREAD), with
 * EPERM; clone3, whose flags a filter cannot read, fails with ENOSYS, on which the C library
 * creates threads with clone. Threads still start. Returns 0 or the errno value of the failure;
 * ENOSYS without port instructions, where there is no grant to guard and no filter (StartFilter).
 */
int forbidStartingPrograms();

} // namespace Launcher
