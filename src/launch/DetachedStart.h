#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

/**
 * Starts @p program (an absolute path) with @p arguments, the process's environment and
 * working folder, and does not wait for it: it runs on after this process ends, in a session
 * and process group of its own, so that the terminal's Ctrl+C or hang-up that ends this process
 * does not end it. The program is started without the port addresses this process was granted
 * (see revokeInheritedPortGrant()) and without any descriptor opened with O_CLOEXEC.
 *
 * Where a launcher runs (Launcher::start()), the launcher starts it. Otherwise it is started
 * from here, and a child that cannot give the grant up starts nothing.
 *
 * Returns 0 once the program runs, or the errno value of the failure (ENOENT, EACCES, …).
 */
int startDetachedWithoutPortGrant(const QString& program, const QStringList& arguments = {});

/// startDetachedWithoutPortGrant() from this process: @p arguments are the program's path and its
/// arguments; @p environment ("NAME=value" each) is the program's, or none for this process's.
int startDetachedHere(const std::vector<QByteArray>& arguments,
                      const std::vector<QByteArray>* environment = nullptr);
