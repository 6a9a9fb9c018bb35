// The launcher that starts programs for a process holding a port grant, and the filter that keeps
// that process, and whatever it loads, from starting any itself.
#include "launch/DetachedStart.h"
#include "launch/Launcher.h"
#include "port/PortInstructions.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QRegularExpression>

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>
#include <thread>

// The environment handed to execve and posix_spawn below.
extern char** environ;

namespace {

// Whether a started program made by these tests is started through the launcher or from this
// process (where no launcher runs, as without --direct).
int startProgram(bool throughLauncher, const QString& script)
{
    if (throughLauncher)
        return startDetachedWithoutPortGrant(QStringLiteral("/bin/sh"),
                                             {QStringLiteral("-c"), script});
    return startDetachedHere({"/bin/sh", "-c", QFile::encodeName(script)});
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program that keeps running until the test lets it go: it opens a FIFO that the test holds
// open for writing, says "started" with its /proc stat line, waits for the end of the FIFO and
// says "ended". Until release(), the program cannot end.
class HeldProgram {
public:
    HeldProgram()
    {
        m_fifo = m_dir.filePath(QStringLiteral("hold"));
        if (::mkfifo(QFile::encodeName(m_fifo).constData(), 0600) != 0)
            qFatal("cannot make the FIFO that holds the program");
        // Read and write: opening does not wait for the program, and the program's read ends
        // only once this end is closed.
        m_holder = ::open(QFile::encodeName(m_fifo).constData(), O_RDWR | O_CLOEXEC);
        if (m_holder < 0)
            qFatal("cannot open the FIFO that holds the program");
    }
    ~HeldProgram() { release(); }
    HeldProgram(const HeldProgram&) = delete;
    HeldProgram& operator=(const HeldProgram&) = delete;

    QString script() const
    {
        return QStringLiteral("exec 3<'%1'; read -r stat < /proc/$$/stat; "
                              "echo \"$stat\" > '%2.part' && mv '%2.part' '%2'; "
                              "read -r nothing <&3; echo > '%3'")
            .arg(m_fifo, started(), ended());
    }
    QString started() const { return m_dir.filePath(QStringLiteral("started")); }
    QString ended() const { return m_dir.filePath(QStringLiteral("ended")); }

    void release()
    {
        if (m_holder >= 0)
            ::close(m_holder);
        m_holder = -1;
    }

    /// Field @p n (1-based, as proc(5) counts) of the program's stat line.
    long long statField(int n) const
    {
        const QByteArray line = contents(started()).trimmed();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return n >= 3 && n - 3 < fields.size() ? fields[n - 3].toLongLong() : -1;
    }

private:
    QTemporaryDir m_dir;
    QString m_fifo;
    int m_holder = -1;
};

// The launcher's socket as any code in this process can find it: the one Unix
// sequenced-packet socket among its descriptors.
int launcherSocket()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        const int fd = name.toInt();
        int type = 0;
        int domain = 0;
        socklen_t size = sizeof type;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET &&
            (size = sizeof domain, ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0) &&
            domain == AF_UNIX)
            return fd;
    }
    return -1;
}

// Sends @p message as it is and waits up to 20 s for the launcher's answer: the error it gave,
// or none when it gave no answer (it has ended, or is still busy).
std::optional<int> askRaw(int socket, const QByteArray& message)
{
    if (::send(socket, message.constData(), std::size_t(message.size()), MSG_NOSIGNAL) !=
        message.size())
        return std::nullopt;
    pollfd wait{socket, POLLIN, 0};
    if (::poll(&wait, 1, 20000) != 1)
        return std::nullopt;
    int error = 0;
    if (::recv(socket, &error, sizeof error, MSG_DONTWAIT) != ssize_t(sizeof error))
        return std::nullopt;
    return error;
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void testStartsThroughTheLauncher_data();
    void testStartsThroughTheLauncher();
    void testForbiddenProcessStartsNothingItself();
    void testStartedProgramTakesSignalsAsUsual_data();
    void testStartedProgramTakesSignalsAsUsual();
    void testStartReturnsWhileTheProgramRuns_data();
    void testStartReturnsWhileTheProgramRuns();
    void testStartedProgramGetsNoDescriptorOfOurs_data();
    void testStartedProgramGetsNoDescriptorOfOurs();
    void testStartedProgramHasASessionOfItsOwn_data();
    void testStartedProgramHasASessionOfItsOwn();
    void testStartedProgramOutlivesAnInterruptOfItsStarter();
    void testMalformedRequestsAreRefusedAndTheLauncherGoesOn_data();
    void testMalformedRequestsAreRefusedAndTheLauncherGoesOn();
    void testFilterThatCannotReachEveryThreadFails();
    void testProgramsGetTheEnvironmentTheTesterWasStartedWith();

private:
    QList<int> m_inherited; // descriptors this test was started with, other than 0, 1 and 2
};

void TestLauncher::initTestCase()
{
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd"))
                                   .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        const int fd = name.toInt();
        const int flags = ::fcntl(fd, F_GETFD);
        if (fd > 2 && flags >= 0 && !(flags & FD_CLOEXEC))
            m_inherited << fd;
    }
    QCOMPARE(Launcher::start(), 0);
    QVERIFY(Launcher::running());
}

void TestLauncher::testStartsThroughTheLauncher_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("error");
    QTest::newRow("a program") << "/bin/sh" << 0;
    // The failure to run the program comes back as the return value, so the caller learns of it
    // although the program is detached.
    QTest::newRow("a missing program") << "/nonexistent/programa" << ENOENT;
    // A bare name is turned down and not looked up in PATH.
    QTest::newRow("a relative path") << "sh" << EINVAL;
}

void TestLauncher::testStartsThroughTheLauncher()
{
    QFETCH(QString, program);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("started"));
    // The shell writes its parent's process id into the mark file. The call does not wait for the
    // program to end, which is why the file is polled for below.
    QCOMPARE(startDetachedWithoutPortGrant(
                 program, {QStringLiteral("-c"), QStringLiteral("echo $PPID > '%1'").arg(mark)}),
             error);
    if (error == 0) {
        // The shell creates the file before echo fills it, so an empty file counts as not written
        // yet.
        const auto written = [&mark] {
            QFile file(mark);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!written().isEmpty(), 20000);
        // Started by the launcher: its parent is not this process.
        QVERIFY(written().toLongLong() != QCoreApplication::applicationPid());
    }
}

void TestLauncher::testStartedProgramTakesSignalsAsUsual_data()
{
    QTest::addColumn<bool>("throughLauncher");
    QTest::newRow("through the launcher, which ignores the terminal's signals") << true;
    QTest::newRow("from a process that ignores SIGPIPE") << false;
}

// The program started may be ended by SIGTERM, Ctrl+C or a hang-up, and a closed pipe ends it,
// whatever the process that started it ignores.
void TestLauncher::testStartedProgramTakesSignalsAsUsual()
{
    QFETCH(bool, throughLauncher);
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("ignored"));
    // Ignored signals are inherited through fork and exec, so grep reading its own status shows
    // what the started shell was given. The file is renamed only when complete, so once the mark
    // exists it can be read whole.
    const QStringList arguments{QStringLiteral("-c"),
                                QStringLiteral("grep '^SigIgn:' /proc/self/status > '%1.part' && "
                                               "mv '%1.part' '%1'")
                                    .arg(mark)};
    if (throughLauncher) {
        QCOMPARE(startDetachedWithoutPortGrant(QStringLiteral("/bin/sh"), arguments), 0);
    } else {
        std::vector<QByteArray> argv{"/bin/sh"};
        for (const QString& argument : arguments)
            argv.push_back(argument.toLocal8Bit());
        // SIGPIPE is ignored only around the start, and restored before the comparison, which may
        // leave the function.
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        const int error = startDetachedHere(argv);
        std::signal(SIGPIPE, previous);
        QCOMPARE(error, 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 20000);
    QFile file(mark);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray line = file.readAll().trimmed();
    bool ok = false;
    // The field is a hexadecimal mask in which signal n is bit n - 1: SIGPIPE, 13, would show as
    // 0x1000.
    const qulonglong ignored = line.mid(line.indexOf('\t') + 1).toULongLong(&ok, 16);
    QVERIFY2(ok, line.constData());
    for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTERM})
        QVERIFY2(!(ignored & (1ULL << (signal - 1))),
                 qPrintable(QStringLiteral("signal %1 ignored in the program: %2")
                                .arg(signal)
                                .arg(QString::fromLatin1(line))));
}

// A process (forked from this test) under the filter: no fork, no vfork, no exec, no spawn,
// QProcess refused; threads still start; the launcher still starts programs for it.
void TestLauncher::testForbiddenProcessStartsNothingItself()
{
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("from the launcher"));
    int results[2];
    QVERIFY(pipe2(results, O_CLOEXEC) == 0);
    const pid_t child = fork();
    if (child == 0) {
        ::close(results[0]);
        QByteArray said;
        const auto say = [&](const char* what, int got) {
            said += QByteArray(what) + '=' + QByteArray::number(got) + ' ';
        };
        if (const int error = Launcher::forbidStartingPrograms(); error != 0) {
            say("filter", error);
            [[maybe_unused]] const ssize_t n =
                ::write(results[1], said.constData(), size_t(said.size()));
            _exit(0);
        }
        say("filter", 0);
        const pid_t forked = fork();
        if (forked == 0)
            _exit(0);
        say("fork", forked < 0 ? errno : 0);
        const pid_t vforked = vfork();
        if (vforked == 0)
            _exit(0);
        say("vfork", vforked < 0 ? errno : 0);
        char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
        execve(argv[0], argv, environ);
        say("execve", errno);
        pid_t spawned = 0;
        say("posix_spawn", posix_spawn(&spawned, argv[0], nullptr, nullptr, argv, environ));
        say("clone3", syscall(SYS_clone3, nullptr, 0) < 0 ? errno : 0);
        say("QProcess", QProcess::startDetached(QString::fromLatin1(argv[0])) ? 0 : 1);
        int ran = 0;
        std::thread([&ran] { ran = 1; }).join();
        say("thread", ran);
        say("launcher", startDetachedWithoutPortGrant(
                            QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("echo > '%1'").arg(mark)}));
        [[maybe_unused]] const ssize_t n =
            ::write(results[1], said.constData(), size_t(said.size()));
        _exit(0);
    }
    ::close(results[1]);
    QByteArray said;
    char chunk[512];
    ssize_t n = 0;
    while ((n = ::read(results[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            said.append(chunk, n);
    }
    ::close(results[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Without port instructions there is no grant to guard, and no filter.
    if (!PortInstructions::Exist) {
        QCOMPARE(said, QByteArray("filter=") + QByteArray::number(ENOSYS) + ' ');
        return;
    }
    const QByteArray refused = QByteArray::number(EPERM);
    QCOMPARE(said, "filter=0 fork=" + refused + " vfork=" + refused + " execve=" + refused +
                       " posix_spawn=" + refused + " clone3=" + QByteArray::number(ENOSYS) +
                       " QProcess=1 thread=1 launcher=0 ");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 20000);
}

void TestLauncher::testStartReturnsWhileTheProgramRuns_data()
{
    QTest::addColumn<bool>("throughLauncher");
    QTest::newRow("through the launcher") << true;
    QTest::newRow("from this process") << false;
}

// The window waits for the start, never for the program: a programmer that runs on (here, one
// that cannot end until the test lets it) does not hold the start up.
void TestLauncher::testStartReturnsWhileTheProgramRuns()
{
    QFETCH(bool, throughLauncher);
    HeldProgram program;
    std::atomic<int> result{-1};
    std::thread start([&] { result = startProgram(throughLauncher, program.script()); });
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(program.started()), "the program to start", 20000);
    // Let go of the program only once the start has returned, or after 20 s in vain.
    const auto returned = [&result] {
        return result.load() != -1;
    };
    const bool returnedWhileRunning =
        QTest::qWaitFor(returned, 20000) && !QFile::exists(program.ended());
    program.release();
    start.join();
    QVERIFY2(returnedWhileRunning, "the start returned only once the program had ended");
    QCOMPARE(result.load(), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(program.ended()), "the program to end", 20000);
}

void TestLauncher::testStartedProgramGetsNoDescriptorOfOurs_data()
{
    QTest::addColumn<bool>("throughLauncher");
    QTest::newRow("through the launcher") << true;
    QTest::newRow("from this process") << false;
}

// A started program holds standard input, output and error, and nothing of the tester's or of
// the launcher's: no socket, no pipe, no file. (What this test itself was given by whoever
// started it is passed on as it would be by a shell, and is left out.)
void TestLauncher::testStartedProgramGetsNoDescriptorOfOurs()
{
    QFETCH(bool, throughLauncher);
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("descriptors"));
    // The shell's own descriptors, as ls (a process of its own) finds them; its output is
    // redirected for good first, so the shell keeps no copy of the old one.
    QCOMPARE(
        startProgram(
            throughLauncher,
            QStringLiteral("exec > '%1.part'; ls -l /proc/$$/fd; mv '%1.part' '%1'").arg(mark)),
        0);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(mark), "the program's list of descriptors", 20000);
    QStringList others;
    static const QRegularExpression entry(QStringLiteral(" (\\d+) -> (.*)$"));
    for (const QString& line : QString::fromLocal8Bit(contents(mark)).split(u'\n')) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch() && match.captured(1).toInt() > 2 &&
            !m_inherited.contains(match.captured(1).toInt()))
            others << match.captured(1) + QStringLiteral(" -> ") + match.captured(2);
    }
    QVERIFY2(others.isEmpty(),
             qPrintable(QStringLiteral("the program holds: ") + others.join(QStringLiteral(", "))));
}

void TestLauncher::testStartedProgramHasASessionOfItsOwn_data()
{
    QTest::addColumn<bool>("throughLauncher");
    QTest::newRow("through the launcher") << true;
    QTest::newRow("from this process") << false;
}

// Detached means out of the tester's process group and session: the terminal's Ctrl+C and
// hang-up that end the tester do not reach the programmer.
void TestLauncher::testStartedProgramHasASessionOfItsOwn()
{
    QFETCH(bool, throughLauncher);
    HeldProgram program;
    QCOMPARE(startProgram(throughLauncher, program.script()), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(program.started()), "the program to start", 20000);
    const long long group = program.statField(5);
    const long long session = program.statField(6);
    program.release();
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(program.ended()), "the program to end", 20000);
    QVERIFY2(group > 0 && session > 0, contents(program.started()).constData());
    QVERIFY2(group != ::getpgrp(), "the program is in the tester's process group");
    QVERIFY2(session != ::getsid(0), "the program is in the tester's session");
    QCOMPARE(session, group); // the leader of its session is its parent, not a terminal's job
}

// As Ctrl+C in a terminal: the starter's whole process group is interrupted; the program it
// started goes on.
void TestLauncher::testStartedProgramOutlivesAnInterruptOfItsStarter()
{
    HeldProgram program;
    int told[2];
    QVERIFY(pipe2(told, O_CLOEXEC) == 0);
    const pid_t starter = fork();
    if (starter == 0) {
        ::close(told[0]);
        ::setpgid(0, 0);
        const int error = startDetachedHere({"/bin/sh", "-c", QFile::encodeName(program.script())});
        [[maybe_unused]] const ssize_t n = ::write(told[1], &error, sizeof error);
        for (;;)
            ::pause();
    }
    ::close(told[1]);
    int error = -1;
    while (::read(told[0], &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::close(told[0]);
    QCOMPARE(error, 0);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(program.started()), "the program to start", 20000);
    QCOMPARE(::kill(-starter, SIGINT), 0);
    int status = 0;
    while (waitpid(starter, &status, 0) < 0 && errno == EINTR) {
    }
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    program.release();
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(program.ended()),
                              "the program to end by itself after its starter's interrupt", 20000);
}

void TestLauncher::testMalformedRequestsAreRefusedAndTheLauncherGoesOn_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("64 KiB without an end") << QByteArray() << QByteArray(1 << 16, 'x');
    QTest::newRow("over-long") << QByteArray() << QByteArray((1 << 16) + 64, '/');
    QTest::newRow("one byte") << QByteArray() << QByteArray("/");
    // The bytes of an earlier request are not part of a later one: "{dir}/chil" after
    // "{dir}/zzzzd" would otherwise start {dir}/child.
    QTest::newRow("a short one after a longer one")
        << QByteArray("{dir}/zzzzd") + '\0' << QByteArray("{dir}/chil");
}

// Whatever code in the process sends to the launcher's socket, a request that is not one is
// refused with an answer, and the launcher goes on starting programs.
void TestLauncher::testMalformedRequestsAreRefusedAndTheLauncherGoesOn()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    const QString child = dir.filePath(QStringLiteral("child"));
    const QString ran = dir.filePath(QStringLiteral("child ran"));
    {
        QFile script(child);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho > '%1'\n").arg(ran).toUtf8());
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QByteArray folder = QFile::encodeName(dir.path());
    before.replace("{dir}", folder);
    message.replace("{dir}", folder);

    const int socket = launcherSocket();
    QVERIFY2(socket >= 0, "no launcher socket among this process's descriptors");
    if (!before.isEmpty())
        QVERIFY2(askRaw(socket, before).has_value(), "no answer to the first request");
    const std::optional<int> answer = askRaw(socket, message);
    QVERIFY2(answer.has_value(), "the launcher gave no answer");
    QVERIFY2(*answer != 0, "the launcher took it for a request");

    // Still there, and still starting what it is asked to.
    const QString mark = dir.filePath(QStringLiteral("after"));
    QCOMPARE(startDetachedWithoutPortGrant(
                 QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("echo > '%1'").arg(mark)}),
             0);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(mark), "a program started after it", 20000);
    QVERIFY2(!QFile::exists(ran), "a program made of an earlier request's bytes ran");
}

// Every thread must be under the filter, or none: where one thread cannot take it (here, one
// that has a filter of its own, which the kernel cannot merge), the call fails and says so, and
// the tester stops rather than run on unguarded.
void TestLauncher::testFilterThatCannotReachEveryThreadFails()
{
    if (!PortInstructions::Exist)
        QSKIP("no filter without port instructions");
    int results[2];
    QVERIFY(pipe2(results, O_CLOEXEC) == 0);
    const pid_t child = fork();
    if (child == 0) {
        ::close(results[0]);
        std::atomic<int> stage{0};
        std::thread other([&stage] {
            sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
            sock_fprog filter{.len = 1, .filter = &allow};
            const bool own = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                             ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
            stage = own ? 1 : 2;
            while (stage != 3)
                std::this_thread::yield();
        });
        while (stage == 0)
            std::this_thread::yield();
        // As at the tester's start, where nothing has set errno yet.
        errno = 0;
        int got = stage == 1 ? Launcher::forbidStartingPrograms() : -1;
        stage = 3;
        other.join();
        [[maybe_unused]] const ssize_t n = ::write(results[1], &got, sizeof got);
        _exit(0);
    }
    ::close(results[1]);
    int got = -2;
    while (::read(results[0], &got, sizeof got) < 0 && errno == EINTR) {
    }
    ::close(results[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    QVERIFY2(got != -1, "the other thread could not take a filter of its own");
    QVERIFY2(got != 0, "the filter was reported in force though a thread is without it");
}

// The installed tester with --direct has a file capability, and in the C library's
// secure-execution mode that gives it, LD_LIBRARY_PATH, TMPDIR, GCONV_PATH and others are gone
// before main. The programs it starts, which hold no privilege, get them as the user set them.
void TestLauncher::testProgramsGetTheEnvironmentTheTesterWasStartedWith()
{
    if (::geteuid() != 0)
        QSKIP("giving the stand-in a file capability and running it as another user needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString standIn = dir.filePath(QStringLiteral("launcher-standin"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QFile::copy(QStringLiteral(LAUNCHER_STANDIN), standIn));
    QVERIFY(QDir().mkdir(out));
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(out).constData(), 0777), 0);
    QCOMPARE(::chmod(QFile::encodeName(standIn).constData(), 0755), 0);
    QProcess setcap;
    setcap.start(QStringLiteral("setcap"), {QStringLiteral("cap_sys_rawio+ep"), standIn});
    QVERIFY2(setcap.waitForFinished(20000) && setcap.exitStatus() == QProcess::NormalExit &&
                 setcap.exitCode() == 0,
             qPrintable(QStringLiteral("setcap: ") + setcap.errorString() +
                        QString::fromLocal8Bit(setcap.readAllStandardError())));

    const QString environment = dir.filePath(QStringLiteral("out/environment"));
    std::vector<QByteArray> strings{
        QFile::encodeName(standIn), "/bin/sh", "-c",
        QFile::encodeName(QStringLiteral("env > '%1.part' && mv '%1.part' '%1'").arg(environment))};
    std::vector<QByteArray> variables{"PATH=/usr/bin:/bin", "TMPDIR=/user/tmp",
                                      "LD_LIBRARY_PATH=/user/lib", "GCONV_PATH=/user/gconv",
                                      "TESTER_KEPT=1",
                                      // The leak check stops a process that no one may trace.
                                      "ASAN_OPTIONS=detect_leaks=0"};
    std::vector<char*> argv;
    for (QByteArray& string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    int said[2];
    QVERIFY(pipe2(said, O_CLOEXEC) == 0);
    const pid_t child = fork();
    if (child == 0) {
        const gid_t nobody = 65534;
        if (::dup2(said[1], 1) < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 ||
            ::setuid(nobody) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::close(said[1]);
    QByteArray report;
    char chunk[256];
    ssize_t n = 0;
    while ((n = ::read(said[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            report.append(chunk, n);
    }
    ::close(said[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
             qPrintable(QStringLiteral("the stand-in ended with %1: %2")
                            .arg(status)
                            .arg(QString::fromLocal8Bit(report))));
    // The case itself: the stand-in ran in secure-execution mode, without TMPDIR.
    QCOMPARE(report.trimmed(), QByteArray("secure 1, TMPDIR unset"));

    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(environment), "the started program's environment",
                              20000);
    const QList<QByteArray> got = contents(environment).split('\n');
    for (const char* variable : {"TMPDIR=/user/tmp", "LD_LIBRARY_PATH=/user/lib",
                                 "GCONV_PATH=/user/gconv", "TESTER_KEPT=1"})
        QVERIFY2(got.contains(variable),
                 qPrintable(QStringLiteral("%1 missing from: %2")
                                .arg(QLatin1String(variable),
                                     QString::fromLocal8Bit(contents(environment)))));
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
