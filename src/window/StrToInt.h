#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

/// Raised when a text is not an integer: "'<text>' is not a valid integer value".
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text);
};

/// The signed 32-bit integer that @p text spells, or nothing.
///
/// Leading spaces are skipped. Then either an optional '+' or '-' and decimal digits within
/// -2147483648..2147483647, or one of the prefixes "$", "x", "X", "0x", "0X" and hexadecimal
/// digits of either case for a value of up to 32 bits, $80000000 and above counting as
/// negative. No sign before a prefix, and nothing after the digits.
std::optional<qint32> tryStrToInt(QStringView text);

/// tryStrToInt(), throwing ConversionError for a text that is not an integer.
qint32 StrToInt(const QString& text);
