#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

/**
 * Turns SIGTERM, SIGINT and SIGHUP into a signal of the event loop, so that a logout, a kill
 * or Ctrl+C ends the program as its own close button does, with its files finished.
 *
 * The handler only writes the signal's number to a pipe; the event loop reads it. It may be
 * made before the QCoreApplication, so that a signal during the start-up is kept: the event
 * loop then reads the pipe from listen() on. Only one may exist at a time; the default actions
 * come back when it goes.
 */
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    /// The first signal caught; 0 while none has come, or none has been read yet.
    int caught() const { return m_caught; }

    /// Has the event loop read the pipe; made once the QCoreApplication exists. Done by the
    /// constructor when it does already.
    void listen();

    /// Reads what is in the pipe now, and emits received() for each signal in it.
    void poll();

signals:
    void received(int signal);

private:
    void readPipe();

    int m_readFd = -1;
    int m_writeFd = -1;
    int m_caught = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
