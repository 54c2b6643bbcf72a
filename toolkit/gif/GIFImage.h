#pragma once

#include "toolkit/gif/GifReader.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// A GIF picture held in memory: empty (no frames) or an animation read from a file.
// The block structure is read at load and the first frame decoded; every other frame is decoded
// when it is first asked for, and kept while the kept frames fit kDecodedBudgetBytes.
// Only the frames' pixels inside the decode area are decoded, so that a picture that declares a
// screen of 65535 × 65535 costs no more than the part a view can show.
class TGIFImage {
public:
    // Reads the file anew, whole, and closes it. Raises EFOpenError when it cannot be opened;
    // the picture is then unchanged. Once the file is open the previous picture is gone: a file
    // that is no readable GIF leaves the picture empty and raises the reader's error
    // (see parseGif). A file of 0 bytes gives an empty picture.
    void LoadFromFile(const QString& path);
    // The same for a picture already in memory, such as one built into the program.
    void LoadFromData(const QByteArray& contents);
    void Clear();
    bool Empty() const { return file_.frames.empty(); }

    // The logical screen.
    int Width() const { return file_.width; }
    int Height() const { return file_.height; }

    int FrameCount() const { return static_cast<int>(file_.frames.size()); }
    const GifFrameInfo& Frame(int index) const { return file_.frames.at(static_cast<std::size_t>(index)); }
    // The frame's colour indices inside FramePixelArea(index), row by row; decoded on first use.
    // Valid until pixels of another frame are asked for, which may drop the oldest kept ones.
    const std::vector<std::uint8_t>& FramePixels(int index) const;
    // Frame(index).visible inside the decode area: where FramePixels lie on the logical screen.
    GifRect FramePixelArea(int index) const { return Frame(index).visible.intersected(decodeArea_); }
    bool IsFrameDecoded(int index) const;

    // The part of the logical screen whose pixels are decoded: the whole screen unless the
    // picture's owner says otherwise.
    GifRect DecodeArea() const { return decodeArea_; }
    // Asked at every load, before the first frame is decoded, with the new logical screen's size:
    // the part of it that can ever be shown. Unset: all of it.
    std::function<GifRect(int width, int height)> DecodeAreaFor;
    // Makes the decode area cover area (clipped to the logical screen). Frames decoded for an
    // area that does not cover it are dropped and decoded again when next asked for.
    void SetDecodeArea(const GifRect& area);
    // How much the kept decoded frames may take together; the frame asked for last is always kept.
    static constexpr std::size_t kDecodedBudgetBytes = 4 * 1024 * 1024;
    std::size_t DecodedBytes() const { return decodedBytes_; }
    // The frame's delay in ms, clamped (frameDelayMs).
    int FrameDelayMs(int index) const { return frameDelayMs(Frame(index).delayCentiseconds); }
    // The frame's own colour table, else the global one.
    const std::vector<QRgb>& FrameColours(int index) const;

    const std::vector<QRgb>& GlobalColours() const { return file_.globalColours; }
    std::optional<QRgb> BackgroundColour() const { return file_.backgroundColour; }
    std::optional<int> LoopCount() const { return file_.loopCount; }
    bool HasTransparentFrame() const { return hasTransparentFrame_; }

    // Changes with every load and every emptying and differs between pictures, so that a view
    // can tell that what it composed belongs to another picture.
    std::uint64_t Generation() const { return generation_; }

    // Called after every change of the picture, for the view that shows it.
    std::function<void()> OnChange;

private:
    void discard();
    void take(QByteArray contents);
    void dropDecoded();
    void changed() {
        if (OnChange)
            OnChange();
    }

    QByteArray data_;
    GifFile file_;
    mutable std::vector<std::optional<std::vector<std::uint8_t>>> pixels_;
    mutable std::deque<int> decodedOrder_; // the kept frames, the oldest decoded first
    mutable std::size_t decodedBytes_ = 0;
    GifRect decodeArea_;
    bool hasTransparentFrame_ = false;
    std::uint64_t generation_ = 0;
};

// Reads a whole file, raising EFOpenError "Cannot open file "<full path>". <reason>".
QByteArray readWholeFile(const QString& path);
