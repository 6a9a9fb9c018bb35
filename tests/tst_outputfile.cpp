/*
 * Exercises OutputFile against real files, FIFOs and /dev/full, checking what reaches the other
 * end and what is reported when it cannot. A test opens an OutputFile on a path, writes to it,
 * disturbs the target or its reader, then compares the bytes read back with the results of
 * pending(), failed(), failure() and close(). FIFO tests hold the read end in the same process and
 * thread, so queued data moves on only while the test runs the event loop or calls into
 * OutputFile. SIGPIPE has to be ignored before the first test runs.
 */
#include "recording/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The read end of a FIFO in a temporary folder, opened without blocking; it reads only when
// asked to, so a test can stall it.
struct Fifo {
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it: members are initialised in
    // declaration order.
    QString path = dir.filePath(QStringLiteral("fifo"));
    // -1 means no read end is open; stopReading() relies on this to know whether there is anything
    // to close.
    int reader = -1;

    Fifo()
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("mkfifo failed");
    }
    ~Fifo() { stopReading(); }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    // O_NONBLOCK lets the open succeed even with no writer yet; a blocking open would hang the
    // test, which is also the thread that has to do the writing. Call it only while reader is -1,
    // because the descriptor is overwritten.
    void startReading()
    {
        reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader < 0)
            qFatal("cannot open the FIFO for reading");
    }
    void stopReading()
    {
        if (reader >= 0)
            ::close(reader);
        // Keeps the destructor from closing the same number again after a test has stopped reading
        // itself.
        reader = -1;
    }
    /// What the writer has put in the FIFO since the last call.
    QByteArray take() { return takeFrom(reader); }

    // Drains what is there now and returns. The loop ends both on 0, when no writer has the FIFO
    // open, and on -1, when it is merely empty, so an empty result does not tell the two apart.
    static QByteArray takeFrom(int fd)
    {
        QByteArray got;
        char chunk[65536];
        ssize_t n = 0;
        while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
            got.append(chunk, n);
        return got;
    }

    /// A read end of the FIFO at @p path, for as long as it lives.
    struct Reader {
        int fd;
        explicit Reader(const QString& path)
            : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
        {
            if (fd < 0)
                qFatal("cannot open a FIFO for reading");
        }
        ~Reader() { ::close(fd); }
        // A copy would close the same descriptor twice.
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        QByteArray take() { return takeFrom(fd); }
    };
};

// Opens the file afresh on each call, so it sees only what has left the writer. The marker text
// keeps a missing file from passing for an empty one, which testExistingFile() compares against.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A pipe holds 64 KiB by default; this is well beyond it.
const QByteArray Big(200 * 1024, 'x');

} // namespace

// Qt Test calls the private slots in declaration order, initTestCase() first. A slot ending in
// _data supplies the rows for the test of the same name, which then runs once per row.
class TestOutputFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void testWritesReachTheFileAtOnce();
    void testDescriptorIsOursAlone();
    void testCannotOpen();
    void testFailureStopsTheRecording_data();
    void testFailureStopsTheRecording();
    void testSlowReaderGetsEverythingThroughTheEventLoop();
    void testFifoWaitsForItsReader();
    void testMovedFileGoesOn();
    void testFifoSwappedWhileWaitingIsNotFollowed();
    void testExistingFile_data();
    void testExistingFile();
};

void TestOutputFile::initTestCase()
{
    // As the programs do: a reader gone is a failed write, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
}

void TestOutputFile::testWritesReachTheFileAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // These 44 bytes outlast the 8 of "one\ntwo\n", so a file that was not emptied on opening
    // would show a leftover tail.
    old.write("an older recording, longer than the new one\n");
    old.close();

    QString error;
    auto file = OutputFile::open(path, QStringLiteral("the trace"), &error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->name(), path);
    file->write("one\n");
    // Nothing waits in a buffer of ours: another reader sees the line now.
    QCOMPARE(fileText(path), QByteArray("one\n"));
    QCOMPARE(file->pending(), qsizetype(0));
    file->write("two\n");
    QVERIFY(file->close());
    // A write after close() must neither reach the file nor count as a failure.
    file->write("after the end\n");
    QCOMPARE(fileText(path), QByteArray("one\ntwo\n"));
    QVERIFY(!file->failed());
}

void TestOutputFile::testDescriptorIsOursAlone()
{
    // Close-on-exec, so a program the tester starts gets nothing; non-blocking, so a slow
    // reader never holds up the window.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    QString error;
    auto file = OutputFile::open(path, QStringLiteral("the trace"), &error);
    QVERIFY2(file, qPrintable(error));
    const QDir fds(QStringLiteral("/proc/self/fd"));
    QString flags;
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        // The link in /proc holds the resolved path, so the temporary path is resolved too, in
        // case a symbolic link leads to it.
        if (QFile::symLinkTarget(fds.filePath(fd)) != QFileInfo(path).canonicalFilePath())
            continue;
        // The flags line is in octal, hence base 8 below. On x86-64 Linux "flags: 02004001" would
        // mean write-only (01), O_NONBLOCK (04000) and O_CLOEXEC (02000000).
        const QByteArray info = fileText(QStringLiteral("/proc/self/fdinfo/") + fd);
        for (const QByteArray& line : info.split('\n')) {
            if (line.startsWith("flags:"))
                flags = QString::fromLatin1(line.mid(6).trimmed());
        }
    }
    QVERIFY2(!flags.isEmpty(), "no descriptor names the file");
    bool ok = false;
    const int value = flags.toInt(&ok, 8);
    QVERIFY(ok);
    QVERIFY2(value & O_CLOEXEC, qPrintable(flags));
    QVERIFY2(value & O_NONBLOCK, qPrintable(flags));
}

void TestOutputFile::testCannotOpen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/out.txt"));
    QString error;
    QVERIFY(!OutputFile::open(path, QStringLiteral("the trace"), &error));
    QCOMPARE(error, QStringLiteral("No such file or directory"));
}

// fault picks the branch in the test; reason is only the start of the expected failure(), so the
// message may go on after it.
void TestOutputFile::testFailureStopsTheRecording_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a full device") << "full"
                                   << "No space left on device";
    QTest::newRow("the reader closes") << "reader closes"
                                       << "Broken pipe";
    QTest::newRow("the reader falls too far behind")
        << "reader stalls"
        << "its reader fell more than 4096 bytes behind";
    QTest::newRow("the file is removed") << "removed"
                                         << "the file was removed";
    QTest::newRow("the file is removed, nothing written after") << "removed before the end"
                                                                << "the file was removed";
    QTest::newRow("a FIFO nobody opens") << "no reader"
                                         << "no reader opened it";
    QTest::newRow("a reader that stalls at the end") << "stalled at the end"
                                                     << "its reader did not take the last";
}

void TestOutputFile::testFailureStopsTheRecording()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    Fifo fifo;
    QString path = dir.filePath(QStringLiteral("out.txt"));
    // Linux answers writes to this device with ENOSPC, so the header alone brings on the failure
    // and this row needs no branch below.
    if (fault == QLatin1String("full"))
        path = QStringLiteral("/dev/full");
    else if (fault != QLatin1String("removed") && fault != QLatin1String("removed before the end"))
        path = fifo.path;
    // The "no reader" row also uses the FIFO but is left out here, so nobody ever opens its read
    // end.
    if (fault == QLatin1String("reader closes") || fault == QLatin1String("reader stalls") ||
        fault == QLatin1String("stalled at the end"))
        fifo.startReading();

    QString error;
    // 4096 bounds the bytes that may wait. The stalling loop offers up to 64 * 4096 = 262144
    // bytes, well beyond a default pipe of 65536 plus that bound.
    auto file = OutputFile::open(path, QStringLiteral("the waveform"), &error, 4096);
    QVERIFY2(file, qPrintable(error));
    file->write("header\n");
    if (fault == QLatin1String("reader closes")) {
        QCOMPARE(fifo.take(), QByteArray("header\n"));
        fifo.stopReading();
        file->write("more\n");
    } else if (fault == QLatin1String("reader stalls")) {
        // The pipe takes its fill; the 4096 bytes after it wait; one more is too many.
        for (int i = 0; i < 64 && !file->failed(); ++i)
            file->write(QByteArray(4096, 'x'));
    } else if (fault == QLatin1String("removed")) {
        // Writing to a removed file that is still open succeeds on Linux, so no write error gives
        // this away; OutputFile has to notice the missing name.
        QVERIFY(QFile::remove(path));
        file->write("into a file no one can read\n");
    } else if (fault == QLatin1String("removed before the end")) {
        QVERIFY(QFile::remove(path));
    } else if (fault == QLatin1String("stalled at the end")) {
        // Steps of 1024 leave at most 1024 bytes waiting when the pipe fills, below the 4096
        // bound, so this row ends with an unread tail and not with the "too far behind" failure.
        while (file->pending() == 0)
            file->write(QByteArray(1024, 'x'));
    }
    // Several rows, such as "no reader" and "removed before the end", have no earlier check for
    // failure, so close() itself must find the fault and return false.
    QVERIFY(!file->close(0));
    QVERIFY2(file->failure().startsWith(reason), qPrintable(file->failure()));
    // From then on it stays stopped and takes nothing.
    const QString first = file->failure();
    file->write("later\n");
    QCOMPARE(file->failure(), first);
    QCOMPARE(file->pending(), qsizetype(0));
    QVERIFY(!file->close());
}

void TestOutputFile::testSlowReaderGetsEverythingThroughTheEventLoop()
{
    Fifo fifo;
    fifo.startReading();
    QString error;
    auto file = OutputFile::open(fifo.path, QStringLiteral("the trace"), &error);
    QVERIFY2(file, qPrintable(error));
    // Far more than the pipe holds, within the bound: the writes return at once, the rest
    // waits.
    QByteArray sent;
    // Four parts of 1 + 204800 bytes make 819204. The leading digit differs in each, so a lost or
    // reordered part shows in the final comparison.
    for (int i = 0; i < 4; ++i) {
        const QByteArray part = QByteArray::number(i) + Big;
        file->write(part);
        sent += part;
    }
    QVERIFY(file->pending() > 0);
    QVERIFY(!file->failed());
    // The reader takes its time; the event loop feeds it as it does.
    QByteArray got;
    // The macro evaluates the expression again on every try and runs the event loop in between, so
    // each try adds what has arrived since. Using >= ends the wait on surplus bytes as well, which
    // the exact size check then catches.
    QTRY_VERIFY_WITH_TIMEOUT((got += fifo.take(), got.size() >= sent.size()), 20000);
    QCOMPARE(got.size(), sent.size());
    QVERIFY(got == sent);
    QCOMPARE(file->pending(), qsizetype(0));
    QVERIFY(file->close());
}

void TestOutputFile::testFifoWaitsForItsReader()
{
    Fifo fifo;
    QString error;
    // With no reader, a non-blocking open of a FIFO for writing fails with ENXIO;
    // OutputFile::open() must treat that as a reason to wait, not as an error.
    auto file = OutputFile::open(fifo.path, QStringLiteral("the waveform"), &error);
    QVERIFY2(file, qPrintable(error));
    file->write("written before anyone read\n");
    QVERIFY(!file->failed());
    fifo.startReading();
    QByteArray got;
    QTRY_COMPARE_WITH_TIMEOUT((got += fifo.take(), got), QByteArray("written before anyone read\n"),
                              10000);
    file->write("and after\n");
    QVERIFY(file->close());
    // Bytes already in the pipe stay readable after the writer has closed, as long as this read
    // end is open.
    QCOMPARE(fifo.take(), QByteArray("and after\n"));
}

void TestOutputFile::testMovedFileGoesOn()
{
    // A file given another name keeps what is written to it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    const QString moved = dir.filePath(QStringLiteral("kept.txt"));
    QString error;
    auto file = OutputFile::open(path, QStringLiteral("the trace"), &error);
    QVERIFY2(file, qPrintable(error));
    file->write("one\n");
    // The name is gone from path just as in the "removed" rows, but the file still has a name, so
    // this must not count as a removal.
    QVERIFY(QFile::rename(path, moved));
    file->write("two\n");
    QVERIFY(file->close());
    QCOMPARE(fileText(moved), QByteArray("one\ntwo\n"));
}

void TestOutputFile::testFifoSwappedWhileWaitingIsNotFollowed()
{
    // The FIFO found at open is the one written once its reader comes, even when its name has
    // been given to another FIFO, with a reader of its own, in the meantime.
    Fifo fifo;
    QString error;
    auto file = OutputFile::open(fifo.path, QStringLiteral("the waveform"), &error);
    QVERIFY2(file, qPrintable(error));
    file->write("for the FIFO that was opened\n");

    const QString moved = fifo.dir.filePath(QStringLiteral("moved"));
    QVERIFY(QFile::rename(fifo.path, moved));
    QVERIFY(::mkfifo(QFile::encodeName(fifo.path).constData(), 0600) == 0);
    // With a reader here, opening the old name again would succeed, and the waiting bytes would
    // turn up at the wrong end.
    Fifo::Reader swapped(fifo.path);
    // Longer than the wait between two tries for a reader.
    QTest::qWait(350);
    QCOMPARE(swapped.take(), QByteArray());

    Fifo::Reader original(moved);
    QByteArray got;
    QTRY_COMPARE_WITH_TIMEOUT((got += original.take(), got),
                              QByteArray("for the FIFO that was opened\n"), 10000);
    file->write("and after\n");
    QVERIFY(file->close());
    QCOMPARE(original.take(), QByteArray("and after\n"));
    // Checked again after close(), since the last write could also have gone astray.
    QCOMPARE(swapped.take(), QByteArray());
}

void TestOutputFile::testExistingFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("opens");
    QTest::newRow("writable: emptied") << 0644 << true;
    QTest::newRow("read-only: refused, kept as it was") << 0444 << false;
}

void TestOutputFile::testExistingFile()
{
    QFETCH(int, mode);
    QFETCH(bool, opens);
    // Permission bits do not hold root back, so the refusal cannot be brought about.
    if (!opens && ::geteuid() == 0)
        QSKIP("root writes to read-only files");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.vcd"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("what was there before\n");
    }
    // Done only after the old text is written and closed, as mode 0444 would refuse that write
    // too.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    QString error;
    auto file = OutputFile::open(path, QStringLiteral("the waveform"), &error);
    QCOMPARE(bool(file), opens);
    if (!file) {
        // Here the message has to name the path, whereas testCannotOpen() expects the bare system
        // text.
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(fileText(path), QByteArray("what was there before\n"));
        return;
    }
    // Opening alone empties the file, before anything is written.
    QCOMPARE(fileText(path), QByteArray());
    file->write("new\n");
    QVERIFY(file->close());
    QCOMPARE(fileText(path), QByteArray("new\n"));
}

// Runs with a QCoreApplication and no GUI, which is enough for the event loop the FIFO tests need.
QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
