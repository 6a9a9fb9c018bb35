#pragma once

#include "port/LoopbackPlug.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class IOSpace;

/**
 * The loopback self-test: with a plug on the connector, each output the plug wires is moved
 * and the input wired to it must follow.
 *
 * The test walks a one and then a zero over the plug's outputs, through the register map's
 * inversions (control bits 0, 1 and 3 drive their pins inverted, Busy reads inverted), and
 * reads the status register several times after a settling time for each pattern. The outputs
 * the plug does not wire keep their levels, and afterwards both registers hold again what
 * they held before the test: what the window last wrote.
 */
namespace SelfTest {

/// What one connection of the plug did.
enum class Verdict {
    Follows,      ///< the input follows its output
    StuckHigh,    ///< the input stays high
    StuckLow,     ///< the input stays low
    FollowsOther, ///< the input follows another output of the plug: miswired or shorted
    Inverted,     ///< the input follows its output inverted
    Unsteady,     ///< the reads of one pattern differ: a loose or floating input
    Unrelated,    ///< the input moves, but follows no output
};

struct Connection {
    LoopbackPlug::Wire wire;
    Verdict verdict = Verdict::Follows;
    int other = 0; ///< for FollowsOther: the output the input follows instead
    bool passed() const { return verdict == Verdict::Follows; }
};

struct Result {
    QString plug;                        ///< the plug's name
    std::vector<Connection> connections; ///< one per wire of the plug, in its order
    std::vector<int> untested;           ///< the outputs the plug leaves untested, panel order
    /// No input followed any output (none follows, inverted or not, its own or another): the
    /// plug is not there, and the connections' verdicts say nothing about the port.
    bool noPlug = false;
    bool passed() const;
};

/// What asking for the test gave: a refusal with its reason (nothing was written), or the
/// result.
struct Outcome {
    QString refusal; ///< why the test did not run; empty when it ran
    Result result;
};

/// How long the test waits for the lines, and how it waits. Tests give a sleeper that returns
/// at once.
struct Timing {
    int settleUs = 500; ///< before each read of a pattern
    int reads = 3;      ///< reads per pattern; they must agree
    /// Waits @p us microseconds; empty: the thread sleeps.
    std::function<void(int us)> sleep;
};

/// The writes and reads of the test go to @p space (as the window's do: 16-bit writes of
/// the byte doubled; reads at 0x378 and 0x379 only). A refused access throws PortRefused,
/// after the registers have been put back as far as the port allows.
Result run(IOSpace& space, const LoopbackPlug& plug, const Timing& timing = {});

/// The reason a connection failed, or "follows": "stuck high", "follows pin 3 (D1): miswired
/// or shorted"…
QString reason(const Connection& connection);
/// One line per connection: "pin 2 (D0) → pin 15 (nError): follows".
QString connectionLine(const Connection& connection);
/// "not tested by this plug: pins 7, 8, 9, 1, 14, 16, 17"; empty when every output is.
QString untestedLine(const Result& result);
/// The closing verdict: passed, how many failed, or "no plug found".
QString verdictLine(const Result& result);
/// Every line of the report, as the command line prints it; without a plug only the verdict.
QStringList reportLines(const Result& result);
/// A pin as the report names it: "pin 2 (D0)".
QString pinName(int pin);

} // namespace SelfTest
