// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFile.h"

#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <QDir>
#include <windows.h>
#else
#include <QFileInfo>
#endif

namespace {
#ifndef Q_OS_WIN
QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
#endif

QString tooLarge(std::int64_t size, std::int64_t limit) {
    if (size > limit)
        return QStringLiteral("File too large: %1 bytes, a picture may have at most %2").arg(size).arg(limit);
    return QStringLiteral("File too large: more than %1 bytes, the most a picture may have").arg(limit);
}

PictureFile refused(QString failure) {
    PictureFile file;
    file.failure = std::move(failure);
    return file;
}

// Reads a file whose size the system gave, in as many reads as it takes, up to one byte past the
// limit, which tells a file that grew past it while being read. readSome(buffer, bytes, failure)
// reads at most bytes and returns how many it read, 0 at the end, or -1 with the system's text in
// failure.
template <typename ReadSome>
PictureFile readUpToTheLimit(std::int64_t knownSize, std::int64_t limit, ReadSome readSome) {
    PictureFile file;
    file.contents.resize(
        qsizetype(std::min<std::int64_t>(std::max<std::int64_t>(knownSize, 0) + 1, limit + 1)));
    std::int64_t have = 0;
    while (true) {
        if (have == file.contents.size()) {
            if (have > limit)
                return refused(tooLarge(-1, limit));
            // The file grew since its size was taken: read on, in steps, up to one byte past the limit.
            file.contents.resize(
                qsizetype(std::min<std::int64_t>(have + std::max<std::int64_t>(have, 65536), limit + 1)));
        }
        QString failure;
        const std::int64_t got = readSome(file.contents.data() + have, file.contents.size() - have, failure);
        if (got < 0)
            return refused(std::move(failure));
        if (got == 0)
            break;
        have += got;
    }
    file.contents.resize(qsizetype(have));
    file.read = true;
    return file;
}

#ifdef Q_OS_WIN
// The system's own text for an error code, in the system's language, as a Windows program
// reports it; without its closing full stop and line break, which the error report puts back.
QString windowsText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, int(length)).trimmed()
                              : QStringLiteral("System error %1").arg(error);
    LocalFree(buffer);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Closes the handle on every way out.
struct Handle {
    HANDLE handle;
    ~Handle() { CloseHandle(handle); }
};
#endif

#ifdef Q_OS_UNIX
// What stands in place of a picture, for the message; empty for a regular file.
QString notRegular(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return systemText(EISDIR);
    if (S_ISFIFO(mode))
        return QStringLiteral("Is a named pipe, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("Is a socket, not a regular file");
    if (S_ISCHR(mode))
        return QStringLiteral("Is a character device, not a regular file");
    if (S_ISBLK(mode))
        return QStringLiteral("Is a block device, not a regular file");
    return QStringLiteral("Is not a regular file");
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};
#endif
} // namespace

#ifdef Q_OS_UNIX
PictureFile readPictureFile(const QString& path, std::int64_t limit) {
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a pipe waits for a writer for ever; a regular file reads the same.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        struct stat status;
        // A socket cannot be opened at all; say what it is rather than "No such device".
        if (error == ENXIO && ::stat(name.constData(), &status) == 0 && S_ISSOCK(status.st_mode))
            return refused(notRegular(status.st_mode));
        return refused(systemText(error));
    }
    const Descriptor closing{fd};
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return refused(systemText(errno));
    if (const QString what = notRegular(status.st_mode); !what.isEmpty())
        return refused(what);
    if (status.st_size > limit)
        return refused(tooLarge(status.st_size, limit));

    return readUpToTheLimit(status.st_size, limit, [fd](char* buffer, std::int64_t bytes, QString& failure) {
        while (true) {
            const ssize_t got = ::read(fd, buffer, std::size_t(bytes));
            if (got >= 0)
                return std::int64_t(got);
            if (errno != EINTR) {
                failure = systemText(errno);
                return std::int64_t(-1);
            }
        }
    });
}
#elif defined(Q_OS_WIN)
PictureFile readPictureFile(const QString& path, std::int64_t limit) {
    // A folder cannot be opened this way: the system refuses it with its own words. Writers and
    // deleters are let be, as the game's reading must not stand in their way.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return refused(windowsText(GetLastError()));
    const Handle closing{handle};
    // Reading a pipe waits for its writer, a console or device for input: only files on a disk
    // are read.
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_PIPE:
        return refused(QStringLiteral("Is a named pipe, not a regular file"));
    case FILE_TYPE_CHAR:
        return refused(QStringLiteral("Is a character device, not a regular file"));
    default:
        return refused(QStringLiteral("Is not a regular file"));
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size))
        return refused(windowsText(GetLastError()));
    if (size.QuadPart > limit)
        return refused(tooLarge(size.QuadPart, limit));

    return readUpToTheLimit(
        size.QuadPart, limit, [handle](char* buffer, std::int64_t bytes, QString& failure) {
            DWORD got = 0;
            if (!ReadFile(handle, buffer, DWORD(std::min<std::int64_t>(bytes, 1 << 30)), &got, nullptr)) {
                failure = windowsText(GetLastError());
                return std::int64_t(-1);
            }
            return std::int64_t(got);
        });
}
#else
PictureFile readPictureFile(const QString& path, std::int64_t limit) {
    const QFileInfo info(path);
    if (info.isDir())
        return refused(systemText(EISDIR));
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return refused(source.errorString());
    if (!info.isFile() || source.isSequential())
        return refused(QStringLiteral("Is not a regular file"));
    if (source.size() > limit)
        return refused(tooLarge(source.size(), limit));
    PictureFile file;
    file.contents = source.read(limit + 1);
    if (file.contents.size() > limit)
        return refused(tooLarge(-1, limit));
    file.read = true;
    return file;
}
#endif
