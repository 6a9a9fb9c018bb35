/*
 * Checks that a script line in square brackets is parsed into scroll commands with signed amounts,
 * and that a malformed line throws. The accepted rows compare the parsed commands with the
 * expected ones as text made by describe(). The refused rows expect std::invalid_argument, whose
 * message must quote the offending text and give the line number passed to the parser.
 */
#include "widgets/LCDScript.h"

#include <QTest>

#include <stdexcept>

using LCDScript::Command;
using Commands = LCDScript::Line;
// QTest keeps column values as QVariant, so the command list must be a known metatype before
// addColumn() and QFETCH can carry it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Commands)

namespace {
Command horz(int amount)
{
    return {Command::Kind::HorzScroll, amount};
}

Command vert(int amount)
{
    return {Command::Kind::VertScroll, amount};
}

// Turns both sides of a comparison into text, so that a failing row prints readable commands. The
// list {vert(0), horz(-2)} becomes "[VertScroll(0); HorzScroll(-2)]", without the semicolon that
// ends each command in a script.
QString describe(const Commands& commands)
{
    QStringList parts;
    for (const Command& c : commands)
        parts << QStringLiteral("%1(%2)")
                     .arg(c.kind == Command::Kind::HorzScroll ? "HorzScroll" : "VertScroll")
                     .arg(c.amount);
    return QLatin1Char('[') + parts.join(QStringLiteral("; ")) + QLatin1Char(']');
}
} // namespace

class TestLCDScript : public QObject {
    Q_OBJECT

private slots:
    void testParse_data();
    void testParse();
    void testRejects_data();
    void testRejects();
};

void TestLCDScript::testParse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Commands>("expected");

    QTest::newRow("the window's script")
        << "[VertScroll(0); HorzScroll(-2); ]" << Commands{vert(0), horz(-2)};
    QTest::newRow("no blanks") << "[VertScroll(0);HorzScroll(-2);]" << Commands{vert(0), horz(-2)};
    QTest::newRow("blanks everywhere")
        << "  [ VertScroll ( 0 ) ;  HorzScroll (  -2 )  ; ]  " << Commands{vert(0), horz(-2)};
    QTest::newRow("tabs") << "\t[\tHorzScroll(\t-5\t);\t]\t" << Commands{horz(-5)};
    QTest::newRow("plus sign") << "[HorzScroll(+3);]" << Commands{horz(3)};
    QTest::newRow("unsigned") << "[HorzScroll(7);]" << Commands{horz(7)};
    QTest::newRow("several commands in order") << "[HorzScroll(-1); VertScroll(4); HorzScroll(-3);]"
                                               << Commands{horz(-1), vert(4), horz(-3)};
    QTest::newRow("empty line") << "[]" << Commands{};
    QTest::newRow("vertical up") << "[VertScroll(-1);]" << Commands{vert(-1)};
    QTest::newRow("leading zeros") << "[HorzScroll(-007);]" << Commands{horz(-7)};
    QTest::newRow("largest int") << "[HorzScroll(2147483647);]" << Commands{horz(2147483647)};
    // The literal 2147483648 does not fit an int, so the smallest value is written as a
    // subtraction that stays within int throughout.
    QTest::newRow("smallest int") << "[HorzScroll(-2147483648);]"
                                  << Commands{horz(-2147483647 - 1)};
}

void TestLCDScript::testParse()
{
    QFETCH(QString, line);
    QFETCH(Commands, expected);
    QCOMPARE(describe(LCDScript::parse(line)), describe(expected));
}

void TestLCDScript::testRejects_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("named"); // what the error message must quote

    const auto row = [](const char* name, const char* line, const char* named) {
        QTest::newRow(name) << QString::fromUtf8(line) << QString::fromUtf8(named);
    };
    row("unknown command", "[Foo(1);]", "Foo(1);");
    row("unknown after a good one", "[HorzScroll(-2); Bar(3);]", "Bar(3);");
    row("lower case", "[horzscroll(-2);]", "horzscroll(-2);");
    row("not a number", "[HorzScroll(x);]", "HorzScroll(x);");
    row("no number", "[HorzScroll();]", "HorzScroll();");
    row("fraction", "[HorzScroll(1.5);]", "HorzScroll(1.5);");
    row("blank after sign", "[HorzScroll(- 2);]", "HorzScroll(- 2);");
    row("two arguments", "[HorzScroll(1, 2);]", "HorzScroll(1, 2);");
    row("too large", "[HorzScroll(99999999999);]", "HorzScroll(99999999999);");
    row("one past the largest int", "[HorzScroll(2147483648);]", "HorzScroll(2147483648);");
    row("no brackets", "HorzScroll(-2);", "HorzScroll(-2);");
    row("no closing bracket", "[HorzScroll(-2);", "[HorzScroll(-2);");
    row("no opening bracket", "HorzScroll(-2);]", "HorzScroll(-2);]");
    row("no semicolon", "[HorzScroll(-2)]", "HorzScroll(-2)");
    row("no parentheses", "[HorzScroll -2;]", "HorzScroll -2;");
    row("double semicolon", "[HorzScroll(-2);;]", ";");
    row("text after the line", "[HorzScroll(-2);] x", "x");
    // The quotation marks belong to the expected text here and in the next row; three bare blanks
    // would say little about what the message quotes.
    row("empty line", "", "\"\"");
    row("blank line", "   ", "\"   \"");
    // Text that looks like a placeholder is quoted as it is, and the line number stays.
    row("a command holding %1", "[Foo%1(1);]", "Foo%1(1);");
    // Filling "%1" with the command and then "%2" with the number in two separate arg() calls
    // would turn this command into "Foo2(1);". The closing quote and "in line" are expected too,
    // so the text around the command is checked with it.
    row("a command holding %2", "[Foo%2(1);]", "\"Foo%2(1);\" in line");
}

void TestLCDScript::testRejects()
{
    QFETCH(QString, line);
    QFETCH(QString, named);
    try {
        const Commands commands = LCDScript::parse(line, 2);
        QFAIL(qPrintable(QStringLiteral("accepted as ") + describe(commands)));
    } catch (const std::invalid_argument& error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(named), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("line 2")), qPrintable(message));
    }
}

QTEST_GUILESS_MAIN(TestLCDScript)
#include "tst_lcdscript.moc"
