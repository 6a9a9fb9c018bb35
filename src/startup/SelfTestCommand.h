#pragma once

#include <QString>

#include <functional>

class IOSpace;

/**
 * What --self-test PLUG does in both programs: runs the loopback test of @p plug (as the
 * command line gave it, already checked) over @p space and prints its report on standard
 * output, one line per connection and the verdict.
 *
 * Returns 0 when every connection followed; 1 when one failed, no plug was found or standard
 * output could not be written; ExitStatus::PortUnusable when the port refused, after
 * @p refused has said why.
 */
int runSelfTestCommand(IOSpace& space, const QString& plug, const std::function<void()>& refused);
