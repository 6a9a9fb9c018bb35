#pragma once

#include <QString>
#include <QStringList>

// How "Programar ATMEL" finds and starts the companion chip programmer.
namespace Programmer {

/// The program's file name, looked for beside the tester and then along the PATH.
inline constexpr const char* ProgramName = "Vorpaxo.exe";

/// What to run for the programmer: a program and its arguments, or why nothing can run.
struct Command {
    QString program;       ///< absolute path; empty when nothing can run
    QStringList arguments; ///< the programmer's own path when Wine runs it, else none
    QString failure;       ///< the message for the error report when @c program is empty
};

/**
 * Finds the programmer: in @p ownDir (the tester's own directory) first, then in each absolute
 * entry of @p searchPath (a colon-separated PATH; empty and relative entries are skipped). The
 * first regular file of that name is the one used. A Windows program (a file that starts with
 * "MZ") is run as `wine <absolute path>` when an executable `wine` is on @p searchPath.
 */
Command find(const QString& ownDir, const QString& searchPath);

/// Starts @p command without waiting for it; throws with @c failure or the reason on failure.
void start(const Command& command);

/// Finds the programmer beside this executable and on the environment's PATH, and starts it.
void launch();

} // namespace Programmer
