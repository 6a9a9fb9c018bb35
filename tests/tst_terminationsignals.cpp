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
    // Each row's second signal differs from its first, so that the first can be told apart.
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("then");
    QTest::newRow("SIGTERM, then SIGINT") << int(SIGTERM) << int(SIGINT);
    QTest::newRow("SIGINT, then SIGTERM") << int(SIGINT) << int(SIGTERM);
    QTest::newRow("SIGHUP, then SIGTERM") << int(SIGHUP) << int(SIGTERM);
}

void TestTerminationSignals::testSignalReachesTheEventLoop()
{
    QFETCH(int, signal);
    QFETCH(int, then);
    TerminationSignals catcher;
    QSignalSpy received(&catcher, &TerminationSignals::received);
    QCOMPARE(catcher.caught(), 0);
    // The process lives on: the handler only tells the event loop.
    QCOMPARE(std::raise(signal), 0);
    QCOMPARE(std::raise(then), 0);
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 10000);
    QCOMPARE(received.at(0).at(0).toInt(), signal);
    QCOMPARE(received.at(1).at(0).toInt(), then);
    // The first one is the one that counts.
    QCOMPARE(catcher.caught(), signal);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
