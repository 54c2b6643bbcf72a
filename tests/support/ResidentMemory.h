#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <unistd.h>

// The process's resident memory in bytes, -1 where /proc does not tell it.
inline qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

inline double inMegabytes(qint64 bytes) {
    return double(bytes) / (1 << 20);
}
