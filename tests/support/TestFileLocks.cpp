/*
 * Looks up in Linux's /proc what another process is blocked on; an entry that cannot be opened
 * counts as not waiting.
 */
#include "TestFileLocks.h"

#include <QFile>
#include <QList>
#include <QByteArray>

bool WaitsForFileLock(qint64 pid)
{
    // A waiter's line: "<n>: -> FLOCK  ADVISORY  WRITE <pid> <device>:<inode> 0 EOF".
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = QByteArray::number(pid);
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // simplified() folds the column padding, so the pid is field 5 of "1: -> FLOCK ADVISORY
        // WRITE 4321 ...". A lock's holder has no "->" and does not match.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields[1] == "->" && fields[2] == "FLOCK" && fields[5] == wanted)
            return true;
    }
    return false;
}

bool WaitsOnLocalSocket(qint64 pid)
{
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    return wchan.open(QIODevice::ReadOnly) && wchan.readAll().trimmed() == "unix_stream_read_generic";
}
