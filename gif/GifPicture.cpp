// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifPicture.h"

#include "GifError.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace {
// Below this, what follows a picture's last frame is kept with it rather than copied away.
constexpr std::size_t kDroppedTailBytes = 64 * 1024;

// Unique over all pictures, so that a composition of one is never taken for one of another.
std::uint64_t nextGeneration() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

// The contents some picture still holds, so that a load of equal bytes takes them instead of a
// copy. Pictures live on the user-interface thread, so the list needs no lock; it holds as many
// entries as there are different pictures alive.
std::vector<std::weak_ptr<const GifPicture::Contents>>& liveContents() {
    static std::vector<std::weak_ptr<const GifPicture::Contents>> contents;
    return contents;
}

std::shared_ptr<const GifPicture::Contents> sharedContents(QByteArray data, GifFile file) {
    std::vector<std::weak_ptr<const GifPicture::Contents>>& live = liveContents();
    std::erase_if(live,
                  [](const std::weak_ptr<const GifPicture::Contents>& entry) { return entry.expired(); });
    for (const std::weak_ptr<const GifPicture::Contents>& entry : live) {
        std::shared_ptr<const GifPicture::Contents> held = entry.lock();
        // The bytes up to the last frame's data give all of the block structure but a loop
        // count that follows the last frame.
        if (held && held->data.size() == data.size() && held->file.loopCount == file.loopCount &&
            held->data == data)
            return held;
    }
    auto made =
        std::make_shared<const GifPicture::Contents>(GifPicture::Contents{std::move(data), std::move(file)});
    live.push_back(made);
    return made;
}

const GifFile& emptyFile() {
    static const GifFile file;
    return file;
}

const QByteArray& emptyBytes() {
    static const QByteArray bytes;
    return bytes;
}
} // namespace

const GifFile& GifPicture::file() const {
    return contents_ ? contents_->file : emptyFile();
}

const QByteArray& GifPicture::keptBytes() const {
    return contents_ ? contents_->data : emptyBytes();
}

void GifPicture::clear() {
    discard();
}

void GifPicture::discard() {
    contents_.reset();
    dropDecoded();
    decodeArea_ = {};
    hasTransparentFrame_ = false;
    keepsDrawnFrames_ = true;
    keyColour_.reset();
    generation_ = nextGeneration();
}

void GifPicture::dropDecoded() {
    pixels_.clear();
    decodedOrder_.clear();
    oldestDecoded_ = 0;
    decodedBytes_ = 0;
    coloursFrame_ = -1;
    coloursOfFrame_.clear();
}

void GifPicture::load(QByteArray contents) {
    discard();
    try {
        GifFile file = parseGif(bytesOf(contents));
        // What follows the last frame's data (padding, comments) is never read again. A short
        // tail, such as the trailer, stays: dropping it would copy the whole file.
        const std::size_t tail =
            std::size_t(contents.size()) - std::min(file.usedBytes, std::size_t(contents.size()));
        if (tail > kDroppedTailBytes && tail > std::size_t(contents.size()) / 8) {
            contents.truncate(qsizetype(file.usedBytes));
            contents.squeeze();
        }
        for (const GifFrameRecord& frame : file.frames)
            hasTransparentFrame_ = hasTransparentFrame_ || frame.hasTransparentIndex();
        contents_ = sharedContents(std::move(contents), std::move(file));
        const GifRect screen{0, 0, width(), height()};
        decodeArea_ = decodeAreaFor ? decodeAreaFor(width(), height()).intersected(screen) : screen;
        if (decodeArea_.area() > kMaxDecodedPixels)
            throw GifError(GifErrorKind::TooLarge);
        updateKeeping();
        if (!isEmpty()) {
            const int transparent = frame(0).transparentIndex;
            const std::vector<QRgb>& table = frameColours(0);
            if (transparent >= 0 && std::size_t(transparent) < table.size())
                keyColour_ = table[std::size_t(transparent)];
            framePixels(0);
        }
    } catch (...) {
        // The frames read before the error are dropped with the rest.
        discard();
        throw;
    }
}

const GifIndices& GifPicture::framePixels(int index) const {
    if (const auto kept = pixels_.find(index); kept != pixels_.end())
        return kept->second;
    GifIndices& decoded =
        pixels_.emplace(index, decodeFramePixels(bytesOf(keptBytes()), frame(index), decodeArea_))
            .first->second;
    decodedBytes_ += decoded.size();
    ++framesDecoded_;
    decodedOrder_.push_back(index);
    dropOldestBeyondBudget(index);
    return decoded;
}

void GifPicture::decodeFrameRows(int index, const GifRect& area, GifRowSink& sink) const {
    const GifFrameInfo info = frame(index);
    ++framesDecoded_;
    ::decodeFrameRows(bytesOf(keptBytes()), info, info.visible.intersected(decodeArea_).intersected(area),
                      sink);
}

void GifPicture::updateKeeping() {
    // Counted as the budget counts them, up to the first frame past it.
    std::size_t cost = 0;
    keepsDrawnFrames_ = true;
    for (const GifFrameRecord& record : file().frames) {
        const GifRect bounds{record.left, record.top, record.width, record.height};
        cost += bounds.intersected(decodeArea_).area() + kKeptFrameCost;
        if (cost > budget_) {
            keepsDrawnFrames_ = false;
            return;
        }
    }
}

void GifPicture::dropOldestBeyondBudget(int keep) const {
    // Thousands of frames would otherwise all stay decoded; the oldest go first.
    while (oldestDecoded_ < decodedOrder_.size() && decodedOrder_[oldestDecoded_] != keep &&
           decodedCost() > budget_) {
        const auto oldest = pixels_.find(decodedOrder_[oldestDecoded_++]);
        decodedBytes_ -= oldest->second.size();
        pixels_.erase(oldest);
    }
    // The dropped entries go once they are half the list, so that it stays within twice the kept.
    if (oldestDecoded_ > decodedOrder_.size() / 2) {
        decodedOrder_.erase(decodedOrder_.begin(), decodedOrder_.begin() + std::ptrdiff_t(oldestDecoded_));
        oldestDecoded_ = 0;
    }
}

void GifPicture::setDecodedBudget(std::size_t bytes) {
    budget_ = bytes;
    updateKeeping();
    if (oldestDecoded_ < decodedOrder_.size())
        dropOldestBeyondBudget(decodedOrder_.back());
}

void GifPicture::setDecodeArea(const GifRect& area) {
    const GifRect clipped = area.intersected({0, 0, width(), height()});
    if (clipped.isEmpty() || decodeArea_.contains(clipped) || clipped.area() > kMaxDecodedPixels)
        return;
    decodeArea_ = clipped;
    dropDecoded();
    updateKeeping();
}

bool GifPicture::isFrameDecoded(int index) const {
    if (index < 0 || index >= frameCount())
        throw std::out_of_range("GifPicture::isFrameDecoded");
    return pixels_.contains(index);
}

const std::vector<QRgb>& GifPicture::frameColours(int index) const {
    const GifFrameInfo info = frame(index);
    if (info.localColourCount == 0)
        return file().globalColours;
    if (coloursFrame_ != index) {
        coloursOfFrame_ =
            gifColourTable(bytesOf(keptBytes()), info.localColoursOffset, std::size_t(info.localColourCount));
        coloursFrame_ = index;
    }
    return coloursOfFrame_;
}
