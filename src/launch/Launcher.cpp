#include "launch/Launcher.h"

#include "launch/DetachedStart.h"
#include "launch/StartFilter.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

int g_socket = -1; // this process's end; -1 while no launcher runs

// A request is one message: a Header, then the arguments, each ended by a NUL, exactly
// Header::size bytes of them. The answer is an int, 0 or an errno value. Anything else that
// arrives is answered with EINVAL (E2BIG when too long) and changes nothing.
struct Header {
    std::uint32_t size;  // of the arguments that follow
    std::uint32_t count; // how many arguments
};
constexpr std::size_t MaxRequest = 1 << 16; // the arguments, at most

// The arguments of a request of @p got bytes in @p buffer; none when it is not a request.
std::optional<std::vector<QByteArray>> arguments(const char* buffer, std::size_t got)
{
    Header header{};
    if (got < sizeof header)
        return std::nullopt;
    std::memcpy(&header, buffer, sizeof header);
    const char* at = buffer + sizeof header;
    const std::size_t size = got - sizeof header;
    if (header.size != size || header.count == 0 || size == 0 || at[size - 1] != '\0')
        return std::nullopt;
    std::vector<QByteArray> argv;
    for (const char* end = at + size; at < end;) {
        const std::size_t length = std::strlen(at); // ends at the last byte at the latest
        argv.emplace_back(at, qsizetype(length));
        at += length + 1;
    }
    if (argv.size() != header.count)
        return std::nullopt;
    return argv;
}

void answer(int socket, int error)
{
    while (::send(socket, &error, sizeof error, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

// Whether the other end of @p socket has closed: a message of no bytes reads the same as the
// end of the stream.
bool peerClosed(int socket)
{
    pollfd state{socket, POLLIN | POLLRDHUP, 0};
    while (::poll(&state, 1, 0) < 0 && errno == EINTR) {
    }
    return (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// The environment for the programs the launcher starts: this process's, and, where the C
// library's secure-execution mode (a file capability) removed variables before main
// (LD_LIBRARY_PATH, TMPDIR, GCONV_PATH and others), those variables as the tester was
// started with them. They were removed so that they could not steer the privileged process;
// the programs started here hold no capability and no port grant, and the kernel puts a
// program that would gain a privilege in that mode again. None when nothing was removed.
std::optional<std::vector<QByteArray>> programsEnvironment()
{
    if (::getauxval(AT_SECURE) == 0)
        return std::nullopt;
    QByteArray started;
    // Started with a file capability, the process is not dumpable, and its files in /proc are
    // root's. The launcher holds no port grant, and the kernel lets no one trace a process
    // with capabilities that the tracer lacks, so it may read its own for a moment.
    const int dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    const int fd = ::open("/proc/self/environ", O_RDONLY | O_CLOEXEC);
    ::prctl(PR_SET_DUMPABLE, dumpable, 0, 0, 0);
    if (fd < 0)
        return std::nullopt;
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        started.append(chunk.data(), got);
    }
    ::close(fd);
    std::vector<QByteArray> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    for (const QByteArray& entry : started.split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        if (equals <= 0)
            continue;
        if (!std::getenv(entry.left(equals).constData()))
            environment.push_back(entry);
    }
    return environment;
}

[[noreturn]] void serve(int socket)
{
    const std::optional<std::vector<QByteArray>> environment = programsEnvironment();
    std::vector<char> buffer(sizeof(Header) + MaxRequest);
    for (;;) {
        iovec into{buffer.data(), buffer.size()};
        msghdr message{};
        message.msg_iov = &into;
        message.msg_iovlen = 1;
        const ssize_t got = ::recvmsg(socket, &message, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got == 0 && peerClosed(socket)))
            _exit(0); // the tester has ended
        if (message.msg_flags & MSG_TRUNC) {
            answer(socket, E2BIG);
            continue;
        }
        const auto argv = arguments(buffer.data(), std::size_t(got));
        answer(socket, !argv || !argv->front().startsWith('/')
                           ? EINVAL
                           : startDetachedHere(*argv, environment ? &*environment : nullptr));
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
    QByteArray message(sizeof(Header), '\0');
    for (const QByteArray& argument : argv) {
        if (argument.contains('\0'))
            return EINVAL;
        message += argument;
        message += '\0';
    }
    const std::size_t size = std::size_t(message.size()) - sizeof(Header);
    if (argv.empty())
        return EINVAL;
    if (size > MaxRequest)
        return E2BIG;
    const Header header{std::uint32_t(size), std::uint32_t(argv.size())};
    std::memcpy(message.data(), &header, sizeof header);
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
    const StartFilter::Table* table = StartFilter::native();
    if (!table)
        return ENOSYS; // no port grant to guard: no port instructions
    std::vector<sock_filter> program = StartFilter::program(*table);
    sock_fprog filter{.len = static_cast<unsigned short>(program.size()), .filter = program.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return errno;
    // Every thread of the process, as one: a thread started before would otherwise be free.
    // A thread that cannot be synchronised makes the call return its ID, not -1; the filter is
    // then in force for no thread at all.
    const long result =
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter);
    if (result < 0)
        return errno;
    return result == 0 ? 0 : ESRCH;
}

} // namespace Launcher
