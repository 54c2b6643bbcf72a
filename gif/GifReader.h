// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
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
    // The global colour table in the file's bytes, 3 bytes an entry; read where a frame is
    // drawn, so that a load makes no list of it.
    std::size_t globalColoursOffset = 0;
    int globalColourCount = 0;            // 0: none
    std::optional<QRgb> backgroundColour; // the header's background index inside the global table
    std::optional<int> loopCount;         // from a NETSCAPE2.0 or ANIMEXTS1.0 extension
    std::vector<GifFrameRecord> frames;
    // How much of the file's bytes the frames need: up to the end of the last frame's data.
    std::size_t usedBytes = 0;

    GifFrameInfo frame(std::size_t index) const;
};

// A colour table as a file's bytes hold it: entries of red, green and blue.
struct GifColourTable {
    const std::uint8_t* rgb = nullptr;
    std::size_t entries = 0;

    std::size_t size() const { return entries; }
    QRgb operator[](std::size_t at) const { return qRgb(rgb[3 * at], rgb[3 * at + 1], rgb[3 * at + 2]); }
};

// Reads the blocks of a whole file. Raises GifError: UnknownVersion, UnrecognizedExtension with
// the label, TruncatedBlock where the data ends inside an image descriptor, a local colour table
// or before a frame's code size, StrayByte for a byte where a block must begin. Image data that
// is damaged or cut short and a missing trailer are no error. 0 bytes give no frames. TooLarge
// for data of 4 GB or more, whose offsets the frame records cannot hold.
GifFile parseGif(std::span<const std::uint8_t> data);

// A frame's colour indices as a picture keeps them. Not cleared when made, since the reader
// writes every byte before anyone reads it, and a frame decoded in place with room for its last
// strings gives that room back without a copy (shrink).
class GifIndices {
public:
    GifIndices() = default;
    explicit GifIndices(std::size_t size);
    GifIndices(GifIndices&& other) noexcept
        : data_(std::exchange(other.data_, nullptr))
        , size_(std::exchange(other.size_, 0)) {}
    GifIndices& operator=(GifIndices&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    GifIndices(const GifIndices&) = delete;
    GifIndices& operator=(const GifIndices&) = delete;
    ~GifIndices() { std::free(data_); }

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t* begin() const { return data_; }
    const std::uint8_t* end() const { return data_ + size_; }
    std::uint8_t operator[](std::size_t at) const { return data_[at]; }
    std::uint8_t front() const { return data_[0]; }
    std::uint8_t back() const { return data_[size_ - 1]; }
    // Keeps the first size bytes and gives the rest back.
    void shrink(std::size_t size);

    // A plain copy, for comparisons.
    operator std::vector<std::uint8_t>() const { return {begin(), end()}; }
    friend bool operator==(const GifIndices& a, const GifIndices& b) {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const GifIndices& a, const std::vector<std::uint8_t>& b) {
        return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// The frame's colour indices inside frame.visible ∩ area, row by row; pixels that cannot be
// decoded take index 0. The rest of the frame is skipped, and decoding ends with the last row
// inside the area, so the work and memory follow the area, not the frame.
GifIndices decodeFramePixels(std::span<const std::uint8_t> data, const GifFrameInfo& frame,
                             const GifRect& area);

// Whether decodeFramePixels decodes the frame in place, with no copy of its rows: whole rows
// from its top in order, more than a few KB of them.
bool decodesInPlace(const GifFrameInfo& frame, const GifRect& area);

// Where decodeFrameRows hands a frame's rows, each once, in the order the file stores them.
class GifRowSink {
public:
    // count rows of the kept part (frame.visible ∩ area), each its width in pixels: the first
    // at row `row` of the kept part (0 is its top), each next one `step` rows further down, and
    // in indices each `stride` bytes after the one before.
    virtual void rows(int row, int step, int count, const std::uint8_t* indices, std::size_t stride) = 0;
    // Rows as above that the data does not reach: every pixel index 0.
    virtual void zeroRows(int row, int step, int count) = 0;

protected:
    ~GifRowSink() = default;
};

// Decodes the frame's pixels inside frame.visible ∩ area through a small buffer of rows and
// hands them to sink, with interlace and clipping as a cursor over the rows: the next row by its
// pass's step, the part outside the area cut, the rows outside it passed without being written.
// Gives the same indices as decodeFramePixels, with no memory of the frame's size.
void decodeFrameRows(std::span<const std::uint8_t> data, const GifFrameInfo& frame, const GifRect& area,
                     GifRowSink& sink);
// How many pixels decodeFramePixels runs through for area: the frame's rows in the order the file
// stores them, up to the last one inside the area (interlaced, that is mostly in the last pass).
// What a frame costs to decode at most, whatever part of it is kept: the rows outside the area
// cost their codes, at most one a pixel.
std::size_t decodedSpan(const GifFrameInfo& frame, const GifRect& area);
