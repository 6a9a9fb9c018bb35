/*
 * Records a simulated port's pin changes into a VCD file and checks the text that reaches the
 * disk. A write to the ParallelPortModel passes through the ModelPinSource, which supplies the
 * clock, to the VcdWriter that follows it. The tests read the file back as lines and compare them
 * exactly, so the identifiers a to q and their order in the header underlie the expectations
 * further down. Most cases set the clock by hand to get exact stamps; the burst case runs on the
 * source's own clock.
 */
#include "pins/ModelPinSource.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"
#include "recording/VcdWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ParallelPort;

namespace {

// A recording of a fresh model into a temporary file, on a clock the test sets.
struct Recording {
    // Member order matters: path is built from dir, and source refers to port. Destruction runs
    // backwards, so the writer goes before the source it follows, and the directory is removed
    // last.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("pins.vcd"));
    // Microseconds, matching the file's timescale. The lambda in source reads it at each call, so
    // a test sets it before the write it should stamp.
    qint64 now = 0;
    ParallelPortModel port;
    ModelPinSource source{port, [this] {
                              return now;
                          }};
    std::unique_ptr<VcdWriter> writer;

    Recording()
    {
        QString error;
        writer = VcdWriter::open(path, &error);
        if (!writer)
            qFatal("%s", qPrintable(error));
        // Following writes the initial dump, so a new Recording already has header and levels on
        // disk before the test touches the port.
        writer->follow(source);
    }

    QStringList lines() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    /// What follows the initial dump.
    QStringList body() const
    {
        const QStringList all = lines();
        // Header sections also end with a bare "$end" line, so the search starts from "$dumpvars"
        // to find the one that closes the dump.
        const qsizetype dumpEnd = all.indexOf(QStringLiteral("$end"), all.indexOf("$dumpvars"));
        return all.mid(dumpEnd + 1);
    }
};

} // namespace

// Q_OBJECT in a source file needs the moc output included at the end of that same file.
class TestVcdWriter : public QObject {
    Q_OBJECT

private slots:
    void testHeaderNamesEverySignal();
    void testInitialDumpHoldsTheModelsLevels();
    void testOnlyChangedPinsAreWritten();
    void testTimestampsAlwaysIncrease();
    void testFileIsCompleteWhileWriting();
    void testUnwritableFile();
};

void TestVcdWriter::testHeaderNamesEverySignal()
{
    Recording recording;
    const QStringList lines = recording.lines();
    QVERIFY(lines.contains(QStringLiteral("$timescale 1 us $end")));

    const qsizetype scope = lines.indexOf(QStringLiteral("$scope module parallel_port $end"));
    QVERIFY(scope >= 0);
    const QStringList expected{
        "$var wire 1 a pin02_D0 $end",
        "$var wire 1 b pin03_D1 $end",
        "$var wire 1 c pin04_D2 $end",
        "$var wire 1 d pin05_D3 $end",
        "$var wire 1 e pin06_D4 $end",
        "$var wire 1 f pin07_D5 $end",
        "$var wire 1 g pin08_D6 $end",
        "$var wire 1 h pin09_D7 $end",
        "$var wire 1 i pin01_nStrobe $end",
        "$var wire 1 j pin14_nAutoFd $end",
        "$var wire 1 k pin16_nInit $end",
        "$var wire 1 l pin17_nSelectIn $end",
        "$var wire 1 m pin10_nAck $end",
        "$var wire 1 n pin11_Busy $end",
        "$var wire 1 o pin12_PaperOut $end",
        "$var wire 1 p pin13_Select $end",
        "$var wire 1 q pin15_nError $end",
        "$upscope $end",
        "$enddefinitions $end",
    };
    // One contiguous slice is compared, so a missing, extra or reordered declaration fails. The
    // order also fixes which letter stands for which pin.
    QCOMPARE(lines.mid(scope + 1, expected.size()), expected);
    // Header sections close before the definitions end.
    for (const char* keyword : {"$date", "$version"}) {
        const qsizetype at = lines.indexOf(QLatin1String(keyword));
        QVERIFY2(at >= 0 && at < scope, keyword);
        // Each section is three lines: the keyword, one line of text, then "$end".
        QCOMPARE(lines.at(at + 2), QStringLiteral("$end"));
    }
}

void TestVcdWriter::testInitialDumpHoldsTheModelsLevels()
{
    Recording recording;
    const QStringList lines = recording.lines();
    const qsizetype dump = lines.indexOf(QStringLiteral("$dumpvars"));
    QVERIFY(dump > 0);
    QCOMPARE(lines.at(dump - 1), QStringLiteral("#0"));
    // A fresh control register (0) puts the three inverted lines high and nInit low; the
    // inputs, with nothing attached, are high.
    const QStringList expected{"0a", "0b", "0c", "0d", "0e", "0f", "0g", "0h", "1i",
                               "1j", "0k", "1l", "1m", "1n", "1o", "1p", "1q", "$end"};
    // Without a length, mid() runs to the end of the file, so this also proves that nothing
    // follows the dump.
    QCOMPARE(lines.mid(dump + 1), expected);
}

void TestVcdWriter::testOnlyChangedPinsAreWritten()
{
    Recording recording;
    recording.now = 100;
    recording.port.outw(ControlPort, 0x0B0B); // idle: nStrobe, nAutoFd, nSelectIn fall
    recording.now = 250;
    // Data is already 0, so neither this write nor the read after it may leave a "#250" in the
    // file.
    recording.port.outw(DataPort, 0x0000); // no pin changes
    recording.port.inw(DataPort);
    recording.now = 300;
    recording.port.outw(DataPort, 0x0404); // D2 rises
    recording.now = 420;
    recording.port.outw(ControlPort, 0x0F0F); // nInit rises alone
    recording.now = 500;
    recording.port.outw(DataPort, 0x8181);    // D2 falls, D0 and D7 rise
    // The clock still says 500, but that stamp is used, so the change is written at 501. The two
    // input changes at 700 become 700 and 701 in the same way.
    recording.port.outw(ControlPort, 0x0404); // all four control pins high
    recording.now = 640;
    recording.port.setInputLevel(11, false); // Busy falls: register bit 7 set
    recording.now = 700;
    recording.port.setInputLevel(15, false);
    recording.port.setInputLevel(11, true);
    recording.now = 900;
    // Destroying the writer adds the closing "#900", which has no change after it; the file must
    // be read after this.
    recording.writer.reset(); // the program ends

    const QStringList expected{"#100", "0i", "0j",   "0l", "#300", "1c", "#420", "1k",
                               "#500", "1a", "0c",   "1h", "#501", "1i", "1j",   "1l",
                               "#640", "0n", "#700", "0q", "#701", "1n", "#900"};
    QCOMPARE(recording.body(), expected);
}

void TestVcdWriter::testTimestampsAlwaysIncrease()
{
    // The real clock: a burst of writes comes faster than its microseconds.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("burst.vcd"));
    ParallelPortModel port;
    ModelPinSource source(port);
    {
        QString error;
        auto writer = VcdWriter::open(path, &error);
        QVERIFY2(writer, qPrintable(error));
        writer->follow(source);
        // Even steps write all ones and odd steps zeros. The port starts at 0, so the first write
        // also flips all eight pins.
        for (int i = 0; i < 500; ++i)
            port.outw(DataPort, (i & 1) ? 0x0000 : 0xFFFF);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    qint64 last = -1;
    int stamps = 0;
    int changes = 0;
    bool body = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith('#')) {
            const qint64 time = line.mid(1).toLongLong();
            QVERIFY2(time > last, line.constData());
            last = time;
            ++stamps;
            // Changes count only from the first stamp on, which keeps header text that begins with
            // a digit out of the total.
            body = true;
        } else if (body && (line.startsWith('0') || line.startsWith('1'))) {
            ++changes;
        }
    }
    // #0, 500 writes that each change all eight data pins, the end time.
    QCOMPARE(stamps, 502);
    // The dump's 17 levels plus 4000 changes make 4017.
    QCOMPARE(changes, 17 + 500 * 8);
}

void TestVcdWriter::testFileIsCompleteWhileWriting()
{
    Recording recording;
    recording.now = 70;
    recording.port.outw(DataPort, 0x0202);
    // Still writing: what is on disk already ends with the change.
    QCOMPARE(recording.body(), (QStringList{"#70", "1b"}));
}

void TestVcdWriter::testUnwritableFile()
{
    QTemporaryDir dir;
    // The "missing" directory is never created, so the file cannot be opened for writing.
    const QString path = dir.filePath(QStringLiteral("missing/pins.vcd"));
    QString error;
    QVERIFY(!VcdWriter::open(path, &error));
    QCOMPARE(error, QStringLiteral("No such file or directory"));
}

QTEST_GUILESS_MAIN(TestVcdWriter)
#include "tst_vcdwriter.moc"
