/*
 * Tests the parallel port through a loopback plug that wires outputs back to status inputs. run()
 * saves the data and control registers, drives the plug's outputs through walking patterns,
 * samples the inputs after each, and puts the registers back. judge() then compares what each
 * input showed with what each pattern drove and gives the wire a verdict. The remaining functions
 * turn the Result into translated lines, with reportLines() putting them in order.
 */
#include "selftest/SelfTest.h"

#include "port/IOSpace.h"
#include "port/IOport.h"
#include "port/ParallelPort.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

using namespace ParallelPort;

namespace {

// What the test writes to control keeps bits 0-5 (bits 6-7 are no register bits) and clears
// bit 5, so that the data lines drive their pins while they are walked.
constexpr quint8 ControlRegisterBits = 0x3F;

// The report's texts, in the translations' context "SelfTestReport".
class SelfTestReport {
    // Has no members of its own; it lends tr() to the free functions below.
    Q_DECLARE_TR_FUNCTIONS(SelfTestReport)
};

// The registers' values that put the outputs in @p levels at those levels, the others as in
// @p data and @p control.
std::pair<quint8, quint8> registersFor(const std::map<int, bool>& levels, quint8 data,
                                       quint8 control)
{
    // Pins that are not in the levels keep the bits passed in, apart from the direction bit, which
    // is cleared whatever the caller had.
    control &= quint8(ControlRegisterBits & ~ControlDirectionBit);
    for (const auto& [pin, high] : levels) {
        for (const DataLine& line : DataLines) {
            if (line.pin == pin)
                data = high ? data | line.weight : data & quint8(~line.weight);
        }
        for (const ControlLine& line : ControlLines) {
            if (line.pin != pin)
                continue;
            const auto bit = quint8(1u << line.bit);
            // On an inverted line a set bit pulls the pin low. Wanted high on such a line, true !=
            // true is false, so the bit is cleared; on a plain line the same wish sets it.
            control = high != line.inverted ? control | bit : control & quint8(~bit);
        }
    }
    return {data, control};
}

bool inputLevel(quint8 status, int pin)
{
    for (const StatusInput& input : StatusInputs) {
        // A set bit on an inverted input means its pin is low, so the comparison yields the
        // connector level and not the register bit. A pin that is no status input reads as low.
        if (input.pin == pin)
            return bool(status & input.mask) != input.inverted;
    }
    return false;
}

bool usesControl(const std::vector<int>& outputs)
{
    // Lets run() leave the control register alone when the plug loops back data lines only.
    return std::ranges::any_of(outputs, [](int pin) {
        return std::ranges::any_of(ControlLines,
                                   [pin](const ControlLine& line) { return line.pin == pin; });
    });
}

// The patterns: a one walked over the outputs, then a zero.
std::vector<std::map<int, bool>> walkingPatterns(const std::vector<int>& outputs)
{
    // Outputs 2, 3 and 4 give six patterns: first 2 high with the others low, and from the fourth
    // on 2 low with the others high, then 3, then 4. Each output is thus both high and low at some
    // point, even when it is the only one, so an input stuck at one level can match none of them.
    std::vector<std::map<int, bool>> patterns;
    for (const bool walked : {true, false}) {
        for (const int pin : outputs) {
            std::map<int, bool> levels;
            for (const int other : outputs)
                levels[other] = other == pin ? walked : !walked;
            patterns.push_back(levels);
        }
    }
    return patterns;
}

SelfTest::Connection judge(const LoopbackPlug::Wire& wire, const std::vector<int>& outputs,
                           const std::vector<std::map<int, bool>>& patterns,
                           const std::vector<std::optional<bool>>& seen)
{
    SelfTest::Connection connection{.wire = wire};
    // Has to come first: the checks below dereference every sample, and a disagreeing read has
    // left an empty one.
    if (std::ranges::any_of(seen, [](const auto& level) { return !level.has_value(); })) {
        connection.verdict = SelfTest::Verdict::Unsteady;
        return connection;
    }
    // True only if the input agreed with the output, or with its opposite, in every pattern. The
    // output must be one that was walked, since at() throws for others.
    const auto matches = [&](int output, bool inverted) {
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            if (*seen[p] != (patterns[p].at(output) != inverted))
                return false;
        }
        return true;
    };
    const bool allHigh = std::ranges::all_of(seen, [](const auto& level) { return *level; });
    const bool allLow = std::ranges::none_of(seen, [](const auto& level) { return *level; });
    // The wire's own output is tried first, straight and then inverted, before looking for a
    // constant level or another output.
    if (matches(wire.output, false))
        connection.verdict = SelfTest::Verdict::Follows;
    else if (matches(wire.output, true))
        connection.verdict = SelfTest::Verdict::Inverted;
    else if (allHigh)
        connection.verdict = SelfTest::Verdict::StuckHigh;
    else if (allLow)
        connection.verdict = SelfTest::Verdict::StuckLow;
    else
        connection.verdict = SelfTest::Verdict::Unrelated;
    if (connection.verdict != SelfTest::Verdict::Unrelated)
        return connection;
    // Only an input that moves without following its own output gets here. The first other output
    // it matches straight is reported; one that follows another output inverted stays Unrelated.
    for (const int other : outputs) {
        if (other != wire.output && matches(other, false)) {
            connection.verdict = SelfTest::Verdict::FollowsOther;
            connection.other = other;
            break;
        }
    }
    return connection;
}

} // namespace

namespace SelfTest {

bool Result::passed() const
{
    // A plug without wires does not pass either: none_of() over no connections sets noPlug.
    return !noPlug && std::ranges::all_of(connections, &Connection::passed);
}

Result run(IOSpace& space, const LoopbackPlug& plug, const Timing& timing)
{
    // A caller may supply its own way of waiting; without one the thread sleeps for the given
    // microseconds.
    const auto sleep = timing.sleep ? timing.sleep : [](int us) {
        std::this_thread::sleep_for(std::chrono::microseconds(us));
    };
    TIOport port(space);
    // Read as the connector view reads: one input at 0x378 (data, status) and one at 0x379
    // (status, control), never 0x37B, which on an EPP port would start a bus cycle.
    const auto data = quint8(space.inw(DataPort));
    // The word read at the status port carries the control register in its high byte: 0xCC7F gives
    // 0xCC, and masking off bits 6-7 leaves 0x0C.
    const auto control = quint8(quint8(space.inw(StatusPort) >> 8) & ControlRegisterBits);

    const std::vector<int> outputs = plug.outputs();
    const bool writesControl = usesControl(outputs);
    const std::vector<std::map<int, bool>> patterns = walkingPatterns(outputs);
    // seen[wire][pattern]: the input's level, or nothing when its reads disagreed.
    std::vector<std::vector<std::optional<bool>>> seen(plug.wires.size());
    // The saved control value still has its direction bit, so data lines that were inputs before
    // the test become inputs again.
    const auto putBack = [&] {
        port.OutWord(DataPort, data);
        port.OutWord(ControlPort, control);
    };
    try {
        for (const auto& levels : patterns) {
            const auto [patternData, patternControl] = registersFor(levels, data, control);
            port.OutWord(DataPort, patternData);
            // Control is written only if the plug uses a control line or the saved direction bit
            // must be cleared for the data lines to drive their pins.
            if (writesControl || (control & ControlDirectionBit))
                port.OutWord(ControlPort, patternControl);
            // At least one read is made even for a count of zero or less, because judge() expects
            // one sample per pattern for each wire.
            for (int k = 0; k < std::max(timing.reads, 1); ++k) {
                // Waits before each read, not just the first, so repeated reads are spread out and
                // can show a level that wavers.
                sleep(timing.settleUs);
                const auto status = quint8(space.inw(StatusPort));
                // All wires are taken from the same status byte. The first read adds the sample
                // and a differing later one empties it; an empty optional equals neither true nor
                // false, so reads of high, low, high leave it empty.
                for (std::size_t w = 0; w < plug.wires.size(); ++w) {
                    const bool high = inputLevel(status, plug.wires[w].input);
                    if (k == 0)
                        seen[w].emplace_back(high);
                    else if (seen[w].back() != high)
                        seen[w].back().reset();
                }
            }
        }
        // Inside the try, so that a refusal while putting back is handled like one during the
        // patterns.
        putBack();
    } catch (const PortRefused&) {
        // What the port still takes is put back; the refusal reported is the first one.
        const auto putBackTaken = [&putBack] {
            try {
                putBack();
                return true;
            } catch (const PortRefused&) {
                return false;
            }
        };
        static_cast<void>(putBackTaken());
        // The inner handler has ended by now, so this rethrows the refusal that brought control
        // here and not one from putting back.
        throw;
    }

    Result result;
    result.plug = plug.name;
    for (std::size_t w = 0; w < plug.wires.size(); ++w)
        result.connections.push_back(judge(plug.wires[w], outputs, patterns, seen[w]));
    // Outputs the plug does not loop back were never walked; they are listed so that a pass does
    // not seem to cover them.
    for (const int pin : OutputPins) {
        if (std::ranges::find(outputs, pin) == outputs.end())
            result.untested.push_back(pin);
    }
    // An input that follows inverted or follows the wrong output still shows that something is
    // connected. Only when every input is stuck, unsteady or unrelated is the plug taken to be
    // absent.
    result.noPlug = std::ranges::none_of(result.connections, [](const Connection& c) {
        return c.verdict == Verdict::Follows || c.verdict == Verdict::Inverted ||
               c.verdict == Verdict::FollowsOther;
    });
    return result;
}

QString pinName(int pin)
{
    for (const ConnectorPin& connector : ConnectorPins) {
        if (connector.pin == pin)
            return SelfTestReport::tr("pin %1 (%2)").arg(pin).arg(QLatin1String(connector.signal));
    }
    return SelfTestReport::tr("pin %1").arg(pin);
}

QString reason(const Connection& connection)
{
    // Each verdict returns its own text; the empty one at the end is left for a value outside the
    // enumeration.
    switch (connection.verdict) {
    case Verdict::Follows:
        return SelfTestReport::tr("follows");
    case Verdict::StuckHigh:
        return SelfTestReport::tr("stuck high");
    case Verdict::StuckLow:
        return SelfTestReport::tr("stuck low");
    case Verdict::FollowsOther:
        return SelfTestReport::tr("follows %1 instead: miswired or shorted")
            .arg(pinName(connection.other));
    case Verdict::Inverted:
        return SelfTestReport::tr("follows inverted");
    case Verdict::Unsteady:
        return SelfTestReport::tr("unsteady: its reads differ (a loose wire or a floating input)");
    case Verdict::Unrelated:
        return SelfTestReport::tr("moves, but follows no output of the plug");
    }
    return {};
}

QString connectionLine(const Connection& connection)
{
    // Passing all three to one arg() call replaces them in a single pass, so a percent sign in an
    // inserted text is not taken for a place marker.
    return SelfTestReport::tr("%1 → %2: %3")
        .arg(pinName(connection.wire.output), pinName(connection.wire.input), reason(connection));
}

QString untestedLine(const Result& result)
{
    // An empty text tells reportLines() to leave the line out.
    if (result.untested.empty())
        return {};
    QStringList pins;
    for (const int pin : result.untested)
        pins << QString::number(pin);
    return SelfTestReport::tr("not tested by this plug: pins %1")
        .arg(pins.join(QStringLiteral(", ")));
}

QString verdictLine(const Result& result)
{
    // Checked before counting, since without a plug every connection would merely be counted as
    // failed.
    if (result.noPlug)
        return SelfTestReport::tr(
                   "no plug found: no input follows any output (is the %1 plug fitted?)")
            .arg(result.plug);
    // Whatever does not pass counts as failed, for whichever reason: two such wires out of five
    // give "FAILED: 2 of 5".
    const auto failed =
        std::ranges::count_if(result.connections, [](const Connection& c) { return !c.passed(); });
    if (failed == 0)
        return SelfTestReport::tr("passed: all %1 connections follow")
            .arg(result.connections.size());
    return SelfTestReport::tr("FAILED: %1 of %2 connections do not follow")
        .arg(failed)
        .arg(result.connections.size());
}

QStringList reportLines(const Result& result)
{
    // Without a plug the connections' verdicts say nothing about the port: only that is said.
    if (result.noPlug)
        return {verdictLine(result)};
    QStringList lines;
    for (const Connection& connection : result.connections)
        lines << connectionLine(connection);
    if (const QString untested = untestedLine(result); !untested.isEmpty())
        lines << untested;
    // The verdict closes the report, after the details it sums up.
    lines << verdictLine(result);
    return lines;
}

} // namespace SelfTest
