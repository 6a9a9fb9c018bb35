/*
 * Parses typed text into a signed 32-bit integer. tryStrToInt strips spaces and picks the base,
 * magnitude accumulates the digits unsigned under a limit, and the sign is applied last. StrToInt
 * turns an empty result into a ConversionError carrying the original text.
 */
#include "window/StrToInt.h"

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    // Stays 99 for a non-digit, above either base used here, so the final comparison rejects it;
    // 'a' gives 10 and fails in base 10.
    int value = 99;
    if (u >= '0' && u <= '9')
        value = u - '0';
    else if (u >= 'a' && u <= 'f')
        value = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        value = u - 'A' + 10;
    return value < base ? value : -1;
}

// The magnitude of a run of digits that fills the rest of the text, if it stays within limit.
std::optional<quint64> magnitude(QStringView digits, int base, quint64 limit)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        const int d = digitValue(c, base);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        // Checked after each digit, so value never exceeds 32 bits before the next multiplication
        // and the 64-bit sum cannot wrap.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

namespace {
// The message travels as a C string: a NUL pasted into the box would cut it short.
QString printable(QString text)
{
    return text.replace(QChar(u'\0'), QChar::ReplacementCharacter);
}
} // namespace

ConversionError::ConversionError(const QString& text)
    : std::runtime_error(
          QStringLiteral("'%1' is not a valid integer value").arg(printable(text)).toStdString())
{
}

std::optional<qint32> tryStrToInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const QStringView rest = text.mid(i);

    for (QStringView prefix : {u"0x", u"0X", u"$", u"x", u"X"}) {
        if (rest.startsWith(prefix)) {
            const auto value = magnitude(rest.mid(prefix.size()), 16, 0xFFFFFFFFull);
            if (!value)
                return std::nullopt;
            // Reinterprets the 32 bits as two's complement: $FFFFFFFF gives -1.
            return qint32(quint32(*value));
        }
    }

    bool negative = false;
    QStringView digits = rest;
    if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
        negative = rest.front() == u'-';
        digits = rest.mid(1);
    }
    // The negative side reaches one further, so "-2147483648" passes while "2147483648" fails. A
    // lone sign leaves no digits and fails too.
    const auto value = magnitude(digits, 10, negative ? 0x80000000ull : 0x7FFFFFFFull);
    if (!value)
        return std::nullopt;
    return qint32(negative ? -qint64(*value) : qint64(*value));
}

qint32 StrToInt(const QString& text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    throw ConversionError(text);
}
