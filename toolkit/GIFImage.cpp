// SPDX-License-Identifier: GPL-3.0-or-later
#include "GIFImage.h"

#include "Exceptions.h"
#include "GifError.h"
#include "PictureFile.h"

#include <QDir>

namespace {
// The file as the open tried it: expanded against the current folder. A folder removed while
// the game runs has no name any more, and the path stays as it was tried, relative: the folder's
// old name would be a guess that another folder may have taken since.
QString triedPath(const QString& path) {
    const QString currentFolder = QDir::currentPath();
    if (currentFolder.isEmpty())
        return path;
    return QDir(currentFolder).absoluteFilePath(path);
}

// Reads a whole file, raising EFOpenError "Cannot open file "<path tried>". <reason>": also for a
// pipe, socket, device or directory in its place and for a file beyond the size limit, which
// are refused before anything is read, so the picture stays as it was.
QByteArray readWholeFile(const QString& path) {
    PictureFile file = readPictureFile(path);
    if (!file.read) {
        const QString fullPath = QDir::toNativeSeparators(triedPath(path));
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
        picture_.load(std::move(contents), contentsCache_);
    } catch (const GifError& error) {
        changed();
        raiseAsToolkitError(error);
    } catch (...) {
        changed();
        throw;
    }
    changed();
}
