#pragma once

#include <QString>

/// The application's one report of an error that ended a handler.
namespace ErrorReport {

/// The report's title: the executable's file name without folder and extension, its first
/// character as it is and the rest in lower case.
QString title(const QString& executablePath);

/// @p message with a full stop added when its last character sorts after '.'.
QString text(const QString& message);

/// Shows @p message in a modal error box with an OK button, unless a report is open already:
/// errors raised while one is open (a running effect fails every tick when the port is
/// refused) are not shown again.
void show(const QString& message);

/// show(), with @p informative below the message when it is not empty: the reason behind the
/// error and what to do about it.
void showWithReason(const QString& message, const QString& informative);

/// Whether a report is open now.
bool isOpen();

} // namespace ErrorReport
