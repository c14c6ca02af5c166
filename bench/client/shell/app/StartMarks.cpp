/*
 * Prints a clock reading and a library count for the parent process; the clock is read first, so
 * scanning the maps does not lengthen the reported time.
 */
#include "StartMarks.h"

#include <QFile>
#include <QSet>

#include <cstdio>
#include <time.h>

long long StartMarks::MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int StartMarks::LoadedObjects()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> objects;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        // An object usually has several mappings, one line each; the set counts its path once.
        if (slash >= 0 && line.contains(".so"))
            objects.insert(line.mid(slash));
    }
    return int(objects.size());
}

void StartMarks::Print()
{
    const long long shown = MonotonicNs();
    std::printf("shown %lld\nobjects %d\n", shown, LoadedObjects());
    std::fflush(stdout);
}
