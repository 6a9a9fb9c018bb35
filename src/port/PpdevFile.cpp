#include "port/PpdevFile.h"

#include <QFile>

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace {

constexpr long RepeatMs = 10;

// The claim's bound only needs to interrupt the ioctl; the handler itself has nothing to do.
void interruptClaim(int) {}

} // namespace

PpdevFile::PpdevFile(QString path, int claimBoundMs)
    : m_path(std::move(path))
    , m_claimBoundMs(claimBoundMs)
{
}

PpdevFile::~PpdevFile()
{
    close();
}

int PpdevFile::open()
{
    if (m_fd >= 0)
        return 0;
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    m_fd = fd;
    return 0;
}

void PpdevFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int PpdevFile::ioctl(unsigned long request, void* argument)
{
    if (m_fd < 0)
        return EBADF;
    if (request == PPCLAIM)
        return boundedClaim();
    return ::ioctl(m_fd, request, argument) == 0 ? 0 : errno;
}

int PpdevFile::boundedClaim() const
{
    // PPCLAIM sleeps until the holder lets go, interruptibly. A one-shot timer signal aimed
    // at this thread, with a handler installed without SA_RESTART, ends the sleep with EINTR.
    struct sigaction action {};
    action.sa_handler = interruptClaim;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    if (sigaction(SIGALRM, &action, &previous) != 0)
        return errno;
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigset_t mask;
    pthread_sigmask(SIG_UNBLOCK, &alarm, &mask);

    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = pid_t(syscall(SYS_gettid));
    timer_t timer{};
    int result = 0;
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        result = errno;
    } else {
        itimerspec bound{};
        bound.it_value.tv_sec = m_claimBoundMs / 1000;
        bound.it_value.tv_nsec = long(m_claimBoundMs % 1000) * 1000000L;
        // Again and again after the bound: a signal that comes before the ioctl sleeps (a
        // thread preempted between timer_settime and the ioctl) would otherwise be spent on
        // nothing, and the claim would sleep until the holder lets go.
        bound.it_interval.tv_nsec = RepeatMs * 1000000L;
        timer_settime(timer, 0, &bound, nullptr);
        result = ::ioctl(m_fd, PPCLAIM) == 0 ? 0 : errno;
        // A signal raised after the claim returned is delivered with the handler still in
        // place, at the latest when timer_delete returns.
        timer_delete(timer);
    }
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    return result;
}
