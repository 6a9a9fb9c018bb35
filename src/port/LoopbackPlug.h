#pragma once

#include <QCoreApplication>
#include <QString>

#include <array>
#include <optional>
#include <vector>

/**
 * A loopback plug: a DB-25 connector that wires some of the port's outputs to its status
 * inputs, so that a test can see each output move.
 *
 * Two plugs are known by name (PC diagnostic tools' fixtures); any other is given as its
 * output-input pairs. An input is wired to at most one output; an output may feed several
 * inputs.
 */
struct LoopbackPlug {
    Q_DECLARE_TR_FUNCTIONS(LoopbackPlug)

public:
    /// One wire of the plug: output pin @c output (1-9, 14, 16, 17) to input pin @c input
    /// (10, 11, 12, 13, 15).
    struct Wire {
        int output;
        int input;
        friend bool operator==(const Wire&, const Wire&) = default;
    };

    QString name;            ///< "norton", "checkit", or the pairs as "2-15,3-13"
    std::vector<Wire> wires; ///< in the order given

    /// The output that drives input pin @p input, or 0 when the plug leaves it unwired.
    int outputFor(int input) const;
    /// The outputs the plug wires, each once, in the order of their first wire.
    std::vector<int> outputs() const;

    /// The plug named or described by @p text: "norton", "checkit" (any case), or pairs
    /// "OUT-IN,OUT-IN,…". Nothing, and the reason in @p error, for an unknown name or a bad
    /// pair (the message names the pair).
    static std::optional<LoopbackPlug> parse(const QString& text, QString* error = nullptr);
    /// Why @p text names no plug; empty when it does. For a command line's check.
    static QString refusal(const QString& text);
};

namespace LoopbackPlugs {

/// The Norton/PassMark plug: D0-D4 to nError, Select, PaperOut, nAck, Busy.
constexpr std::array<LoopbackPlug::Wire, 5> Norton{{{2, 15}, {3, 13}, {4, 12}, {5, 10}, {6, 11}}};
/// The CheckIt plug: Strobe, Auto Feed, Init, Select In to Select, PaperOut, nAck, Busy; D0 to
/// nError.
constexpr std::array<LoopbackPlug::Wire, 5> CheckIt{
    {{1, 13}, {14, 12}, {16, 10}, {17, 11}, {2, 15}}};

/// The names the plugs are known by, for messages: "norton, checkit".
QString knownNames();

} // namespace LoopbackPlugs
