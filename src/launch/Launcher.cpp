#include "launch/Launcher.h"

#include "launch/DetachedStart.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

namespace {

int g_socket = -1; // this process's end; -1 while no launcher runs

// A request: the arguments, each ended by a NUL; the answer: an int, 0 or an errno value.
constexpr std::size_t MaxRequest = 1 << 16;

[[noreturn]] void serve(int socket)
{
    std::vector<char> buffer(MaxRequest);
    for (;;) {
        const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            _exit(0); // the tester has ended
        std::vector<QByteArray> argv;
        const char* at = buffer.data();
        const char* end = buffer.data() + got;
        while (at < end) {
            const QByteArray argument(at);
            at += argument.size() + 1;
            argv.push_back(argument);
        }
        int error =
            argv.empty() || !argv.front().startsWith('/') ? EINVAL : startDetachedHere(argv);
        while (::send(socket, &error, sizeof error, MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
    }
}

} // namespace

namespace Launcher {

int start(int (*inChild)())
{
    if (g_socket >= 0)
        return 0;
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0)
        return errno;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        return error;
    }
    if (child == 0) {
        ::close(ends[0]);
        // The tester's own end of the terminal's signals is its business; the launcher ends
        // when the tester does, as its end of the socket closes.
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
        if (inChild && inChild() != 0)
            _exit(1);
        serve(ends[1]);
    }
    ::close(ends[1]);
    g_socket = ends[0];
    return 0;
}

bool running()
{
    return g_socket >= 0;
}

int request(const std::vector<QByteArray>& argv)
{
    if (g_socket < 0)
        return ENOSYS;
    QByteArray message;
    for (const QByteArray& argument : argv) {
        if (argument.contains('\0'))
            return EINVAL;
        message += argument;
        message += '\0';
    }
    if (std::size_t(message.size()) > MaxRequest)
        return E2BIG;
    ssize_t sent = 0;
    while ((sent = ::send(g_socket, message.constData(), std::size_t(message.size()),
                          MSG_NOSIGNAL)) < 0 &&
           errno == EINTR) {
    }
    if (sent < 0)
        return errno;
    int error = 0;
    ssize_t got = 0;
    while ((got = ::recv(g_socket, &error, sizeof error, 0)) < 0 && errno == EINTR) {
    }
    if (got < 0)
        return errno;
    return got == ssize_t(sizeof error) ? error : ECHILD; // the launcher has gone
}

int forbidStartingPrograms()
{
    constexpr unsigned Deny = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    constexpr unsigned NoSuchCall = SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA);
    constexpr unsigned X32Bit = 0x40000000;
    // clone's flags are its first argument; the low 32 bits hold CLONE_THREAD.
    constexpr unsigned ArgumentLow = offsetof(seccomp_data, args);
    std::array<sock_filter, 17> program{{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        // Another system call table (i386 through int 0x80) is refused whole.
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, Deny),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, X32Bit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, Deny),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_execve, 8, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_execveat, 7, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fork, 6, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_vfork, 5, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 5, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArgumentLow),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, Deny),
        BPF_STMT(BPF_RET | BPF_K, NoSuchCall),
    }};
    sock_fprog filter{.len = static_cast<unsigned short>(program.size()), .filter = program.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return errno;
    // Every thread of the process, as one: a thread started before would otherwise be free.
    if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) != 0)
        return errno;
    return 0;
}

} // namespace Launcher
