#pragma once

// A stand-in for the companion programmer that "Programar ATMEL" starts: a shell script under
// the program's name in a temporary folder, put first on PATH for as long as the stand-in
// lives. Each run leaves one file "run.<unique>" in that folder holding "argc <n>", one
// "arg <text>" line per argument and "env <value of TESTER_STANDIN_MARK>". A Windows
// stand-in is a file starting with "MZ", and the script that records runs is `wine`.

#include "launch/Programmer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

    ~ProgrammerStandIn() { qputenv("PATH", m_oldPath); }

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
};
