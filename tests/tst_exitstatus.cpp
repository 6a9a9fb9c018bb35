/*
 * Checks the process exit status worked out from two facts, whether the recordings were completed
 * and which signal, if any, ended the program.
 */
#include "startup/ExitStatus.h"

#include <QTest>

#include <csignal>

class TestExitStatus : public QObject {
    Q_OBJECT

private slots:
    void testStatus_data();
    void testStatus();
};

void TestExitStatus::testStatus_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");

    QTest::newRow("closed") << true << 0 << 0;
    QTest::newRow("a recording failed") << false << 0 << 3;
    QTest::newRow("SIGHUP") << true << int(SIGHUP) << 129;
    // A signal gives 128 plus its number: SIGINT is 2, hence 130.
    QTest::newRow("SIGINT") << true << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << true << int(SIGTERM) << 143;
    // The failed recording wins over the signal, giving 3 and not 143.
    QTest::newRow("SIGTERM after a recording failed") << false << int(SIGTERM) << 3;
}

void TestExitStatus::testStatus()
{
    QFETCH(bool, complete);
    QFETCH(int, signal);
    QFETCH(int, status);
    QCOMPARE(ExitStatus::status(complete, signal), status);
}

QTEST_GUILESS_MAIN(TestExitStatus)
#include "tst_exitstatus.moc"
