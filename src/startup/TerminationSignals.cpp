/*
 * Carries signals from an asynchronous handler to Qt through a pipe, since a handler may call only
 * async-signal-safe functions such as write(). The socket notifier and poll() both drain it
 * through readPipe(), which keeps the first number and emits each one.
 */
#include "startup/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> Caught{SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler.
volatile std::sig_atomic_t writeEnd = -1;

void onSignal(int signal)
{
    // write() may change errno under the code that was interrupted, so it is put back below.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // Nothing to do when the pipe is full: enough signals are already waiting.
    if (::write(writeEnd, &byte, 1) < 0) {
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("cannot create the signal pipe");
    m_readFd = fds[0];
    m_writeFd = fds[1];
    writeEnd = m_writeFd;
    if (QCoreApplication::instance())
        listen();

    // Installed last, when writeEnd already holds the pipe the handler writes to.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : Caught)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // The handlers go before the descriptors close, so none writes to a closed pipe.
    for (int signal : Caught)
        std::signal(signal, SIG_DFL);
    writeEnd = -1;
    m_notifier.reset();
    ::close(m_readFd);
    ::close(m_writeFd);
}

void TerminationSignals::listen()
{
    if (m_notifier)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

void TerminationSignals::poll()
{
    readPipe();
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    while (::read(m_readFd, &byte, 1) == 1) {
        // Set before emitting, so slots see caught(); after SIGINT then SIGTERM it stays 2.
        if (m_caught == 0)
            m_caught = byte;
        emit received(byte);
    }
}
