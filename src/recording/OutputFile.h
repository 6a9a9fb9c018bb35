#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QSocketNotifier;
class QTimer;

/**
 * A file a recording goes to: a path, or standard output for "-".
 *
 * Writing never blocks the caller. The descriptor is non-blocking; what a pipe, a FIFO or a
 * terminal does not take at once waits in a buffer that the event loop writes out as the
 * descriptor accepts it. A FIFO that has no reader yet is opened once one comes; until then
 * its data waits in the same buffer. The path is looked up once: the file found then is the
 * one written, even if the name is given to another file meanwhile.
 *
 * The first failure ends the recording: a write or the buffer's bound failing, the reader
 * going away, or the file losing its last name (a removed file takes its data with it). It is
 * said once on standard error, with the path and the reason, and failed() tells it from then
 * on; nothing more is written.
 */
class OutputFile {
public:
    /// What may wait for a slow reader before the recording is given up.
    static constexpr qsizetype DefaultBufferLimit = qsizetype(1) << 20;
    /// How long close() waits for a slow reader to take the rest.
    static constexpr int DefaultCloseTimeoutMs = 5000;

    /**
     * Opens @p path ("-" for standard output) for writing, created or emptied; @p what names
     * the recording in messages, in English and translated in the context "OutputFile" when
     * said ("the trace"). On failure returns nothing and gives the system's reason in @p error
     * (the caller says which file it could not write: it may be before the application and
     * its translations exist). The path is the file name's bytes, as the command line gave
     * them; a name given as text is encoded as the file system's (QFile::encodeName).
     */
    static std::unique_ptr<OutputFile> open(const QByteArray& path, const QString& what,
                                            QString* error,
                                            qsizetype bufferLimit = DefaultBufferLimit);
    static std::unique_ptr<OutputFile> open(const QString& path, const QString& what,
                                            QString* error,
                                            qsizetype bufferLimit = DefaultBufferLimit);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Writes @p data now, or as soon as the descriptor takes it.
    void write(QByteArrayView data);

    /**
     * Writes what is left, waiting up to @p timeoutMs for a slow reader (and saying so on
     * standard error when it has to wait), and closes the file. Returns whether everything
     * written reached it. Later writes are dropped.
     */
    bool close(int timeoutMs = DefaultCloseTimeoutMs);

    /// How standard output is named in messages.
    static QString standardOutputName();

    bool failed() const { return !m_failure.isEmpty(); }
    /// Why the recording stopped; empty while it runs.
    const QString& failure() const { return m_failure; }
    /// The path as given, or "standard output" (translated).
    const QString& name() const { return m_name; }
    /// Bytes written but not yet taken by the descriptor.
    qsizetype pending() const { return m_buffer.size() - m_written; }

private:
    OutputFile(int fd, QString name, QString what, qsizetype bufferLimit);

    /// Writes from the buffer until it is empty or the descriptor would block.
    void drain();
    /// Tries the FIFO again: a reader may have come.
    void openForReader();
    void watchWritable(bool on);
    void fail(const QString& reason);
    /// Says @p message on standard error, after the program's name.
    static void say(const QString& message);
    void release();
    bool lostLastName() const;

    int m_fd;
    int m_fifo = -1; // the FIFO, held by an O_PATH descriptor while it waits for its reader
    QString m_name;
    QString m_what;
    qsizetype m_bufferLimit;
    bool m_regular = false;
    bool m_closed = false;
    int m_restoreFlags = -1; // the shared description's flags, when they had to be changed
    QByteArray m_buffer;
    qsizetype m_written = 0; // of m_buffer
    QString m_failure;
    std::unique_ptr<QSocketNotifier> m_writable;
    std::unique_ptr<QTimer> m_readerWait;
};
