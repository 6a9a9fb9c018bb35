// libFuzzer target for the byte box's integer conversion.
//
// The input is read as UTF-8 and, separately, as raw UTF-16. For each text the conversion
// must not crash, StrToInt must agree with tryStrToInt, and an accepted text must read back:
// its digits, stripped of leading zeros, are the value written in the text's own notation,
// and that writing converts to the same number. A plain reference parser over 64-bit
// integers decides independently which texts are integers.

#include "window/StrToInt.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

[[noreturn]] void failure(const char* what, QStringView text)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, qPrintable(text.toString()));
    std::abort();
}

constexpr QStringView HexPrefixes[] = {u"0x", u"0X", u"$", u"x", u"X"};

qsizetype spaces(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return i;
}

int digit(char16_t c, int base)
{
    int v = 99;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'z')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'Z')
        v = c - u'A' + 10;
    return v < base ? v : -1;
}

// The rules of StrToInt.h, written out again the plain way.
std::optional<qint32> reference(QStringView text)
{
    QStringView rest = text.mid(spaces(text));
    int base = 10;
    bool negative = false;
    for (QStringView prefix : HexPrefixes) {
        if (rest.startsWith(prefix)) {
            base = 16;
            rest = rest.mid(prefix.size());
            break;
        }
    }
    if (base == 10 && !rest.isEmpty() && (rest[0] == u'+' || rest[0] == u'-')) {
        negative = rest[0] == u'-';
        rest = rest.mid(1);
    }
    if (rest.isEmpty())
        return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : rest) {
        const int d = digit(c.unicode(), base);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        if (value > 0xFFFFFFFFLL)
            return std::nullopt;
    }
    if (base == 16)
        return static_cast<qint32>(static_cast<std::uint32_t>(value));
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<qint32>(value);
}

QString withoutLeadingZeros(QStringView digits)
{
    qsizetype i = 0;
    while (i + 1 < digits.size() && digits[i] == u'0')
        ++i;
    return digits.mid(i).toString();
}

// The value written back in the notation of @p text, which converted to @p value, and the
// accepted text's own digits in the same canonical form.
struct Rewriting {
    QString written;
    QString canonicalDigits;
    QString valueDigits;
};

Rewriting rewrite(QStringView text, qint32 value)
{
    const QStringView rest = text.mid(spaces(text));
    for (QStringView prefix : HexPrefixes) {
        if (rest.startsWith(prefix)) {
            const QString hex = QString::number(static_cast<quint32>(value), 16).toUpper();
            return {prefix.toString() + hex, withoutLeadingZeros(rest.mid(prefix.size())).toUpper(),
                    hex};
        }
    }
    const bool sign = rest.startsWith(u'+') || rest.startsWith(u'-');
    QString written = QString::number(value);
    // "+7" writes back as "+7", "-0" as "-0".
    if (rest.startsWith(u'+'))
        written.prepend(u'+');
    else if (rest.startsWith(u'-') && value == 0)
        written.prepend(u'-');
    const qint64 magnitude = value < 0 ? -static_cast<qint64>(value) : value;
    return {written, withoutLeadingZeros(rest.mid(sign ? 1 : 0)), QString::number(magnitude)};
}

void check(QStringView text)
{
    const std::optional<qint32> value = tryStrToInt(text);
    if (value != reference(text))
        failure(value ? "accepted what the rules refuse, or the wrong value" : "refused an integer",
                text);

    const QString owned = text.toString();
    try {
        if (StrToInt(owned) != value.value_or(0) || !value)
            failure("StrToInt disagrees with tryStrToInt", text);
    } catch (const ConversionError& e) {
        if (value)
            failure("StrToInt threw for an accepted text", text);
        // The whole text, a NUL in it shown as U+FFFD so that what() is not cut short.
        const QString shown = QString(owned).replace(QChar(u'\0'), QChar::ReplacementCharacter);
        const std::string expected =
            QStringLiteral("'%1' is not a valid integer value").arg(shown).toStdString();
        if (std::strcmp(e.what(), expected.c_str()) != 0)
            failure("wrong error text", text);
    }
    if (!value)
        return;

    const Rewriting back = rewrite(text, *value);
    if (back.canonicalDigits != back.valueDigits)
        failure("the digits do not spell the value", text);
    if (tryStrToInt(back.written) != value)
        failure("the value written back converts to another number", text);
    if (tryStrToInt(QStringLiteral("   ") + back.written) != value)
        failure("leading spaces change the value", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    std::u16string utf16(size / 2, u'\0');
    std::memcpy(utf16.data(), data, utf16.size() * sizeof(char16_t));
    check(utf16);
    return 0;
}
