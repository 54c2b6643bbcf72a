// SPDX-License-Identifier: GPL-3.0-or-later
#include "GIFImage.h"

#include "Exceptions.h"
#include "GifError.h"
#include "PictureFile.h"

#include <QDir>

namespace {
// Reads a whole file, raising EFOpenError "Cannot open file "<full path>". <reason>": also for a
// pipe, socket, device or directory in its place and for a file beyond the size limit, which
// are refused before anything is read, so the picture stays as it was.
QByteArray readWholeFile(const QString& path) {
    PictureFile file = readPictureFile(path);
    if (!file.read) {
        const QString fullPath = QDir::toNativeSeparators(QDir::current().absoluteFilePath(path));
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath, file.failure));
    }
    return std::move(file.contents);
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
    if (OnClear)
        OnClear();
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
