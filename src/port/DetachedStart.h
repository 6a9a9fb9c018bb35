#pragma once

#include <QString>
#include <QStringList>

/**
 * Starts @p program (an absolute path) with @p arguments, the process's environment and
 * working folder, and does not wait for it: it runs on after this process ends. The program
 * is started without the port addresses this process was granted (see
 * revokeInheritedPortGrant()) and without any descriptor opened with O_CLOEXEC.
 *
 * Returns 0 once the program runs, or the errno value of the failure (ENOENT, EACCES, …).
 */
int startDetachedWithoutPortGrant(const QString& program, const QStringList& arguments = {});
