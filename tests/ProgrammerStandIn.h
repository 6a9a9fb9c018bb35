#pragma once

// A stand-in for the companion programmer that "Programar ATMEL" starts: a shell script under
// the program's name in a temporary folder, put first on PATH for as long as the stand-in
// lives. Each run leaves one file "run.<unique>" in that folder holding "argc <n>", one
// "arg <text>" line per argument and "env <value of TESTER_STANDIN_MARK>". A Windows
// stand-in is a file starting with "MZ", and the script that records runs is `wine`.
// Each run also lists the descriptors it was started with (descriptors()), and after hold()
// every run keeps running, and writes its record only, once release() lets it go.

#include "launch/Programmer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class ProgrammerStandIn {
public:
    enum Kind {
        Runnable,        ///< an executable script, first on PATH
        NotExecutable,   ///< the script without execute permission, alone on PATH
        Absent,          ///< PATH holds only an empty folder
        WindowsWithWine, ///< a Windows program and a recording `wine`, first on PATH
        WindowsAlone,    ///< a Windows program alone on PATH, so no Wine
    };

    explicit ProgrammerStandIn(Kind kind = Runnable)
        : m_oldPath(qgetenv("PATH"))
    {
        if (!m_dir.isValid())
            qFatal("no temporary folder for the programmer stand-in");
        QByteArray path = QFile::encodeName(m_dir.path());
        if (kind == Runnable || kind == NotExecutable)
            writeScript(QLatin1String(Programmer::ProgramName), kind == Runnable);
        if (kind == WindowsWithWine || kind == WindowsAlone)
            writeWindowsProgram();
        if (kind == WindowsWithWine)
            writeScript(QStringLiteral("wine"), true);
        if ((kind == Runnable || kind == WindowsWithWine) && !m_oldPath.isEmpty())
            path += ':' + m_oldPath;
        qputenv("PATH", path);
    }

    ~ProgrammerStandIn()
    {
        release();
        qputenv("PATH", m_oldPath);
    }

    ProgrammerStandIn(const ProgrammerStandIn&) = delete;
    ProgrammerStandIn& operator=(const ProgrammerStandIn&) = delete;

    /// Where the stand-in lies.
    QString programPath() const
    {
        return QDir(m_dir.path()).filePath(QLatin1String(Programmer::ProgramName));
    }

    /// The record of every run that has finished writing it, one list of lines per run.
    QList<QStringList> runs() const
    {
        QList<QStringList> result;
        const QDir dir(m_dir.path());
        for (const QString& name : dir.entryList({QStringLiteral("run.*")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            result << QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        }
        return result;
    }

    /// From now on each run, once it has listed its descriptors, waits for release().
    void hold()
    {
        const QByteArray fifo =
            QFile::encodeName(QDir(m_dir.path()).filePath(QStringLiteral("hold")));
        // Read and write: opening does not wait for a run, and a run's read ends only once
        // this end is closed.
        if (::mkfifo(fifo.constData(), 0600) != 0 ||
            (m_holder = ::open(fifo.constData(), O_RDWR | O_CLOEXEC)) < 0)
            qFatal("cannot make the FIFO that holds the programmer stand-in");
    }

    /// Lets every held run go on to its end.
    void release()
    {
        if (m_holder >= 0)
            ::close(m_holder);
        m_holder = -1;
    }

    /// How many runs are waiting for release().
    qsizetype held() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("held.*")}, QDir::Files).size();
    }

    /// For each run that has listed them, the descriptors above 2 it was started with, as
    /// "N -> what", leaving out the script itself, which the shell opens to read it.
    QList<QStringList> descriptors() const
    {
        static const QRegularExpression entry(QStringLiteral(" (\\d+) -> (.*)$"));
        QList<QStringList> result;
        const QDir dir(m_dir.path());
        for (const QString& name : dir.entryList({QStringLiteral("fds.*[0-9]")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QStringList held;
            for (const QString& line : QString::fromLocal8Bit(file.readAll()).split(u'\n')) {
                const QRegularExpressionMatch match = entry.match(line);
                if (match.hasMatch() && match.captured(1).toInt() > 2 &&
                    QFileInfo(match.captured(2)).path() != m_dir.path())
                    held << match.captured(1) + QStringLiteral(" -> ") + match.captured(2);
            }
            result << held;
        }
        return result;
    }

private:
    // As copied from a Windows machine: readable, not executable.
    void writeWindowsProgram()
    {
        QFile program(programPath());
        if (!program.open(QIODevice::WriteOnly) || program.write("MZ\x90\0\3\0", 6) != 6)
            qFatal("cannot write the Windows programmer stand-in");
    }

    void writeScript(const QString& name, bool executable)
    {
        QFile script(QDir(m_dir.path()).filePath(name));
        if (!script.open(QIODevice::WriteOnly | QIODevice::Text))
            qFatal("cannot write the programmer stand-in");
        // Written under a temporary name and renamed, so a reader never sees half a record.
        script.write(
            QStringLiteral("#!/bin/sh\n"
                           // Output redirected for good, so that the shell keeps no copy.
                           "exec > '%1/fds.'$$.part\n"
                           "ls -l /proc/$$/fd\n"
                           "mv '%1/fds.'$$.part '%1/fds.'$$\n"
                           "if [ -p '%1/hold' ]; then\n"
                           "  exec 3< '%1/hold'\n"
                           "  : > '%1/held.'$$\n"
                           "  read -r nothing <&3\n"
                           "  exec 3<&-\n"
                           "  rm -f '%1/held.'$$\n"
                           "fi\n"
                           "partial=$(mktemp '%1/partial.XXXXXX') || exit 1\n"
                           "{\n"
                           "  printf 'argc %s\\n' \"$#\"\n"
                           "  for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
                           "  printf 'env %s\\n' \"$TESTER_STANDIN_MARK\"\n"
                           "} > \"$partial\" && mv \"$partial\" '%1/run.'\"${partial##*.}\"\n")
                .arg(m_dir.path())
                .toUtf8());
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            permissions |= QFileDevice::ExeOwner;
        script.setPermissions(permissions);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    int m_holder = -1;
};
