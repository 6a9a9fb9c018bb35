/*
 * Checks that termination signals raised in the test's own process come out as received()
 * emissions in the event loop, in order, and that caught() goes from 0 to the first signal and
 * stays there. The catcher has to exist before the first raise, whose default action would end the
 * process.
 */
#include "startup/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestTerminationSignals : public QObject {
    Q_OBJECT

private slots:
    void testSignalReachesTheEventLoop_data();
    void testSignalReachesTheEventLoop();
};

void TestTerminationSignals::testSignalReachesTheEventLoop_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestTerminationSignals::testSignalReachesTheEventLoop()
{
    QFETCH(int, signal);
    TerminationSignals catcher;
    QSignalSpy received(&catcher, &TerminationSignals::received);
    QCOMPARE(catcher.caught(), 0);
    // The process lives on: the handler only tells the event loop.
    QCOMPARE(std::raise(signal), 0);
    // In the SIGTERM row the same signal comes twice and must still be counted twice.
    QCOMPARE(std::raise(SIGTERM), 0);
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 10000);
    QCOMPARE(received.at(0).at(0).toInt(), signal);
    // The first one is the one that counts.
    QCOMPARE(catcher.caught(), signal);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
