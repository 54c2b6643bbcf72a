#include "GIFImage.h"

#include "Exceptions.h"
#include "GifError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {
// Reads a whole file, raising EFOpenError "Cannot open file "<full path>". <reason>".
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

// The reader's errors as the toolkit's exceptions: a cut-off block is the stream's read error.
[[noreturn]] void raiseAsToolkitError(const GifError& error) {
    if (error.kind() == GifErrorKind::TruncatedBlock)
        throw EReadError(gifErrorMessage(error));
    throw EInvalidGraphicOperation(gifErrorMessage(error));
}
} // namespace

void TGIFImage::LoadFromFile(const QString& path) {
    take(readWholeFile(path));
}

void TGIFImage::LoadFromData(const QByteArray& contents) {
    take(contents);
}

void TGIFImage::Clear() {
    picture_.clear();
    changed();
}

void TGIFImage::take(QByteArray contents) {
    try {
        picture_.load(std::move(contents));
    } catch (const GifError& error) {
        changed();
        raiseAsToolkitError(error);
    } catch (...) {
        changed();
        throw;
    }
    changed();
}
