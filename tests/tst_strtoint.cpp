/*
 * Checks the conversion of text to a signed 32-bit number through its two entry points. Each data
 * table feeds one test: a valid text must give the same value from tryStrToInt and StrToInt, an
 * invalid one must give nullopt from the first and a ConversionError with an exact message from
 * the second. Decimal text is held to the signed range, while hexadecimal text may fill all 32
 * bits.
 */
#include "window/StrToInt.h"

#include <QTest>

class TestStrToInt : public QObject {
    Q_OBJECT

private slots:
    void testValid_data();
    void testValid();
    void testInvalid_data();
    void testInvalid();
};

void TestStrToInt::testValid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("value");

    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("initial byte box") << "$0" << 0;
    QTest::newRow("decimal byte") << "255" << 255;
    QTest::newRow("dollar upper") << "$FF" << 255;
    QTest::newRow("0x lower") << "0xff" << 255;
    QTest::newRow("0X") << "0X1f" << 31;
    QTest::newRow("x") << "x1F" << 31;
    QTest::newRow("X") << "X1f" << 31;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("minus") << "-1" << -1;
    QTest::newRow("leading spaces") << "  12" << 12;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("int max") << "2147483647" << 2147483647;
    // The literal 2147483648 does not fit an int, and the minus would apply only afterwards, so
    // the lowest value is computed.
    QTest::newRow("int min") << "-2147483648" << qint32(-2147483647 - 1);
    // Hexadecimal text is taken as a bit pattern, so $FFFFFFFF is -1, while decimal 2147483648 is
    // refused below.
    QTest::newRow("all 32 bits") << "$FFFFFFFF" << -1;
    QTest::newRow("sign bit") << "$80000000" << qint32(-2147483647 - 1);
    QTest::newRow("above a byte") << "$1FF" << 0x1FF;
    // Nine digits but the value 1: the limit is on the value, not on the number of digits.
    QTest::newRow("hex leading zeros past 8 digits") << "$000000001" << 1;
}

void TestStrToInt::testValid()
{
    QFETCH(QString, text);
    QFETCH(qint32, value);
    QCOMPARE(tryStrToInt(text), std::optional<qint32>(value));
    QCOMPARE(StrToInt(text), value);
}

void TestStrToInt::testInvalid_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("letters") << "abc";
    QTest::newRow("trailing blank") << "12 ";
    QTest::newRow("inner blank") << "1 2";
    QTest::newRow("dollar alone") << "$";
    QTest::newRow("0x alone") << "0x";
    QTest::newRow("sign alone") << "-";
    QTest::newRow("sign before dollar") << "-$10";
    QTest::newRow("sign before 0x") << "+0x1";
    QTest::newRow("above int max") << "2147483648";
    QTest::newRow("below int min") << "-2147483649";
    QTest::newRow("hex above 32 bits") << "$100000000";
    // Past 64 bits a digit loop that checks the range only at its end wraps around to 1.
    QTest::newRow("hex past 64 bits") << "$10000000000000001";
    QTest::newRow("0x past 64 bits") << "0x10000000000000001";
    QTest::newRow("decimal past 64 bits") << "18446744073709551617";
    QTest::newRow("not hex digit") << "$FG";
    QTest::newRow("leading tab") << "\t1";
    // Characters that Unicode counts as decimal digits, and QChar::isDigit accepts, are refused
    // here and in the next row.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢");
    QTest::newRow("fullwidth digits") << QString::fromUtf8("１２");
    // Joined from parts, since a NUL inside a plain C string literal would end the text at 1.
    QTest::newRow("embedded NUL") << QStringLiteral("1") + QChar(u'\0') + QStringLiteral("2");
}

void TestStrToInt::testInvalid()
{
    QFETCH(QString, text);
    QCOMPARE(tryStrToInt(text), std::nullopt);
    try {
        StrToInt(text);
        // Reached only when StrToInt returns instead of throwing.
        QFAIL("no ConversionError");
    } catch (const ConversionError& e) {
        // The whole text is shown, a NUL in it as U+FFFD.
        const QString shown = QString(text).replace(QChar(u'\0'), QChar::ReplacementCharacter);
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("'%1' is not a valid integer value").arg(shown));
    }
}

QTEST_GUILESS_MAIN(TestStrToInt)
#include "tst_strtoint.moc"
