// The launcher that starts programs for a process holding a port grant, and the filter that keeps
// that process, and whatever it loads, from starting any itself.
#include "launch/DetachedStart.h"
#include "launch/Launcher.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

extern char** environ;

class TestLauncher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void testStartsThroughTheLauncher_data();
    void testStartsThroughTheLauncher();
    void testForbiddenProcessStartsNothingItself();
    void testStartedProgramTakesSignalsAsUsual_data();
    void testStartedProgramTakesSignalsAsUsual();
};

void TestLauncher::initTestCase()
{
    QCOMPARE(Launcher::start(), 0);
    QVERIFY(Launcher::running());
}

void TestLauncher::testStartsThroughTheLauncher_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("error");
    QTest::newRow("a program") << "/bin/sh" << 0;
    QTest::newRow("a missing program") << "/nonexistent/programa" << ENOENT;
    QTest::newRow("a relative path") << "sh" << EINVAL;
}

void TestLauncher::testStartsThroughTheLauncher()
{
    QFETCH(QString, program);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("started"));
    QCOMPARE(startDetachedWithoutPortGrant(
                 program, {QStringLiteral("-c"), QStringLiteral("echo $PPID > '%1'").arg(mark)}),
             error);
    if (error == 0) {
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
        say("filter", Launcher::forbidStartingPrograms());
        const pid_t forked = fork();
        if (forked == 0)
            _exit(0);
        say("fork", forked < 0 ? errno : 0);
        char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
        execve(argv[0], argv, environ);
        say("execve", errno);
        pid_t spawned = 0;
        say("posix_spawn", posix_spawn(&spawned, argv[0], nullptr, nullptr, argv, environ));
        say("clone3", syscall(SYS_clone3, nullptr, 0) < 0 ? errno : 0);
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
    QCOMPARE(said, QByteArray("filter=0 fork=") + QByteArray::number(EPERM) + " execve=" +
                       QByteArray::number(EPERM) + " posix_spawn=" + QByteArray::number(EPERM) +
                       " clone3=" + QByteArray::number(ENOSYS) + " thread=1 launcher=0 ");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 20000);
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
