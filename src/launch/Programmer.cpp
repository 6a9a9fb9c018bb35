#include "launch/Programmer.h"

#include "launch/DetachedStart.h"
#include "port/SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Programmer {

namespace {

QString failure(const QString& reason)
{
    return QCoreApplication::translate("Programmer", "Could not start \"%1\": %2")
        .arg(QLatin1String(ProgramName), reason);
}

QString systemReason(int error)
{
    return SystemError::text(error);
}

// An empty entry would mean the current directory and a relative one a directory below it;
// neither says where a program comes from, so only absolute entries are searched.
QStringList absoluteEntries(const QString& searchPath)
{
    QStringList dirs;
    for (const QString& entry : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            dirs << entry;
    }
    return dirs;
}

bool isWindowsProgram(const QString& file)
{
    QFile program(file);
    return program.open(QIODevice::ReadOnly) && program.read(2) == "MZ";
}

QString findWine(const QStringList& dirs)
{
    for (const QString& dir : dirs) {
        const QFileInfo wine{QDir(dir), QStringLiteral("wine")};
        if (wine.isFile() && wine.isExecutable())
            return wine.absoluteFilePath();
    }
    return {};
}

} // namespace

Command find(const QString& ownDir, const QString& searchPath)
{
    const QStringList pathDirs = absoluteEntries(searchPath);
    QStringList dirs = pathDirs;
    if (QDir::isAbsolutePath(ownDir))
        dirs.prepend(ownDir);

    for (const QString& dir : dirs) {
        const QFileInfo candidate{QDir(dir), QLatin1String(ProgramName)};
        if (!candidate.isFile())
            continue;
        const QString file = candidate.absoluteFilePath();
        if (isWindowsProgram(file)) {
            const QString wine = findWine(pathDirs);
            if (wine.isEmpty())
                return {{},
                        {},
                        failure(QCoreApplication::translate(
                            "Programmer", "it is a Windows program and Wine was not found (to "
                                          "run it: sudo apt install wine)"))};
            return {wine, {file}, {}};
        }
        if (!candidate.isExecutable())
            return {{}, {}, failure(systemReason(EACCES))};
        return {file, {}, {}};
    }
    return {{}, {}, failure(systemReason(ENOENT))};
}

void start(const Command& command)
{
    if (command.program.isEmpty())
        throw std::runtime_error(command.failure.toStdString());
    // No shell and no arguments of its own; the programmer inherits the tester's environment
    // (but not a port grant that a --direct tester holds) and runs on its own, so the window
    // never waits for it.
    if (const int error = startDetachedWithoutPortGrant(command.program, command.arguments))
        throw std::runtime_error(failure(systemReason(error)).toStdString());
}

void launch()
{
    start(find(QCoreApplication::applicationDirPath(), qEnvironmentVariable("PATH")));
}

} // namespace Programmer
