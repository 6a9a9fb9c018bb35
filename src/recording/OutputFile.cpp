#include "recording/OutputFile.h"

#include "port/SystemError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ReaderWaitMs = 100; // how often a FIFO without a reader is tried again
constexpr int OpenFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

QString text(const char* source)
{
    return QCoreApplication::translate("OutputFile", source);
}

QByteArray procPath(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

// Opens @p path for writing, resolving the name once. An existing file is taken by an O_PATH
// descriptor that is then opened through /proc: what is checked and written is the file that
// was found, whatever the name leads to afterwards. A FIFO without a reader yet is kept as
// that O_PATH descriptor in @p fifo, to be opened through /proc again once a reader comes. A
// regular file is emptied only after it was opened and found to be one.
int openPath(const QByteArray& path, int* fifo, int* error)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int found = ::open(path.constData(), O_PATH | O_CLOEXEC);
        if (found < 0 && errno == ENOENT) {
            const int fd = ::open(path.constData(), OpenFlags | O_CREAT | O_EXCL, 0666);
            if (fd >= 0 || errno != EEXIST) {
                *error = errno;
                return fd;
            }
            continue; // created by someone else in between: take it as found
        }
        if (found < 0) {
            *error = errno;
            return -1;
        }
        const int fd = ::open(procPath(found).constData(), OpenFlags);
        *error = errno;
        struct stat st {};
        if (fd < 0) {
            if (*error == ENXIO && ::fstat(found, &st) == 0 && S_ISFIFO(st.st_mode)) {
                *fifo = found;
                *error = 0;
                return -1;
            }
            ::close(found);
            return -1;
        }
        ::close(found);
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
            *error = errno;
            ::close(fd);
            return -1;
        }
        return fd;
    }
    *error = EEXIST;
    return -1;
}

// Standard output as a descriptor of this program's own. A pipe, FIFO or terminal is opened
// again through /proc, so that its non-blocking flag stays ours: the shell that started us
// shares the original description and would find its terminal non-blocking after we exit.
// A regular file keeps the shared description, with its offset and append mode; it never
// blocks anyway. Anything else (a socket) gets the flag on the shared description, put back
// when the file is closed.
int openStandardOutput(int* restoreFlags)
{
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        const int fd = ::open("/proc/self/fd/1", OpenFlags);
        if (fd >= 0)
            return fd;
    }
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0 || S_ISREG(st.st_mode))
        return fd;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0)
        *restoreFlags = flags;
    return fd;
}

} // namespace

QString OutputFile::standardOutputName()
{
    return text(QT_TRANSLATE_NOOP("OutputFile", "standard output"));
}

std::unique_ptr<OutputFile> OutputFile::open(const QString& path, const QString& what,
                                             QString* error, qsizetype bufferLimit)
{
    return open(QFile::encodeName(path), what, error, bufferLimit);
}

std::unique_ptr<OutputFile> OutputFile::open(const QByteArray& path, const QString& what,
                                             QString* error, qsizetype bufferLimit)
{
    const bool standardOutput = path == "-";
    const QString name = standardOutput ? standardOutputName() : QFile::decodeName(path);
    int restoreFlags = -1;
    int fd = -1;
    int fifo = -1;
    int openError = 0;
    if (standardOutput) {
        fd = openStandardOutput(&restoreFlags);
        openError = errno;
    } else {
        // A FIFO nobody reads yet: its reader may come once the window is open.
        fd = openPath(path, &fifo, &openError);
    }
    if (fd < 0 && openError != 0) {
        if (error)
            *error = SystemError::systemText(openError);
        return nullptr;
    }
    std::unique_ptr<OutputFile> file(new OutputFile(fd, name, what, bufferLimit));
    file->m_restoreFlags = restoreFlags;
    file->m_fifo = fifo;
    struct stat st {};
    file->m_regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    return file;
}

OutputFile::OutputFile(int fd, QString name, QString what, qsizetype bufferLimit)
    : m_fd(fd)
    , m_name(std::move(name))
    , m_what(std::move(what))
    , m_bufferLimit(bufferLimit)
{
}

OutputFile::~OutputFile()
{
    close();
}

void OutputFile::write(QByteArrayView data)
{
    if (m_closed || failed())
        return;
    m_buffer.append(data);
    if (pending() > m_bufferLimit) {
        fail(text(QT_TRANSLATE_NOOP("OutputFile", "its reader fell more than %1 bytes behind"))
                 .arg(m_bufferLimit));
        return;
    }
    if (m_fd < 0) {
        if (!m_readerWait && QCoreApplication::instance()) {
            m_readerWait = std::make_unique<QTimer>();
            m_readerWait->setInterval(ReaderWaitMs);
            QObject::connect(m_readerWait.get(), &QTimer::timeout, m_readerWait.get(),
                             [this] { openForReader(); });
            m_readerWait->start();
        }
        return;
    }
    // While the descriptor is full, the notifier says when it takes more.
    if (!m_writable || !m_writable->isEnabled())
        drain();
}

void OutputFile::drain()
{
    while (pending() > 0) {
        const ssize_t n = ::write(m_fd, m_buffer.constData() + m_written, std::size_t(pending()));
        if (n >= 0) {
            m_written += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Keep the buffer from growing at its front as a slow reader takes it.
            if (m_written > m_buffer.size() / 2) {
                m_buffer.remove(0, m_written);
                m_written = 0;
            }
            watchWritable(true);
            return;
        }
        fail(SystemError::systemText(errno));
        return;
    }
    m_buffer.clear();
    m_written = 0;
    watchWritable(false);
    if (lostLastName())
        fail(text(QT_TRANSLATE_NOOP("OutputFile", "the file was removed")));
}

void OutputFile::openForReader()
{
    // The FIFO found at open, not whatever has its name now.
    const int fd = ::open(procPath(m_fifo).constData(), OpenFlags);
    if (fd < 0) {
        if (errno != ENXIO && errno != EINTR)
            fail(SystemError::systemText(errno));
        return;
    }
    m_fd = fd;
    ::close(m_fifo);
    m_fifo = -1;
    if (m_readerWait)
        m_readerWait->stop();
    drain();
}

void OutputFile::watchWritable(bool on)
{
    if (!m_writable) {
        if (!on || !QCoreApplication::instance())
            return;
        m_writable = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
        QObject::connect(m_writable.get(), &QSocketNotifier::activated, m_writable.get(),
                         [this] { drain(); });
    }
    m_writable->setEnabled(on);
}

bool OutputFile::lostLastName() const
{
    // On Linux a removed file stays writable while it is open, and what is written to it is
    // lost when it closes: once no name reaches it, the recording has nowhere to go. A file
    // moved to another name keeps its data and goes on.
    struct stat st {};
    return m_regular && m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink == 0;
}

void OutputFile::fail(const QString& reason)
{
    if (failed())
        return;
    m_failure = reason;
    say(text(QT_TRANSLATE_NOOP("OutputFile", "%1 to %2 stopped: %3"))
            .arg(QCoreApplication::translate("OutputFile", m_what.toUtf8().constData()), m_name,
                 reason));
    release();
}

void OutputFile::say(const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                 message.toLocal8Bit().constData());
    std::fflush(stderr);
}

void OutputFile::release()
{
    // The notifier and the timer may be the ones calling: they are stopped, not deleted.
    if (m_writable)
        m_writable->setEnabled(false);
    if (m_readerWait)
        m_readerWait->stop();
    if (m_fifo >= 0) {
        ::close(m_fifo);
        m_fifo = -1;
    }
    if (m_fd >= 0) {
        if (m_restoreFlags >= 0)
            ::fcntl(m_fd, F_SETFL, m_restoreFlags);
        ::close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
    m_written = 0;
}

bool OutputFile::close(int timeoutMs)
{
    if (m_closed)
        return !failed();
    if (!failed() && pending() > 0) {
        if (m_fd < 0 && m_fifo >= 0)
            openForReader();
        if (m_fd < 0 && !failed())
            fail(text(QT_TRANSLATE_NOOP("OutputFile", "no reader opened it")));
        const QDeadlineTimer deadline(timeoutMs);
        bool waiting = false;
        while (!failed() && pending() > 0) {
            drain();
            if (failed() || pending() == 0)
                break;
            // The program is ending, its windows gone: say why it has not ended yet.
            if (!waiting) {
                waiting = true;
                say(text(QT_TRANSLATE_NOOP("OutputFile", "%1 to %2: waiting up to %3 s for its "
                                                         "reader to take the last %4 bytes"))
                        .arg(QCoreApplication::translate("OutputFile", m_what.toUtf8().constData()),
                             m_name)
                        .arg((timeoutMs + 999) / 1000)
                        .arg(pending()));
            }
            pollfd wait{m_fd, POLLOUT, 0};
            const int ready = ::poll(&wait, 1, int(deadline.remainingTime()));
            if (ready == 0)
                fail(text(QT_TRANSLATE_NOOP("OutputFile",
                                            "its reader did not take the last %1 bytes"))
                         .arg(pending()));
            else if (ready < 0 && errno != EINTR)
                fail(SystemError::systemText(errno));
        }
    }
    if (!failed() && lostLastName())
        fail(text(QT_TRANSLATE_NOOP("OutputFile", "the file was removed")));
    m_closed = true;
    release();
    return !failed();
}
