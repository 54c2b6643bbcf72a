// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifPicture.h"

#include "GifError.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace {
// Below this, what follows a picture's last frame is kept with it rather than copied away.
constexpr std::size_t kDroppedTailBytes = 64 * 1024;

// Unique over all pictures on every thread, so that a composition of one is never taken for one
// of another. Each thread takes them a block at a time from the shared counter, so that a load
// costs no atomic operation (about 1 % of a tiny picture's load and composition); 0 is no
// picture's.
std::uint64_t nextGeneration() {
    constexpr std::uint64_t kBlock = 1 << 16;
    static std::atomic<std::uint64_t> taken{0};
    thread_local std::uint64_t next = 0;
    thread_local std::uint64_t end = 0;
    if (next == end) {
        next = taken.fetch_add(kBlock, std::memory_order_relaxed) + 1;
        end = next + kBlock - 1;
    }
    return next++;
}

std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

const QByteArray& emptyBytes() {
    static const QByteArray bytes;
    return bytes;
}
} // namespace

std::shared_ptr<const GifPicture::Contents> GifContentsCache::share(QByteArray data, GifFile file) {
    std::erase_if(live_,
                  [](const std::weak_ptr<const GifPicture::Contents>& entry) { return entry.expired(); });
    for (const std::weak_ptr<const GifPicture::Contents>& entry : live_) {
        std::shared_ptr<const GifPicture::Contents> held = entry.lock();
        // The bytes up to the last frame's data give all of the block structure but a loop
        // count that follows the last frame.
        if (held && held->data.size() == data.size() && held->file.loopCount == file.loopCount &&
            held->data == data)
            return held;
    }
    auto made =
        std::make_shared<const GifPicture::Contents>(GifPicture::Contents{std::move(data), std::move(file)});
    live_.push_back(made);
    return made;
}

const GifFile& GifPicture::emptyFile() {
    static const GifFile file;
    return file;
}

const QByteArray& GifPicture::keptBytes() const {
    return contents_ ? contents_->data : emptyBytes();
}

void GifPicture::clear() {
    contents_.reset();
    dropDecoded();
    decodeArea_ = {};
    hasTransparentFrame_ = false;
    keepsDrawnFrames_ = true;
    drawnStraight_ = false;
    keyColour_.reset();
    generation_ = nextGeneration();
}

void GifPicture::dropDecoded() {
    kept_.clear();
    decodedBytes_ = 0;
}

void GifPicture::load(QByteArray contents, GifContentsCache* cache) {
    clear();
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
        contents_ = cache ? cache->share(std::move(contents), std::move(file))
                          : std::make_shared<const Contents>(Contents{std::move(contents), std::move(file)});
        const GifRect screen{0, 0, width(), height()};
        decodeArea_ = decodeAreaFor ? decodeAreaFor(width(), height()).intersected(screen) : screen;
        if (decodeArea_.area() > kMaxDecodedPixels)
            throw GifError(GifErrorKind::TooLarge);
        updateKeeping();
        if (!isEmpty()) {
            const GifFrameRecord& first = contents_->file.frames.front();
            if (first.hasTransparentIndex()) {
                const GifColourTable table = frameColourTable(0);
                if (std::size_t(first.transparentIndex) < table.size())
                    keyColour_ = table[std::size_t(first.transparentIndex)];
            }
            // A picture of one frame draws it straight from its data when first composed
            // (drawsStraight): the canvas then holds all it shows.
            if (frameCount() > 1)
                framePixels(0);
        }
    } catch (...) {
        // The frames read before the error are dropped with the rest.
        clear();
        throw;
    }
}

std::vector<GifPicture::KeptFrame>::iterator GifPicture::keptAt(int index) const {
    return std::lower_bound(kept_.begin(), kept_.end(), index,
                            [](const KeptFrame& kept, int wanted) { return kept.index < wanted; });
}

const GifIndices& GifPicture::framePixels(int index) const {
    auto at = keptAt(index);
    if (at != kept_.end() && at->index == index)
        return at->pixels;
    GifIndices decoded = decodeFramePixels(bytesOf(keptBytes()), frame(index), decodeArea_);
    decodedBytes_ += decoded.size();
    ++framesDecoded_;
    at = kept_.insert(at, KeptFrame{index, framesDecoded_, std::move(decoded)});
    if (decodedCost() > budget_) {
        dropOldestBeyondBudget(index);
        at = keptAt(index);
    }
    return at->pixels;
}

void GifPicture::decodeFrameRows(const GifFrameInfo& info, const GifRect& area, GifRowSink& sink) const {
    ++framesDecoded_;
    drawnStraight_ = true;
    ::decodeFrameRows(bytesOf(keptBytes()), info, info.visible.intersected(decodeArea_).intersected(area),
                      sink);
}

bool GifPicture::drawsStraight(int index, const GifFrameInfo& frame) const {
    if (isFrameDecoded(index))
        return false;
    if (!keepsDrawnFrames_)
        return true;
    return !drawnStraight_ && frameCount() == 1 && !decodesInPlace(frame, decodeArea_);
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
    // Thousands of frames would otherwise all stay decoded; the oldest go first. Only a picture
    // asked for frames that do not all fit comes here (a composer draws those straight), so that
    // looking for the oldest among the kept ones is rare.
    while (kept_.size() > 1 && decodedCost() > budget_) {
        auto oldest = kept_.end();
        for (auto at = kept_.begin(); at != kept_.end(); ++at)
            if (at->index != keep && (oldest == kept_.end() || at->order < oldest->order))
                oldest = at;
        decodedBytes_ -= oldest->pixels.size();
        kept_.erase(oldest);
    }
}

void GifPicture::setDecodedBudget(std::size_t bytes) {
    budget_ = bytes;
    updateKeeping();
    if (!kept_.empty()) {
        const auto newest =
            std::max_element(kept_.begin(), kept_.end(),
                             [](const KeptFrame& a, const KeptFrame& b) { return a.order < b.order; });
        dropOldestBeyondBudget(newest->index);
    }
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
    const auto at = keptAt(index);
    return at != kept_.end() && at->index == index;
}

GifColourTable GifPicture::frameColourTable(int index) const {
    // The record says whether there is a local table; only then is the frame's GifFrameInfo made.
    const std::uint8_t* bytes = bytesOf(keptBytes()).data();
    if (!(file().frames.at(std::size_t(index)).flags & GifFrameRecord::kLocalTable))
        return {bytes + file().globalColoursOffset, std::size_t(file().globalColourCount)};
    const GifFrameInfo info = frame(index);
    return {bytes + info.localColoursOffset, std::size_t(info.localColourCount)};
}
