/*
 * Loads a GIF picture from a file or from memory and decodes its frames on demand. Both loads go
 * through take(), which empties the picture, parses the block structure, keeps the bytes and
 * decodes frame 0. FramePixels() decodes later frames from those kept bytes, so data_, file_ and
 * pixels_ have to change together.
 */
#include "toolkit/gif/GIFImage.h"

#include "toolkit/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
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

namespace {
// Unique over all pictures, so that a composition of one is never taken for one of another.
std::uint64_t nextGeneration() {
    static std::atomic<std::uint64_t> counter{0};
    // Counts from 1, as 0 is the generation of a picture neither loaded nor cleared yet.
    return ++counter;
}

std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}
} // namespace

void TGIFImage::LoadFromFile(const QString& path) {
    // Read before take() discards anything, so a file that cannot be opened costs nothing of the
    // old picture.
    QByteArray contents = readWholeFile(path);
    take(std::move(contents));
}

void TGIFImage::LoadFromData(const QByteArray& contents) {
    take(contents);
}

void TGIFImage::Clear() {
    discard();
    changed();
}

void TGIFImage::discard() {
    data_.clear();
    file_ = {};
    pixels_.clear();
    generation_ = nextGeneration();
}

void TGIFImage::take(QByteArray contents) {
    discard();
    try {
        GifFile file = parseGif(bytesOf(contents));
        data_ = std::move(contents);
        file_ = std::move(file);
        // One empty slot per frame; FramePixels() indexes with at(), so the slots must exist
        // before frame 0 is decoded.
        pixels_.resize(file_.frames.size());
        if (!Empty())
            FramePixels(0);
    } catch (...) {
        // The frames read before the error are dropped with the rest.
        discard();
        // The view hears of the emptied picture before the error travels on to the caller.
        changed();
        throw;
    }
    changed();
}

const std::vector<std::uint8_t>& TGIFImage::FramePixels(int index) const {
    std::optional<std::vector<std::uint8_t>>& kept = pixels_.at(static_cast<std::size_t>(index));
    // A decode that throws leaves the slot empty, so the next call tries again.
    if (!kept)
        kept = decodeFramePixels(bytesOf(data_), Frame(index));
    return *kept;
}

bool TGIFImage::IsFrameDecoded(int index) const {
    return pixels_.at(static_cast<std::size_t>(index)).has_value();
}

const std::vector<QRgb>& TGIFImage::FrameColours(int index) const {
    const GifFrameInfo& frame = Frame(index);
    return frame.localColours.empty() ? file_.globalColours : frame.localColours;
}

bool TGIFImage::HasTransparentFrame() const {
    for (const GifFrameInfo& frame : file_.frames)
        if (frame.transparentIndex >= 0)
            return true;
    return false;
}
