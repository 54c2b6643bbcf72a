// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Inline: the composer and the reader ask several times a frame, and for a tiny frame the
    // calls were a measurable part of its cost.
    GifRect intersected(const GifRect& other) const {
        const int l = left > other.left ? left : other.left;
        const int t = top > other.top ? top : other.top;
        const int r = right() < other.right() ? right() : other.right();
        const int b = bottom() < other.bottom() ? bottom() : other.bottom();
        if (r <= l || b <= t)
            return {l, t, 0, 0};
        return {l, t, r - l, b - t};
    }
    bool contains(const GifRect& other) const {
        return other.left >= left && other.top >= top && other.right() <= right() &&
               other.bottom() <= bottom();
    }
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
    std::size_t localColoursOffset = 0; // the frame's own colour table in the file, 3 bytes an entry
    int localColourCount = 0;           // 0: the frame uses the global colour table
    int minimumCodeSize = 0;
    std::size_t imageDataOffset = 0; // the first sub-block's length byte
    std::size_t imageDataSize = 0;   // up to the terminator, or to the end of a cut-short file
};

// A frame as it is kept: a tenth of the frame's description, so that a file of millions of tiny
// frames costs about twice its size. What it leaves out is found in the file's bytes: the local
// colour table lies just before the code size, which lies just before the image data.
struct GifFrameRecord {
    std::uint32_t imageDataOffset = 0;
    std::uint32_t imageDataSize = 0;
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t delayCentiseconds = 0;
    std::uint8_t transparentIndex = 0;
    std::uint8_t flags = 0; // kFrame… below
    std::uint8_t minimumCodeSize = 0;

    static constexpr std::uint8_t kTableBitsMask = 0x07; // a local table of 2 << bits entries
    static constexpr std::uint8_t kLocalTable = 0x08;
    static constexpr std::uint8_t kInterlaced = 0x10;
    static constexpr std::uint8_t kTransparent = 0x20;
    static constexpr int kDisposalBitsShift = 6; // the disposal method in the top two bits, 0 to 3

    int disposal() const { return flags >> kDisposalBitsShift; }
    bool hasTransparentIndex() const { return flags & kTransparent; }
};

// The block structure of a GIF87a or GIF89a file.
struct GifFile {
    int width = 0; // the logical screen
    int height = 0;
    std::vector<QRgb> globalColours;
    std::optional<QRgb> backgroundColour; // the header's background index inside the global table
    std::optional<int> loopCount;         // from a NETSCAPE2.0 or ANIMEXTS1.0 extension
    std::vector<GifFrameRecord> frames;
    // How much of the file's bytes the frames need: up to the end of the last frame's data.
    std::size_t usedBytes = 0;

    GifFrameInfo frame(std::size_t index) const;
};

// A colour table of entries × 3 bytes (red, green, blue) at offset in a file's bytes.
std::vector<QRgb> gifColourTable(std::span<const std::uint8_t> data, std::size_t offset, std::size_t entries);

// Reads the blocks of a whole file. Raises GifError: UnknownVersion, UnrecognizedExtension with
// the label, TruncatedBlock where the data ends inside an image descriptor, a local colour table
// or before a frame's code size, StrayByte for a byte where a block must begin. Image data that
// is damaged or cut short and a missing trailer are no error. 0 bytes give no frames. TooLarge
// for data of 4 GB or more, whose offsets the frame records cannot hold.
GifFile parseGif(std::span<const std::uint8_t> data);

// The frame's colour indices inside frame.visible ∩ area, row by row; pixels that cannot be
// decoded take index 0. The rest of the frame is skipped, and decoding ends with the last row
// inside the area, so the work and memory follow the area, not the frame.
std::vector<std::uint8_t> decodeFramePixels(std::span<const std::uint8_t> data, const GifFrameInfo& frame,
                                            const GifRect& area);
// How many pixels decodeFramePixels runs through for area: the frame's rows in the order the file
// stores them, up to the last one inside the area (interlaced, that is mostly in the last pass).
// What a frame costs to decode at most, whatever part of it is kept: the rows outside the area
// cost their codes, at most one a pixel.
std::size_t decodedSpan(const GifFrameInfo& frame, const GifRect& area);
