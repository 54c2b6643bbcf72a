#include "toolkit/gif/GIFImage.h"

#include "toolkit/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

QByteArray readWholeFile(const QString& path) {
    const QString fullPath = QDir::toNativeSeparators(QDir::current().absoluteFilePath(path));
    QFile file(path);
    QString reason;
    if (QFileInfo(path).isDir())
        reason = QString::fromLocal8Bit(std::strerror(EISDIR));
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    if (!reason.isEmpty())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath, reason));
    return file.readAll();
}

void TGIFImage::LoadFromFile(const QString& path) {
    QByteArray contents = readWholeFile(path);
    data_ = std::move(contents);
    changed();
}

void TGIFImage::LoadFromData(const QByteArray& contents) {
    data_ = contents;
    changed();
}

void TGIFImage::Clear() {
    data_.clear();
    changed();
}
