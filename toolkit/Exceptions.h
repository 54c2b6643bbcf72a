// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The errors a handler can raise. Only their message reaches the user, through the
// application's error report; the classes tell the kinds apart for callers and tests.
class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : message_(std::move(message))
        , utf8_(message_.toUtf8()) {}
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A file could not be opened: "Cannot open file "<full path>". <system's reason>"; the path stays
// relative when the current folder has no name (removed).
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A stream ended where more bytes were needed.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A picture's data could not be understood.
class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};
