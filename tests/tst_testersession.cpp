// The real tester's session over a port read back: the view beside the window, the trace of
// the window's own accesses, the waveform of the registers read back, and nothing of this
// when it is not asked for.

#include "PortTrace.h"
#include "RecordingFiles.h"
#include "app/TesterSession.h"
#include "connector/ConnectorWidget.h"
#include "pins/ModelPinSource.h"
#include "connector/PinView.h"
#include "pins/ReadBackPinSource.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"

#include <QAbstractButton>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace ParallelPort;

namespace {

void click(TForm1& form, const char* name)
{
    auto* button = form.findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList writesOf(const ParallelPortModel& port)
{
    QStringList writes;
    for (const QString& line : traceOf(port)) {
        if (line.startsWith(QLatin1String("out")))
            writes << line;
    }
    return writes;
}

} // namespace

class TestTesterSession : public QObject {
    Q_OBJECT

private slots:
    void testWithoutOptionsNothingReadsThePort();
    void testViewBesideTheWindowPollsOnlyWhileShown();
    void testRecordingsFollowTheReadBack();
};

void TestTesterSession::testWithoutOptionsNothingReadsThePort()
{
    ParallelPortModel port;
    TesterSession session(
        port, [](const HandlerError&) {}, false, nullptr, nullptr);
    session.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.form()));
    QVERIFY(!session.pins());
    QVERIFY(!session.pinView());
    click(session.form(), "BtnLED3");
    click(session.form(), "BtnInit");
    // The window's writes, and not one read.
    QCOMPARE(traceOf(port), writesOf(port));
    QCOMPARE(traceOf(port).size(), 2 + 1 + 3);
}

void TestTesterSession::testViewBesideTheWindowPollsOnlyWhileShown()
{
    ParallelPortModel port;
    TesterSession session(
        port, [](const HandlerError&) {}, true, nullptr, nullptr);
    QVERIFY(session.pins());
    QVERIFY(!session.pins()->isPolling());
    session.show();
    PinView* view = session.pinView();
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // Beside the window where the screen has room, inside the screen always.
    const QRect available = session.form().screen()->availableGeometry();
    QVERIFY(available.contains(view->frameGeometry()));
    if (session.form().frameGeometry().right() + 24 + view->frameGeometry().width() <=
        available.right())
        QVERIFY(!session.form().frameGeometry().intersects(view->frameGeometry()));
    QCOMPARE(view->windowTitle(), QStringLiteral("DB-25 connector"));
    QVERIFY(session.pins()->isPolling());
    QVERIFY(!view->connector()->inputsSwitchable());

    // An input that changes on the port shows while the view is open.
    port.setInputLevel(12, false);
    QTRY_VERIFY_WITH_TIMEOUT(!view->shownLevel(12), 10000);
    click(session.form(), "BtnLED8");
    QVERIFY(view->shownLevel(9));

    // Closed, the view costs nothing: no poll runs and the window's writes are read back only.
    view->close();
    QVERIFY(!session.pins()->isPolling());
    port.clearOperations();
    click(session.form(), "BtnLED8");
    QCOMPARE(traceOf(port),
             (QStringList{"out 0x0378 0x0000", "in 0x0378 0x5f00", "in 0x0379 0xcb5f"}));
}

void TestTesterSession::testRecordingsFollowTheReadBack()
{
    RecordingFiles files;
    QVERIFY2(files.trace && files.vcd, qPrintable(files.error));
    const QString& tracePath = files.tracePath;
    const QString& vcdPath = files.vcdPath;

    ParallelPortModel port;
    {
        TesterSession session(
            port, [](const HandlerError&) {}, false, std::move(files.trace), std::move(files.vcd));
        session.show();
        QVERIFY(QTest::qWaitForWindowExposed(&session.form()));
        click(session.form(), "BtnLED1");
        port.setInputLevel(10, false); // seen at the next write: no view, no poll
        click(session.form(), "BtnSLCT");
        click(session.form(), "spBtnLEDs");
        session.form().dispatch([&session] { session.form().Timer1Timer(); });
        session.form().dispatch([&session] { session.form().Timer1Timer(); });
        QVERIFY(session.finish());
    }

    // The trace holds the window's accesses, the effect's reads among them, and none of the
    // read-back's.
    QStringList windowOps;
    for (const QString& line : traceOf(port)) {
        if (line.startsWith(QLatin1String("out")))
            windowOps << line;
    }
    const QStringList traced = readLines(tracePath);
    QStringList tracedWrites;
    int tracedReads = 0;
    for (const QString& line : traced) {
        if (line.startsWith(QLatin1String("out")))
            tracedWrites << line;
        else
            ++tracedReads;
    }
    QCOMPARE(tracedWrites, windowOps);
    QCOMPARE(traced.mid(0, 2), (QStringList{"out 0x037a 0x0b0b", "out 0x0378 0x0000"}));
    QCOMPARE(tracedReads, 2); // one per tick

    // The waveform names the seventeen signals and ends at the levels the port holds.
    const QStringList lines = readLines(vcdPath);
    QVERIFY(lines.contains(QStringLiteral("$version")));
    QVERIFY(lines.at(lines.indexOf(QStringLiteral("$version")) + 1)
                .startsWith(QStringLiteral("  tester-paralela ")));
    QVERIFY(lines.contains(QStringLiteral("$var wire 1 m pin10_nAck $end")));
    QVERIFY(lines.contains(QStringLiteral("$var wire 1 q pin15_nError $end")));
    // It starts from the idle port the start-up left, read back, nothing read before it.
    const qsizetype dump = lines.indexOf(QStringLiteral("$dumpvars"));
    QVERIFY(dump > 0);
    QCOMPARE(lines.mid(dump + 1, VcdWriter::WireCount + 1),
             (QStringList{"0a", "0b", "0c", "0d", "0e", "0f", "0g", "0h", "0i", "0j", "0k", "0l",
                          "1m", "1n", "1o", "1p", "1q", "$end"}));
    QHash<QString, bool> last;
    for (const QString& line : lines) {
        if (line.size() == 2 && (line[0] == QLatin1Char('0') || line[0] == QLatin1Char('1')))
            last[line.mid(1)] = line[0] == QLatin1Char('1');
    }
    for (int i = 0; i < VcdWriter::WireCount; ++i) {
        const int pin = VcdWriter::pinOf(i);
        QVERIFY2(last.value(VcdWriter::identifier(i)) == port.pinLevel(pin),
                 qPrintable(PinLevels::wireName(pin)));
    }
    QVERIFY(!last.value(QStringLiteral("m")));
}

QTEST_MAIN(TestTesterSession)
#include "tst_testersession.moc"
