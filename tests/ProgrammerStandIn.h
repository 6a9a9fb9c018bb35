#pragma once

// A stand-in for the companion programmer that "Programar ATMEL" starts: a shell script under
// the program's name in a temporary folder, put first on PATH for as long as the stand-in
// lives. Each run leaves one file "run.<unique>" in that folder holding "argc <n>", one
// "arg <text>" line per argument and "env <value of TESTER_STANDIN_MARK>".

#include "Unit1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class ProgrammerStandIn {
public:
    enum Kind {
        Runnable,      ///< an executable script, first on PATH
        NotExecutable, ///< the script without execute permission, alone on PATH
        Absent,        ///< PATH holds only an empty folder
    };

    explicit ProgrammerStandIn(Kind kind = Runnable)
        : m_oldPath(qgetenv("PATH"))
    {
        if (!m_dir.isValid())
            qFatal("no temporary folder for the programmer stand-in");
        QByteArray path = QFile::encodeName(m_dir.path());
        if (kind != Absent)
            writeScript(kind == Runnable);
        if (kind == Runnable && !m_oldPath.isEmpty())
            path += ':' + m_oldPath;
        qputenv("PATH", path);
    }

    ~ProgrammerStandIn() { qputenv("PATH", m_oldPath); }

    ProgrammerStandIn(const ProgrammerStandIn&) = delete;
    ProgrammerStandIn& operator=(const ProgrammerStandIn&) = delete;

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
    void writeScript(bool executable)
    {
        QFile script(QDir(m_dir.path()).filePath(QLatin1String(TForm1::ProgrammerProgram)));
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
