// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GifReader.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Threads: each object of the codec (a picture, a composer, a contents cache together with the
// pictures loaded through it) is used by one thread at a time; the game uses them all on its
// user-interface thread. Different objects may be used on different threads at once, as a
// benchmark may: what the codec keeps outside its objects is either per thread (the LZW table,
// the row buffer and the palette kept from one frame to the next, the generations a thread
// hands out) or atomic (the counter from which each thread takes its generations, a block at a
// time), and nothing else is shared.

class GifContentsCache;

// A GIF picture held in memory: empty (no frames) or an animation read from a file's bytes.
// The block structure is read at load and the first frame of an animation decoded; every other
// frame is decoded when it is first asked for, and kept while the kept frames fit
// kDecodedBudgetBytes. The frame of a still is drawn straight from its data the first time.
// Only the frames' pixels inside the decode area are decoded, so that a picture that declares a
// screen of 65535 × 65535 costs no more than the part its owner can show.
// Of the file only the bytes up to the last frame's data are kept (a short tail such as the
// trailer stays), and pictures loaded from equal contents through one GifContentsCache share
// those bytes and their frame list: nine cells showing one piece hold it once.
class GifPicture {
public:
    // Takes a whole file's bytes. A file that is no readable GIF leaves the picture empty and
    // raises the reader's GifError (see parseGif), as does a decode area over kMaxDecodedPixels
    // (TooLarge). 0 bytes give an empty picture. Given a cache, the picture takes the contents
    // that another picture loaded through it holds, where they are equal.
    void load(QByteArray contents, GifContentsCache* cache = nullptr);
    // Empties the picture, as before its first load.
    void clear();
    bool isEmpty() const { return file().frames.empty(); }

    // The logical screen.
    int width() const { return file().width; }
    int height() const { return file().height; }

    int frameCount() const { return static_cast<int>(file().frames.size()); }
    GifFrameInfo frame(int index) const { return file().frame(static_cast<std::size_t>(index)); }
    // What frame(index) gives of these, read straight from the frame's record: a composer asks
    // for them at every frame step.
    int frameDisposal(int index) const {
        return file().frames.at(static_cast<std::size_t>(index)).disposal();
    }
    bool frameHasTransparentIndex(int index) const {
        return file().frames.at(static_cast<std::size_t>(index)).hasTransparentIndex();
    }
    // The frame's colour indices inside framePixelArea(index), row by row; decoded on first use.
    // Valid until pixels of another frame are asked for, which may drop the oldest kept ones.
    const GifIndices& framePixels(int index) const;
    // Whether the frames a composer draws are kept once decoded: only where all of them fit the
    // budget together, which spares the second loop of an animation its decoding. Where they do
    // not, keeping the latest ones would spare nothing, since a loop asks for the oldest next;
    // such frames are drawn straight from their data (decodeFrameRows), with no memory of their own.
    bool keepsDrawnFrames() const { return keepsDrawnFrames_; }
    // Whether frame index is drawn straight from its data (decodeFrameRows) rather than from
    // kept pixels: a frame the picture does not keep, or the only frame of a picture the first
    // time it is drawn. A still's canvas is mostly composed once and then shown as it is, so
    // its pixels are decoded and kept only when it is drawn again (a new size, another
    // composer); but where they are decoded in place (decodesInPlace), keeping them costs no
    // copy and they are drawn as one run, which is quicker than rows through the row buffer.
    bool drawsStraight(int index) const { return drawsStraight(index, frame(index)); }
    // The same, given frame(index), which a composer has made already.
    bool drawsStraight(int index, const GifFrameInfo& frame) const;
    // Decodes the pixels of frame (frame(index) of this picture) inside area ∩ framePixelArea(index)
    // into sink, without keeping them (decodeFrameRows); counted in framesDecoded.
    void decodeFrameRows(const GifFrameInfo& frame, const GifRect& area, GifRowSink& sink) const;
    // frame(index).visible inside the decode area: where framePixels lie on the logical screen.
    // From the frame's record, without making its GifFrameInfo.
    GifRect framePixelArea(int index) const {
        const GifFrameRecord& record = file().frames.at(static_cast<std::size_t>(index));
        return GifRect{record.left, record.top, record.width, record.height}
            .intersected({0, 0, width(), height()})
            .intersected(decodeArea_);
    }
    bool isFrameDecoded(int index) const;
    // How many frames were decoded since the picture was made, counting those decoded again
    // after they were dropped: what the frames shown have cost.
    std::uint64_t framesDecoded() const { return framesDecoded_; }

    // The part of the logical screen whose pixels are decoded: the whole screen unless the
    // picture's owner says otherwise.
    GifRect decodeArea() const { return decodeArea_; }
    // Asked at every load, before the first frame is decoded, with the new logical screen's size:
    // the part of it that can ever be shown. Unset: all of it.
    std::function<GifRect(int width, int height)> decodeAreaFor;
    // Makes the decode area cover area (clipped to the logical screen). Frames decoded for an
    // area that does not cover it are dropped and decoded again when next asked for. An area
    // larger than kMaxDecodedPixels is not taken.
    void setDecodeArea(const GifRect& area);
    // The most of a logical screen that is decoded or composed at once, a 4096 × 4096 part: a
    // picture whose decode area is larger is refused at load (GifErrorKind::TooLarge), so that
    // every user of the codec stays within a few hundred MB whatever a file declares. A view's
    // decode area, the part its panel shows, is far smaller.
    static constexpr std::size_t kMaxDecodedPixels = std::size_t(4096) * 4096;
    // How much the kept decoded frames may take together; the frame asked for last is always kept.
    // Each kept frame counts its pixels and kKeptFrameCost besides, so that millions of empty
    // frames cannot all stay kept.
    static constexpr std::size_t kDecodedBudgetBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kKeptFrameCost = 64;
    std::size_t decodedBytes() const { return decodedBytes_; }
    // What the budget counts: the kept frames' pixels and kKeptFrameCost for each.
    std::size_t decodedCost() const { return decodedBytes_ + kept_.size() * kKeptFrameCost; }
    std::size_t decodedBudget() const { return budget_; }
    // A smaller budget, for tests and the fuzzer to reach the dropping of kept frames.
    void setDecodedBudget(std::size_t bytes);
    // The frame's delay in ms, clamped (frameDelayMs).
    int frameDelay(int index) const { return frameDelayMs(frame(index).delayCentiseconds); }
    // The frame's own colour table, else the global one, where the kept bytes hold it.
    GifColourTable frameColourTable(int index) const;
    std::optional<QRgb> backgroundColour() const { return file().backgroundColour; }
    std::optional<int> loopCount() const { return file().loopCount; }
    bool hasTransparentFrame() const { return hasTransparentFrame_; }
    // The first frame's transparent colour, where its transparent index lies inside its colour
    // table: pixels of that colour in any frame are not drawn. Read once at load.
    std::optional<QRgb> keyColour() const { return keyColour_; }

    // Changes with every load and every emptying and differs between pictures, so that a
    // composer can tell that what it composed belongs to another picture.
    std::uint64_t generation() const { return generation_; }

    // The file's bytes that the picture keeps, shared with every picture that shares its contents.
    const QByteArray& keptBytes() const;

    // The bytes and the block structure of one file, shared by the pictures loaded from it.
    struct Contents {
        QByteArray data;
        GifFile file;
    };
    // The same object for every picture that shares them; null while the picture is empty.
    const std::shared_ptr<const Contents>& contents() const { return contents_; }

private:
    // Inline: every question about the frames goes through it.
    const GifFile& file() const { return contents_ ? contents_->file : emptyFile(); }
    static const GifFile& emptyFile();
    void dropDecoded();
    void dropOldestBeyondBudget(int keep) const;

    std::shared_ptr<const Contents> contents_;
    void updateKeeping();

    // The kept decoded frames by index, each with when it was decoded: one list, which a picture
    // makes only once it decodes and which costs no allocation a frame beyond its pixels.
    struct KeptFrame {
        int index = 0;
        std::uint64_t order = 0;
        GifIndices pixels;
    };
    std::vector<KeptFrame>::iterator keptAt(int index) const;
    mutable std::vector<KeptFrame> kept_;
    mutable std::size_t decodedBytes_ = 0;
    std::size_t budget_ = kDecodedBudgetBytes;
    GifRect decodeArea_;
    bool hasTransparentFrame_ = false;
    bool keepsDrawnFrames_ = true;
    mutable bool drawnStraight_ = false; // a frame was drawn straight since the load
    std::optional<QRgb> keyColour_;
    std::uint64_t generation_ = 0;
    mutable std::uint64_t framesDecoded_ = 0;
};

// Hands the pictures loaded through it one copy of equal contents. It only points to them: the
// contents go with the last picture that holds them, and it holds one entry for each different
// picture alive. Its owner keeps it for as long as pictures load through it.
class GifContentsCache {
public:
    // Contents equal to data and file where a picture loaded through the cache still holds them;
    // else new ones, made of them.
    std::shared_ptr<const GifPicture::Contents> share(QByteArray data, GifFile file);

private:
    std::vector<std::weak_ptr<const GifPicture::Contents>> live_;
};
