#pragma once

#include <QString>

#include <vector>

/**
 * The banner's script language: one line is a bracketed list of commands, each ending in ';',
 * such as "[VertScroll(0); HorzScroll(-2); ]".
 *
 * The commands are VertScroll(n) and HorzScroll(n) with a signed decimal n; spaces and tabs
 * may surround every token.
 */
namespace LCDScript {

struct Command {
    enum class Kind { HorzScroll, VertScroll };
    Kind kind;
    int amount;

    friend bool operator==(const Command&, const Command&) = default;
};

using Line = std::vector<Command>;

/// The commands of @p line in order. Throws std::invalid_argument naming what was not
/// understood and @p lineNumber, the line's place in its script (from 1).
Line parse(const QString& line, int lineNumber = 1);

} // namespace LCDScript
