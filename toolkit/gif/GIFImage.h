#pragma once

#include "toolkit/gif/GifReader.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A GIF picture held in memory: empty (no frames) or an animation read from a file.
// The block structure is read at load and the first frame decoded; every other frame is decoded
// when it is first asked for, and kept.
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
    // The frame's colour indices inside Frame(index).visible, row by row; decoded on first use.
    const std::vector<std::uint8_t>& FramePixels(int index) const;
    bool IsFrameDecoded(int index) const;
    // The frame's delay in ms, clamped (frameDelayMs).
    int FrameDelayMs(int index) const { return frameDelayMs(Frame(index).delayCentiseconds); }
    // The frame's own colour table, else the global one.
    const std::vector<QRgb>& FrameColours(int index) const;

    const std::vector<QRgb>& GlobalColours() const { return file_.globalColours; }
    std::optional<QRgb> BackgroundColour() const { return file_.backgroundColour; }
    std::optional<int> LoopCount() const { return file_.loopCount; }
    bool HasTransparentFrame() const;

    // Changes with every load and every emptying and differs between pictures, so that a view
    // can tell that what it composed belongs to another picture.
    std::uint64_t Generation() const { return generation_; }

    // Called after every change of the picture, for the view that shows it.
    std::function<void()> OnChange;

private:
    void discard();
    void take(QByteArray contents);
    void changed() {
        if (OnChange)
            OnChange();
    }

    QByteArray data_;
    GifFile file_;
    mutable std::vector<std::optional<std::vector<std::uint8_t>>> pixels_;
    std::uint64_t generation_ = 0;
};

// Reads a whole file, raising EFOpenError "Cannot open file "<full path>". <reason>".
QByteArray readWholeFile(const QString& path);
