// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <iterator>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

// What the system says when a picture file cannot be opened, without the closing full stop that
// the error report adds: on Windows the system's own message for the error code, in the system's
// language (under Wine, Wine's wording), so that a text of Qt's or of the C library shows up as
// a difference.
namespace system_errors {
#ifdef Q_OS_WIN
inline QString windowsMessage(DWORD code) {
    wchar_t buffer[512];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        code, 0, buffer, DWORD(std::size(buffer)), nullptr);
    QString text = QString::fromWCharArray(buffer, int(length)).trimmed();
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}
inline QString fileNotFound() {
    return windowsMessage(ERROR_FILE_NOT_FOUND);
}
inline QString folderNotFound() {
    return windowsMessage(ERROR_PATH_NOT_FOUND);
}
// A folder opened as a file is refused.
inline QString isAFolder() {
    return windowsMessage(ERROR_ACCESS_DENIED);
}
#else
inline QString fileNotFound() {
    return QStringLiteral("No such file or directory");
}
inline QString folderNotFound() {
    return QStringLiteral("No such file or directory");
}
inline QString isAFolder() {
    return QStringLiteral("Is a directory");
}
#endif
} // namespace system_errors
