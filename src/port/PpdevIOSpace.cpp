#include "port/PpdevIOSpace.h"

#include "port/ParallelPort.h"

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

constexpr int DataRegister = 0;
constexpr int StatusRegister = 1;
constexpr int ControlRegister = 2;
constexpr int RegisterCount = 4;

constexpr quint8 ControlLowBits = 0x0F;
constexpr quint8 ControlHighBits = 0x30;
constexpr quint8 ControlReadsSet = 0xC0;

// The register an address reaches, or -1 outside the port.
int registerAt(unsigned address)
{
    const int offset = int(address) - int(PpdevIOSpace::ClassicBase);
    return offset >= 0 && offset < RegisterCount ? offset : -1;
}

// The claim's bound only needs to interrupt the ioctl; the handler itself has nothing to do.
void interruptClaim(int) {}

} // namespace

// --- PpdevFile ---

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

// --- PpdevIOSpace ---

PpdevIOSpace::PpdevIOSpace(std::unique_ptr<PpdevDevice> device)
    : m_device(std::move(device))
{
}

PpdevIOSpace::~PpdevIOSpace()
{
    release();
    if (m_device && m_open)
        m_device->close();
}

void PpdevIOSpace::refuse(Stage stage, int error)
{
    m_failure = {stage, error};
    throw PortRefused();
}

bool PpdevIOSpace::open()
{
    if (m_open)
        return true;
    if (!m_device) {
        m_failure = {Stage::NoPort, 0};
        return false;
    }
    if (const int error = m_device->open()) {
        m_failure = {Stage::Open, error};
        return false;
    }
    m_open = true;
    // A new open starts with the driver's default control register.
    m_controlHigh = 0;
    return true;
}

void PpdevIOSpace::acquire()
{
    if (m_claimed)
        return;
    if (!open())
        throw PortRefused();
    if (const int error = m_device->ioctl(PPCLAIM, nullptr)) {
        // A claim that gave up may still be queued in the kernel, which would hand the port
        // to it later; closing the device withdraws it. The next access opens again.
        m_device->close();
        m_open = false;
        refuse(Stage::Claim, error);
    }
    m_claimed = true;
}

void PpdevIOSpace::release()
{
    if (!m_claimed)
        return;
    m_claimed = false;
    if (const int error = m_device->ioctl(PPRELEASE, nullptr)) {
        // The claim is in an unknown state: start again from a fresh open.
        m_device->close();
        m_open = false;
        m_failure = {Stage::Claim, error};
    }
}

void PpdevIOSpace::call(unsigned long request, void* argument)
{
    if (const int error = m_device->ioctl(request, argument))
        refuse(Stage::Access, error);
}

void PpdevIOSpace::writeRegister(int offset, quint8 value)
{
    switch (offset) {
    case DataRegister:
        call(PPWDATA, &value);
        break;
    case ControlRegister: {
        // PPWCONTROL writes bits 0-3 only; setting bit 5 there would reverse the data lines,
        // but clearing it would not turn them back. PPDATADIR does both.
        quint8 low = value & ControlLowBits;
        call(PPWCONTROL, &low);
        int reverse = (value & ParallelPort::ControlDirectionBit) ? 1 : 0;
        call(PPDATADIR, &reverse);
        m_controlHigh = value & ControlHighBits;
        break;
    }
    default:
        // The status register is read-only; the fourth register does nothing on an SPP port.
        break;
    }
}

quint8 PpdevIOSpace::readRegister(int offset)
{
    quint8 value = 0xFF;
    switch (offset) {
    case DataRegister:
        call(PPRDATA, &value);
        return value;
    case StatusRegister:
        call(PPRSTATUS, &value);
        return value;
    case ControlRegister:
        call(PPRCONTROL, &value);
        return ControlReadsSet | m_controlHigh | (value & ControlLowBits);
    default:
        return value;
    }
}

void PpdevIOSpace::outw(quint16 address, quint16 word)
{
    const int low = registerAt(address);
    const int high = registerAt(unsigned(address) + 1);
    if (low < 0 || high < 0)
        refuse(Stage::Address, 0);
    acquire();
    writeRegister(low, quint8(word));
    writeRegister(high, quint8(word >> 8));
}

quint16 PpdevIOSpace::inw(quint16 address)
{
    const int low = registerAt(address);
    const int high = registerAt(unsigned(address) + 1);
    if (low < 0 || high < 0)
        refuse(Stage::Address, 0);
    acquire();
    const quint8 first = readRegister(low);
    return quint16(first | (readRegister(high) << 8));
}
