/*
 * Checks that a connector pin number maps to its position among the output pins and that other
 * numbers give -1. Qt Test runs testIndexOf once for each row its data function adds. An index
 * that is found is also looked up in ParallelPort::OutputPins, so the two orders cannot drift
 * apart unnoticed.
 */
#include "pins/OutputLevels.h"
#include "port/ParallelPort.h"

#include <QTest>

class TestOutputLevels : public QObject {
    Q_OBJECT

private slots:
    void testIndexOf_data();
    void testIndexOf();
};

void TestOutputLevels::testIndexOf_data()
{
    QTest::addColumn<int>("pin");
    QTest::addColumn<int>("index");

    // Data pins 2-9 first, then the control pins 1, 14, 16, 17.
    for (int bit = 0; bit < 8; ++bit)
        QTest::addRow("pin %d, D%d", bit + 2, bit) << bit + 2 << bit;
    QTest::newRow("pin 1, nStrobe") << 1 << 8;
    QTest::newRow("pin 14, nAutoFd") << 14 << 9;
    QTest::newRow("pin 16, nInit") << 16 << 10;
    QTest::newRow("pin 17, nSelectIn") << 17 << 11;
    for (int pin : {10, 11, 12, 13, 15})
        QTest::addRow("pin %d, a status input", pin) << pin << -1;
    for (int pin = 18; pin <= 25; ++pin)
        QTest::addRow("pin %d, ground", pin) << pin << -1;
    QTest::newRow("no pin 0") << 0 << -1;
    QTest::newRow("no pin 26") << 26 << -1;
}

void TestOutputLevels::testIndexOf()
{
    QFETCH(int, pin);
    QFETCH(int, index);
    QCOMPARE(OutputLevels::indexOf(pin), index);
    // An index of -1 must skip the reverse lookup, where the cast would turn it into a huge
    // subscript.
    if (index >= 0)
        QCOMPARE(ParallelPort::OutputPins[std::size_t(index)], pin);
}

QTEST_GUILESS_MAIN(TestOutputLevels)
#include "tst_outputlevels.moc"
