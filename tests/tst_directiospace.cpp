// The direct backend may only ever be exercised where the kernel refuses the port: a child
// process drops CAP_SYS_RAWIO before it touches the backend, so no port instruction can run
// against this machine's real ports.
#include "launch/DetachedStart.h"
#include "port/DirectIOSpace.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <QTest>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Checks that DirectIOSpace answers an access without permission with PortRefused instead of a
// fatal port instruction, and that startDetachedWithoutPortGrant returns the reason when a program
// cannot start. Each refusal row forks: the child gives up CAP_SYS_RAWIO, builds the backend,
// tries two writes and a read, and hands its verdict back as exit status, which the parent turns
// into pass, skip or failure. The capability must go first; a child that cannot drop it exits
// before it builds the backend.
enum ChildResult { Refused = 0, NotRefused = 1, WrongError = 2, CannotDrop = 77 };

bool hasRawIo()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // A failed query counts as still holding the capability, so doubt ends in a skip and not in a
    // port access.
    if (syscall(SYS_capget, &header, data) != 0)
        return true;
    return data[CAP_TO_INDEX(CAP_SYS_RAWIO)].effective & CAP_TO_MASK(CAP_SYS_RAWIO);
}

bool dropRawIo()
{
    // The results of both prctl calls are ignored: dropping from the bounding set needs
    // CAP_SETPCAP, and the final check looks at the effective set anyway.
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_LOWER, CAP_SYS_RAWIO, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_SYS_RAWIO, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // capset replaces whole sets, so the current ones are read first and this one bit is cleared
    // in them.
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    auto& slot = data[CAP_TO_INDEX(CAP_SYS_RAWIO)];
    slot.effective &= ~CAP_TO_MASK(CAP_SYS_RAWIO);
    // Once the bit has left the permitted set, the process cannot raise it again.
    slot.permitted &= ~CAP_TO_MASK(CAP_SYS_RAWIO);
    slot.inheritable &= ~CAP_TO_MASK(CAP_SYS_RAWIO);
    if (syscall(SYS_capset, &header, data) != 0)
        return false;
    return !hasRawIo();
}

template <typename Access> ChildResult expectRefused(Access access)
{
    try {
        access();
        return NotRefused;
    } catch (const PortRefused& e) {
        // The text is part of the contract: the right exception with another message still fails.
        return std::strcmp(e.what(), "Privileged instruction") == 0 ? Refused : WrongError;
    }
}

// Runs in the child; its exit status is the verdict.
int refusalChild(const QByteArray& kind, quint16 address)
{
    if (!dropRawIo())
        return CannotDrop;
    // "granted" holds 0x378-0x37B from a grant taken beforehand (here none was taken, so only
    // the addresses outside may be tried); "ungranted" is the space of a process whose grant
    // was refused.
    DirectIOSpace space(quint16(0x378), 4, kind == "granted");
    if (int r = expectRefused([&] { space.outw(address, 0); }); r != Refused)
        return r;
    // Refused once, refused again: nothing is remembered as granted.
    if (int r = expectRefused([&] { space.outw(address, 0); }); r != Refused)
        return r;
    return expectRefused([&] { space.inw(address); });
}

} // namespace

class TestDirectIOSpace : public QObject {
    Q_OBJECT

private slots:
    void testRefusedWithoutRawIo_data();
    void testRefusedWithoutRawIo();
    void testDetachedStart_data();
    void testDetachedStart();
};

void TestDirectIOSpace::testRefusedWithoutRawIo_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("address");
    QTest::newRow("grant refused: data register") << QByteArray("ungranted") << 0x378;
    QTest::newRow("grant refused: control register") << QByteArray("ungranted") << 0x37A;
    QTest::newRow("grant refused: top of the port space") << QByteArray("ungranted") << 0xFFFF;
    QTest::newRow("granted: below the port") << QByteArray("granted") << 0x377;
    // A word at 0x37B also covers 0x37C, one past the four granted addresses, so checking the
    // start address alone would let it through.
    QTest::newRow("granted: word past the port") << QByteArray("granted") << 0x37B;
    QTest::newRow("granted: another port") << QByteArray("granted") << 0x278;
    // The second byte would lie at 0x10000, which wraps to 0 if the end is computed in 16 bits.
    QTest::newRow("granted: top of the port space") << QByteArray("granted") << 0xFFFF;
}

void TestDirectIOSpace::testRefusedWithoutRawIo()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, address);
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    // _exit skips exit handlers and does not flush the buffers copied from the parent, so test
    // output is not written twice.
    if (pid == 0)
        _exit(refusalChild(kind, quint16(address)));

    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    // The process must live on: a port instruction without permission ends in SIGSEGV.
    QVERIFY2(WIFEXITED(status),
             qPrintable(QStringLiteral("child died by signal %1").arg(WTERMSIG(status))));
    switch (WEXITSTATUS(status)) {
    case Refused:
        break;
    case CannotDrop:
        QSKIP("CAP_SYS_RAWIO could not be dropped here, so no refusal can be arranged");
    case NotRefused:
        QFAIL("the port access was not refused without CAP_SYS_RAWIO");
    case WrongError:
        QFAIL("the refusal did not say \"Privileged instruction\"");
    default:
        QFAIL("unexpected child exit status");
    }
}

void TestDirectIOSpace::testDetachedStart_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("error");

    // $0 is the script's own path, so the proof lands beside it as programmer.out in the temporary
    // directory.
    QTest::newRow("runs") << QByteArray("#!/bin/sh\necho ran >\"$0.out\"\n") << true << 0;
    QTest::newRow("not a program") << QByteArray("\x01\x02\x03\x04") << true << ENOEXEC;
    QTest::newRow("not executable") << QByteArray("#!/bin/sh\n") << false << EACCES;
    // Empty content means that no file is created at all.
    QTest::newRow("missing") << QByteArray() << false << ENOENT;
}

void TestDirectIOSpace::testDetachedStart()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(int, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("programmer"));
    if (!content.isEmpty()) {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Linux will not execute a file that is still open for writing (ETXTBSY), so it is closed
        // before the start.
        file.close();
        if (executable)
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    QCOMPARE(startDetachedWithoutPortGrant(program), error);
    // The program runs on its own, so its output is polled for. Size is tested, not existence,
    // because the shell creates the file before echo fills it. Waiting also keeps the temporary
    // directory alive for the script.
    if (error == 0)
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(program + QStringLiteral(".out")).size() > 0, 30000);
}

QTEST_GUILESS_MAIN(TestDirectIOSpace)
#include "tst_directiospace.moc"
