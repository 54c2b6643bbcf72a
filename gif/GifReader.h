#pragma once

#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A rectangle on a picture's logical screen; right and bottom are one past the last pixel.
struct GifRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    std::size_t area() const { return isEmpty() ? 0 : std::size_t(width) * std::size_t(height); }
    GifRect intersected(const GifRect& other) const;
    bool contains(const GifRect& other) const;
    friend bool operator==(const GifRect&, const GifRect&) = default;
};

constexpr int kMinFrameDelayMs = 50;
constexpr int kMaxFrameDelayMs = 10000;

// How long a frame stays on screen: its GIF delay (hundredths of a second) times 10 ms, clamped
// to 50 … 10000 ms.
int frameDelayMs(int delayCentiseconds);

// One frame as the file describes it; its pixels are decoded separately (decodeFramePixels).
struct GifFrameInfo {
    GifRect bounds;  // as the image descriptor gives it
    GifRect visible; // bounds clipped to the logical screen: the only pixels that are kept
    int delayCentiseconds = 0;
    int disposal = 0; // 0 to 3 as in GIF89a; the undefined values 4 to 7 act as 0
    int transparentIndex = -1;
    bool interlaced = false;
    std::vector<QRgb> localColours; // empty: the frame uses the global colour table
    int minimumCodeSize = 0;
    std::size_t imageDataOffset = 0; // the first sub-block's length byte
    std::size_t imageDataSize = 0;   // up to the terminator, or to the end of a cut-short file
};

// The block structure of a GIF87a or GIF89a file.
struct GifFile {
    int width = 0; // the logical screen
    int height = 0;
    std::vector<QRgb> globalColours;
    std::optional<QRgb> backgroundColour; // the header's background index inside the global table
    std::optional<int> loopCount;         // from a NETSCAPE2.0 or ANIMEXTS1.0 extension
    std::vector<GifFrameInfo> frames;
};

// Reads the blocks of a whole file. Raises GifError: UnknownVersion, UnrecognizedExtension with
// the label, TruncatedBlock where the data ends inside an image descriptor, a local colour table
// or before a frame's code size, StrayByte for a byte where a block must begin. Image data that
// is damaged or cut short and a missing trailer are no error. 0 bytes give no frames.
GifFile parseGif(std::span<const std::uint8_t> data);

// The frame's colour indices inside frame.visible ∩ area, row by row; pixels that cannot be
// decoded take index 0. The rest of the frame is skipped, and decoding ends with the last row
// inside the area, so the work and memory follow the area, not the frame.
std::vector<std::uint8_t> decodeFramePixels(std::span<const std::uint8_t> data, const GifFrameInfo& frame,
                                            const GifRect& area);
