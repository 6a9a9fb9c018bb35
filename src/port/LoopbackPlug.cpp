/*
 * Turns a plug's name, or its list of pin pairs, into wires and answers which pins they join.
 * parse() tries the known names first, then takes the pairs in order, checking each against the
 * port's pin tables and the wires gathered so far; the first fault ends it with a reason.
 * refusal() runs the same parse and keeps only that reason, so the two cannot disagree.
 */
#include "port/LoopbackPlug.h"

#include "port/ParallelPort.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <span>

namespace {

// Only views the wires, so the array behind the span must outlive the entry.
struct Named {
    const char* name;
    std::span<const LoopbackPlug::Wire> wires;
};

const std::array<Named, 2> KnownPlugs{{
    {"norton", LoopbackPlugs::Norton},
    {"checkit", LoopbackPlugs::CheckIt},
}};

bool isOutputPin(int pin)
{
    return std::ranges::find(ParallelPort::OutputPins, pin) != ParallelPort::OutputPins.end();
}

bool isInputPin(int pin)
{
    return std::ranges::any_of(ParallelPort::StatusInputs,
                               [pin](const auto& input) { return input.pin == pin; });
}

} // namespace

int LoopbackPlug::outputFor(int input) const
{
    for (const Wire& wire : wires) {
        if (wire.input == input)
            return wire.output;
    }
    // No pin has the number 0, so parse() can test the result as a condition.
    return 0;
}

std::vector<int> LoopbackPlug::outputs() const
{
    std::vector<int> pins;
    for (const Wire& wire : wires) {
        // Wires 2-15, 3-13, 2-12 give 2, 3: a repeated output keeps its first place.
        if (std::ranges::find(pins, wire.output) == pins.end())
            pins.push_back(wire.output);
    }
    return pins;
}

std::optional<LoopbackPlug> LoopbackPlug::parse(const QString& text, QString* error)
{
    const auto refuse = [error](const QString& why) -> std::optional<LoopbackPlug> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString given = text.trimmed();
    for (const Named& known : KnownPlugs) {
        if (given.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0)
            return LoopbackPlug{QLatin1String(known.name),
                                {known.wires.begin(), known.wires.end()}};
    }
    // A word is a plug's name; only digits, dashes and commas describe pairs.
    if (given.isEmpty() || std::ranges::any_of(given, [](QChar c) { return c.isLetter(); })) {
        return refuse(tr("unknown plug \"%1\": give %2, or output-input pairs such as 2-15,3-13")
                          .arg(text, LoopbackPlugs::knownNames()));
    }
    LoopbackPlug plug;
    QStringList names;
    for (const QString& part : given.split(QLatin1Char(','))) {
        const QString pair = part.trimmed();
        const QStringList pins = pair.split(QLatin1Char('-'));
        bool outputIsNumber = false;
        bool inputIsNumber = false;
        // Text that does not split into exactly two parts, such as "2", "2-15-3" or the empty
        // piece after a trailing comma, leaves both flags false and is refused below.
        const int output = pins.size() == 2 ? pins[0].trimmed().toInt(&outputIsNumber) : 0;
        const int input = pins.size() == 2 ? pins[1].trimmed().toInt(&inputIsNumber) : 0;
        if (!outputIsNumber || !inputIsNumber) {
            return refuse(tr("bad pair \"%1\": a pair is an output pin, a dash and an input pin, "
                             "such as 2-15")
                              .arg(pair));
        }
        if (!isOutputPin(output)) {
            return refuse(tr("bad pair \"%1\": pin %2 is no output (the outputs are pins 1 to 9, "
                             "14, 16 and 17)")
                              .arg(pair)
                              .arg(output));
        }
        if (!isInputPin(input)) {
            return refuse(tr("bad pair \"%1\": pin %2 is no input (the inputs are pins 10, 11, "
                             "12, 13 and 15)")
                              .arg(pair)
                              .arg(input));
        }
        // Must run before the wire is added, or it would find itself. "2-15,3-15" stops here with
        // earlier = 2, while "2-15,2-13" passes.
        if (const int earlier = plug.outputFor(input)) {
            return refuse(tr("bad pair \"%1\": input %2 is already wired to pin %3")
                              .arg(pair)
                              .arg(input)
                              .arg(earlier));
        }
        plug.wires.push_back({output, input});
        // Rebuilt from the numbers, so "02 - 15" is named "2-15".
        names << QStringLiteral("%1-%2").arg(output).arg(input);
    }
    plug.name = names.join(QLatin1Char(','));
    return plug;
}

QString LoopbackPlug::refusal(const QString& text)
{
    // Stays empty on success, since parse() writes it only when refusing.
    QString error;
    parse(text, &error);
    return error;
}

namespace LoopbackPlugs {

QString knownNames()
{
    QStringList names;
    for (const Named& known : KnownPlugs)
        names << QLatin1String(known.name);
    return names.join(QStringLiteral(", "));
}

} // namespace LoopbackPlugs
