/*
 * Turns one line of banner script into commands in a single scan from left to right. One index
 * moves over the text while small lambdas skip blanks or demand a given character, and the loop
 * takes one command per turn until it meets the closing bracket. Whatever does not fit goes to
 * reject(), which throws, so a caller gets the commands of the whole line or none.
 */
#include "widgets/LCDScript.h"

#include <stdexcept>

namespace LCDScript {

namespace {

[[noreturn]] void reject(const QString& what, int lineNumber, const QString& line)
{
    // One arg() for all three: a chained one would take a "%N" in the text for its own.
    throw std::invalid_argument(QStringLiteral("TLCDAnimator: %1 in line %2 of the script: \"%3\"")
                                    .arg(what, QString::number(lineNumber), line)
                                    .toStdString());
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

// line := '[' { name '(' integer ')' ';' } ']', blanks allowed around every token.
Line parse(const QString& line, int lineNumber)
{
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
    };
    const auto expect = [&](QChar c, const QString& context) {
        skipBlanks();
        if (pos >= line.size() || line[pos] != c)
            reject(QStringLiteral("'%1' expected in \"%2\"").arg(QString(c), context), lineNumber,
                   line);
        ++pos;
    };

    skipBlanks();
    if (pos >= line.size() || line[pos] != u'[')
        reject(QStringLiteral("a line must start with '['"), lineNumber, line);
    ++pos;

    Line commands;
    for (;;) {
        skipBlanks();
        if (pos >= line.size())
            reject(QStringLiteral("missing ']'"), lineNumber, line);
        if (line[pos] == u']')
            break;

        // The command's own text, up to and including its ';', for the error messages.
        const qsizetype start = pos;
        // Without a ';' the quoted text ends before the ']', or at the end of the line if that is
        // missing too: the last command of "[VertScroll(0); HorzScroll(-2)]" is quoted as
        // "HorzScroll(-2)".
        const qsizetype semicolon = line.indexOf(u';', pos);
        const qsizetype bracket = line.indexOf(u']', pos);
        const qsizetype stop =
            semicolon < 0 ? (bracket < 0 ? line.size() : bracket) : semicolon + 1;
        const QString text = line.mid(start, stop - start).trimmed();

        // A stray character such as ';' leaves the name empty, which is rejected below as unknown,
        // so the loop cannot stay in place.
        while (pos < line.size() && line[pos].isLetter())
            ++pos;
        const QStringView name = QStringView(line).mid(start, pos - start);
        Command command{};
        if (name == u"HorzScroll")
            command.kind = Command::Kind::HorzScroll;
        else if (name == u"VertScroll")
            command.kind = Command::Kind::VertScroll;
        else
            reject(QStringLiteral("unknown command \"%1\"").arg(text), lineNumber, line);

        expect(u'(', text);
        skipBlanks();
        const qsizetype numberStart = pos;
        if (pos < line.size() && (line[pos] == u'+' || line[pos] == u'-'))
            ++pos;
        // isDigit() also accepts the digits of other scripts; the bound keeps to ASCII.
        while (pos < line.size() && line[pos].isDigit() && line[pos].unicode() < 128)
            ++pos;
        // toInt() fails on an empty number, a lone sign and a value beyond int, such as
        // 2147483648.
        bool ok = false;
        command.amount = QStringView(line).mid(numberStart, pos - numberStart).toInt(&ok);
        if (!ok)
            reject(QStringLiteral("integer expected in \"%1\"").arg(text), lineNumber, line);
        expect(u')', text);
        expect(u';', text);
        commands.push_back(command);
    }
    ++pos; // the ']'
    skipBlanks();
    if (pos < line.size())
        reject(QStringLiteral("unexpected \"%1\" after ']'").arg(line.mid(pos)), lineNumber, line);
    return commands;
}

} // namespace LCDScript
