#include "GifPicture.h"

#include "GifError.h"

#include <atomic>

namespace {
// Unique over all pictures, so that a composition of one is never taken for one of another.
std::uint64_t nextGeneration() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}
} // namespace

void GifPicture::clear() {
    discard();
}

void GifPicture::discard() {
    data_.clear();
    file_ = {};
    dropDecoded();
    pixels_.clear();
    decodeArea_ = {};
    hasTransparentFrame_ = false;
    generation_ = nextGeneration();
}

void GifPicture::dropDecoded() {
    for (std::optional<std::vector<std::uint8_t>>& kept : pixels_)
        kept.reset();
    decodedOrder_.clear();
    decodedBytes_ = 0;
}

void GifPicture::load(QByteArray contents) {
    discard();
    try {
        GifFile file = parseGif(bytesOf(contents));
        data_ = std::move(contents);
        file_ = std::move(file);
        pixels_.resize(file_.frames.size());
        const GifRect screen{0, 0, file_.width, file_.height};
        decodeArea_ = decodeAreaFor ? decodeAreaFor(file_.width, file_.height).intersected(screen) : screen;
        if (decodeArea_.area() > kMaxDecodedPixels)
            throw GifError(GifErrorKind::TooLarge);
        for (const GifFrameInfo& frame : file_.frames)
            hasTransparentFrame_ = hasTransparentFrame_ || frame.transparentIndex >= 0;
        if (!isEmpty())
            framePixels(0);
    } catch (...) {
        // The frames read before the error are dropped with the rest.
        discard();
        throw;
    }
}

const std::vector<std::uint8_t>& GifPicture::framePixels(int index) const {
    std::optional<std::vector<std::uint8_t>>& kept = pixels_.at(static_cast<std::size_t>(index));
    if (!kept) {
        kept = decodeFramePixels(bytesOf(data_), frame(index), decodeArea_);
        decodedBytes_ += kept->size();
        decodedOrder_.push_back(index);
        // Thousands of frames would otherwise all stay decoded; the oldest go first.
        while (decodedBytes_ > kDecodedBudgetBytes && decodedOrder_.front() != index) {
            std::optional<std::vector<std::uint8_t>>& oldest = pixels_[std::size_t(decodedOrder_.front())];
            decodedBytes_ -= oldest->size();
            oldest.reset();
            decodedOrder_.pop_front();
        }
    }
    return *kept;
}

void GifPicture::setDecodeArea(const GifRect& area) {
    const GifRect clipped = area.intersected({0, 0, file_.width, file_.height});
    if (clipped.isEmpty() || decodeArea_.contains(clipped) || clipped.area() > kMaxDecodedPixels)
        return;
    decodeArea_ = clipped;
    dropDecoded();
}

bool GifPicture::isFrameDecoded(int index) const {
    return pixels_.at(static_cast<std::size_t>(index)).has_value();
}

const std::vector<QRgb>& GifPicture::frameColours(int index) const {
    const GifFrameInfo& info = frame(index);
    return info.localColours.empty() ? file_.globalColours : info.localColours;
}
