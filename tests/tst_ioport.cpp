/*
 * Runs TIOport against ParallelPortModel, which records port accesses, and compares that record as
 * text lines of direction, address and 16-bit word. A test sets PortAddress and PortData, which
 * only store, and then calls WritePort or ToggleBit, which reach the model. The table covers the
 * words these calls put out; the other tests check that the properties alone cause no access and
 * that a refused access throws and leaves no record.
 */
#include "PortTrace.h"
#include "port/IOport.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"

#include <QTest>

using namespace ParallelPort;

class TestIOport : public QObject {
    Q_OBJECT

private slots:
    void testOperations_data();
    void testOperations();
    void testPropertiesOnlyStore();
    void testRefusedAccessThrowsAndRecordsNothing();
};

void TestIOport::testOperations_data()
{
    QTest::addColumn<QByteArray>("action"); // "write", "write twice" or "toggle"
    QTest::addColumn<int>("latched");       // the data register before the action
    QTest::addColumn<int>("argument");      // the byte to write or the bit to toggle
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("write doubles the byte") << QByteArray("write") << 0 << 0x5A
                                            << QStringList{"out 0x0378 0x5a5a"};
    QTest::newRow("write repeats without new assignment")
        << QByteArray("write twice") << 0 << 0x81
        << QStringList{"out 0x0378 0x8181", "out 0x0378 0x8181"};

    // Bits 0..7 flip exactly one line and write the result doubled.
    for (int bit = 0; bit < 8; ++bit) {
        const int read = 0xA5;
        // Bit 1, for example: 0xa5 ^ 0x02 is 0xa7, so the expected word is 0xa7a7. The 0x7f read
        // above the data byte takes no part in it.
        const int flipped = read ^ (1 << bit);
        QTest::addRow("toggle bit %d", bit)
            << QByteArray("toggle") << read << bit
            << QStringList{"in 0x0378 0x7fa5",
                           QStringLiteral("out 0x0378 0x%1%1").arg(flipped, 2, 16, QChar('0'))};
    }
    QTest::newRow("toggle 3 of 0x01") << QByteArray("toggle") << 0x01 << 3
                                      << QStringList{"in 0x0378 0x7f01", "out 0x0378 0x0909"};
    // The pause step: the low byte comes back unchanged, the high byte is one more.
    QTest::newRow("toggle 8 of 0xff") << QByteArray("toggle") << 0xFF << 8
                                      << QStringList{"in 0x0378 0x7fff", "out 0x0378 0x00ff"};
    // With 0x00 an addition and a flip of bit 8 look alike. The 0xff row tells them apart: 0xffff
    // + 0x0100 leaves 0x00ff in 16 bits, where a flip would give 0xfeff.
    QTest::newRow("toggle 8 of 0x00") << QByteArray("toggle") << 0x00 << 8
                                      << QStringList{"in 0x0378 0x7f00", "out 0x0378 0x0100"};
    // 9..15 flip a bit of the high half only.
    QTest::newRow("toggle 9") << QByteArray("toggle") << 0xA5 << 9
                              << QStringList{"in 0x0378 0x7fa5", "out 0x0378 0xa7a5"};
    // 0xa5a5 + 0x8000 is 0x125a5, of which the low 16 bits are 0x25a5.
    QTest::newRow("toggle 15 wraps the word")
        << QByteArray("toggle") << 0xA5 << 15
        << QStringList{"in 0x0378 0x7fa5", "out 0x0378 0x25a5"};
    // Counts reduce mod 32; from 16 on the 16-bit mask is empty.
    for (int bit : {16, 31, -1, -2})
        QTest::addRow("toggle %d writes back", bit)
            << QByteArray("toggle") << 0x3C << bit
            << QStringList{"in 0x0378 0x7f3c", "out 0x0378 0x3c3c"};
    QTest::newRow("toggle 32 is bit 0") << QByteArray("toggle") << 0x3C << 32
                                        << QStringList{"in 0x0378 0x7f3c", "out 0x0378 0x3d3d"};
    // -24 mod 32 is 8, so 0x3c3c gains 0x0100 and becomes 0x3d3c.
    QTest::newRow("toggle -24 is the pause step")
        << QByteArray("toggle") << 0x3C << -24
        << QStringList{"in 0x0378 0x7f3c", "out 0x0378 0x3d3c"};
}

void TestIOport::testOperations()
{
    QFETCH(QByteArray, action);
    QFETCH(int, latched);
    QFETCH(int, argument);
    QFETCH(QStringList, expected);

    ParallelPortModel model;
    model.outw(DataPort, quint8(latched)); // the status register next to it ignores the 0
    // The preparing write is recorded too, so it is dropped here to leave only the action's own
    // accesses in the trace.
    model.clearOperations();
    TIOport port(model);
    port.setPortAddress(DataPort);
    // A marker that no row has in its register: had ToggleBit worked from PortData, the written
    // word would show it.
    port.setPortData(0x11);

    if (action == "toggle") {
        port.ToggleBit(argument);
        QCOMPARE(port.PortData(), quint8(0x11)); // neither read nor changed
    } else {
        port.setPortData(quint8(argument));
        port.WritePort();
        if (action == "write twice")
            port.WritePort();
    }
    QCOMPARE(traceOf(model), expected);
    QCOMPARE(port.PortAddress(), DataPort);
}

void TestIOport::testPropertiesOnlyStore()
{
    ParallelPortModel model;
    TIOport port(model);
    QCOMPARE(port.property("PortAddress").toUInt(), 0u);
    QCOMPARE(port.property("PortData").toUInt(), 0u);

    // Set by name through the meta-object; setProperty returns false for a property the class does
    // not declare.
    QVERIFY(port.setProperty("PortAddress", QVariant::fromValue<quint16>(ControlPort)));
    QVERIFY(port.setProperty("PortData", QVariant::fromValue<quint8>(ControlAllOff)));
    QVERIFY(model.operations().empty());

    port.WritePort();
    QCOMPARE(traceOf(model), QStringList{"out 0x037a 0x0b0b"});
    QCOMPARE(port.PortAddress(), ControlPort);
    QCOMPARE(port.PortData(), ControlAllOff);
}

void TestIOport::testRefusedAccessThrowsAndRecordsNothing()
{
    ParallelPortModel model;
    model.setRefused(true);
    TIOport port(model);
    port.setPortAddress(ControlPort);
    port.setPortData(ControlAllOff);

    // The unary plus turns each lambda into a plain function pointer; without it the three have
    // different types and the list's type could not be deduced.
    for (auto op : {+[](TIOport& p) { p.WritePort(); }, +[](TIOport& p) { p.ToggleBit(0); },
                    +[](TIOport& p) { p.InByte(DataPort); }}) {
        try {
            op(port);
            // QFAIL returns from the test, so the first call that does not throw ends the loop.
            QFAIL("a refused port must throw");
        } catch (const PortRefused& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Privileged instruction"));
        }
    }
    QVERIFY(model.operations().empty());
    QCOMPARE(port.PortAddress(), ControlPort);
    QCOMPARE(port.PortData(), ControlAllOff);
}

QTEST_GUILESS_MAIN(TestIOport)
#include "tst_ioport.moc"
