// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The largest picture file that is read: far beyond any real piece picture, small enough that
// nine cells of it fit in memory. A larger file is refused before a byte of it is read.
constexpr std::int64_t kMaxPictureFileBytes = std::int64_t(64) * 1024 * 1024;

// A picture file's whole contents, or why it cannot be read.
struct PictureFile {
    bool read = false;
    QByteArray contents;
    QString failure; // the system's text, or what the file is instead of a picture; no full stop
};

// Reads a whole regular file of at most limit bytes without ever waiting on it: a named pipe,
// socket, device or directory in its place is refused at once with a reason that says what it
// is, and a file that is, or grows while read, beyond the limit is refused as too large.
PictureFile readPictureFile(const QString& path, std::int64_t limit = kMaxPictureFileBytes);
