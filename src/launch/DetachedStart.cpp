#include "launch/DetachedStart.h"

#include "launch/Launcher.h"
#include "port/DirectIOSpace.h"

#include <QFile>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

namespace {

void reportAndExit(int pipe, int error)
{
    // Nothing can be done here if the parent has gone.
    [[maybe_unused]] const ssize_t written = ::write(pipe, &error, sizeof error);
    _exit(127);
}

} // namespace

int startDetachedWithoutPortGrant(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> strings{QFile::encodeName(program)};
    strings.reserve(1 + arguments.size());
    for (const QString& argument : arguments)
        strings.push_back(QFile::encodeName(argument));
    if (Launcher::running())
        return Launcher::request(strings);
    return startDetachedHere(strings);
}

int startDetachedHere(const std::vector<QByteArray>& arguments,
                      const std::vector<QByteArray>* environment)
{
    // Qt's own detached start cannot run code in the child before exec in this Qt version, so
    // the double fork is done here: the child gives up the grant and starts the program from a
    // grandchild, which the init process adopts. Between fork and exec only async-signal-safe
    // calls are made. The grandchild reports a failed exec through a pipe that exec closes.
    // Everything the child needs is built before the fork: it may not allocate.
    std::vector<QByteArray> strings = arguments;
    if (strings.empty())
        return EINVAL;
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    for (QByteArray& string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> variables = environment ? *environment : std::vector<QByteArray>();
    std::vector<char*> envp;
    envp.reserve(variables.size() + 1);
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const char* path = strings.front().constData();
    std::array<int, 2> status{};
    if (pipe2(status.data(), O_CLOEXEC) != 0)
        return errno;

    const pid_t child = fork();
    if (child == 0) {
        ::close(status[0]);
        // A session of its own, as a daemon's: the terminal's Ctrl+C and hang-up that end
        // the tester, which go to its process group and session, do not reach the program.
        // The program, a child of the session's leader, cannot take a terminal by chance.
        if (::setsid() < 0)
            reportAndExit(status[1], errno);
        // A grant that cannot be given up stops the launch.
        if (const int error = revokeInheritedPortGrant())
            reportAndExit(status[1], error);
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            // A signal ignored here (the launcher ignores the terminal's, the tester SIGPIPE)
            // would stay ignored in the program: it starts with every signal as usual.
            for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTERM})
                ::signal(signal, SIG_DFL);
            execve(path, argv.data(), environment ? envp.data() : environ);
            reportAndExit(status[1], errno);
        }
        if (grandchild < 0)
            reportAndExit(status[1], errno);
        _exit(0);
    }
    const int forkError = errno;
    ::close(status[1]);
    if (child < 0) {
        ::close(status[0]);
        return forkError;
    }

    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(status[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(status[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return got == ssize_t(sizeof error) ? error : 0;
}
