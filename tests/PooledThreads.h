#pragma once

// How many threads of Qt's global pool this process has. Qt names them so, and keeps each for
// half a minute after its last task: a count of 0 says that nothing painted in the process so
// far handed work to the pool.

#include <QDir>
#include <QFile>

inline int pooledThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}
