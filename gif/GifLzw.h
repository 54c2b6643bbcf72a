#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// How a run of the LZW decoder ended.
enum class LzwStatus {
    Ok,        // the buffer was filled; more pixels may follow
    Finished,  // the end code was read
    Truncated, // the sub-blocks ran out before the end code
    Damaged,   // a code stood where it cannot: nothing after it can be decoded
};

struct LzwResult {
    std::size_t written = 0; // pixels written into the caller's buffer
    LzwStatus status = LzwStatus::Ok;
};

// Decodes the image data of one frame: variable-width LZW codes packed into GIF sub-blocks.
// It reads on demand, so a caller can take the pixels a row at a time; a string longer than the
// room left is kept and handed out by the next read.
class LzwDecoder {
public:
    static constexpr int kMaxCodeBits = 12;
    static constexpr int kMaxCodes = 1 << kMaxCodeBits;

    // subBlocks starts at the first sub-block's length byte (after the code size byte).
    // A minimum code size outside 1 … 11 makes the data damaged from the start.
    LzwDecoder(std::span<const std::uint8_t> subBlocks, int minimumCodeSize);

    // Writes up to count pixels (colour indices) to out. Fewer only when the data ends or is
    // damaged; the status then says which, and every later read writes nothing.
    LzwResult read(std::uint8_t* out, std::size_t count);
    // Decodes up to count pixels and drops them: rows and columns nobody shows cost only the
    // codes that carry them, not a byte per pixel.
    LzwResult skip(std::size_t count) { return transfer(nullptr, count); }

private:
    // One string of the table: its prefix entry plus one byte. Kept together, so that walking a
    // string costs one load per byte.
    struct Entry {
        std::uint16_t prefix;
        std::uint16_t length;
        std::uint8_t suffix;
        std::uint8_t first;
        std::uint16_t unused; // 8 bytes an entry: indexing is a shift
    };

    // read, or skip when out is null.
    LzwResult transfer(std::uint8_t* out, std::size_t count);
    // The decoding loop, once with the writes and once without.
    template <bool kWrite> std::size_t decode(std::uint8_t* out, std::size_t written, std::size_t count);
    // Tops the bit buffer up to at least 57 bits where the data has them: 8 bytes at once while
    // they lie inside one sub-block, a byte at a time across sub-block boundaries.
    void refill(std::uint64_t& bits, int& bitCount);
    void refillAcrossBlocks(std::uint64_t& bits, int& bitCount);
    // Writes the string of code, length bytes, backwards from end, which is one past its last byte.
    void writeString(int code, std::size_t length, std::uint8_t* end) const;

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    std::size_t blockEnd_ = 0; // one past the current sub-block's last byte that the data holds
    bool dataEnded_ = false;

    std::uint64_t bits_ = 0;
    int bitCount_ = 0;

    int minimumCodeSize_ = 0;
    int clearCode_ = 0;
    int endCode_ = 0;
    int codeBits_ = 0;
    int nextFree_ = 0;
    int previous_ = -1;
    LzwStatus stopped_ = LzwStatus::Ok;

    // Left uninitialised: a decoder is made for every frame, and each entry is written before
    // it is read (the colours here, the rest as the codes add them).
    std::array<Entry, kMaxCodes> table_;

    // The tail of a string that did not fit into the last read.
    std::array<std::uint8_t, kMaxCodes> pending_; // written before it is read
    std::size_t pendingAt_ = 0;
    std::size_t pendingEnd_ = 0;
};
