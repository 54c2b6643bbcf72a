// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GifFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// How a run of the LZW decoder ended.
enum class LzwStatus {
    Ok,        // the wanted pixels are there; more may follow
    Finished,  // the end code was read
    Truncated, // the sub-blocks ran out before the end code
    Damaged,   // a code stood where it cannot: nothing after it can be decoded
};

struct LzwResult {
    std::size_t written = 0; // pixels in the caller's buffer, counting those already there
    LzwStatus status = LzwStatus::Ok;
};

// Decodes the image data of one frame: variable-width LZW codes packed into GIF sub-blocks.
// The sub-blocks' contents are copied into one buffer (a window of up to 64 KB at a time) with a
// few bytes to spare, so that the codes are read 8 bytes at a time without a test for a block's
// end. Strings are written whole, 8 bytes at a time, so a run writes past the wanted pixels: see
// decode.
class LzwDecoder {
public:
    // A string's last 8-byte store may reach this many bytes past its end.
    static constexpr std::size_t kOvershoot = 7;
    // The longest string a code can stand for.
    static constexpr std::size_t kMaxString = gif_format::kMaxCodes;
    // Room past the wanted pixels that lets a run write every string whole: a block of strings,
    // the last with its overshoot. A block takes as many codes as 56 bits hold, and a code of w
    // bits names a string of at most 1 << w bytes, so that a block writes at most four of the
    // longest strings (12-bit codes); room for six is kept.
    static constexpr std::size_t kSlack = 6 * kMaxString + kOvershoot;

    // subBlocks starts at the first sub-block's length byte (after the code size byte); a zero
    // length or the end of the span ends the data. A minimum code size outside 1 … 11 makes the
    // data damaged from the start.
    LzwDecoder(std::span<const std::uint8_t> subBlocks, int minimumCodeSize);
    ~LzwDecoder();
    LzwDecoder(const LzwDecoder&) = delete;
    LzwDecoder& operator=(const LzwDecoder&) = delete;

    // Decodes strings to out, after the written pixels already there, until at least want pixels
    // are there or the data stops (the status then says why, and every later run adds nothing).
    // Where pixels are wanted (written < want), capacity must be at least want + kSlack: strings
    // are written whole, the last block's past want, and those pixels belong to the next run.
    // Nothing is written at or beyond capacity. Bytes written past the returned count are 0 or
    // pixels of the next string.
    LzwResult decode(std::uint8_t* out, std::size_t written, std::size_t want, std::size_t capacity);
    // Passes up to count pixels without writing them, a code at a time: what rows nobody shows
    // cost is the codes that give them, not their pixels. Returns how many were passed, fewer
    // only where the data stops. Of a string that runs past them, the rest is written first by
    // the next decode.
    std::size_t skip(std::size_t count);

private:
    // The table and the bits while skip and the decoding loop read codes (in GifLzw.cpp).
    struct Cursor;
    // The decoding loop up to want pixels, with room for a block of strings past them.
    struct Run;
    // Runs the decoding loop; returns the pixels written.
    std::size_t run(std::uint8_t* out, std::size_t written, std::size_t want);
    // Moves the codes from from on to the front of the window and fills the rest of it with the
    // next sub-blocks' contents.
    void fillWindow(std::size_t from);
    // The rest of the string that skip left, written from out + written up to capacity; returns
    // the new count.
    std::size_t writeSkippedRest(std::uint8_t* out, std::size_t written, std::size_t capacity);

    std::span<const std::uint8_t> source_;
    std::size_t sourcePosition_ = 0; // in source_: the next length byte or content byte
    std::size_t blockLeft_ = 0;      // content bytes of the current sub-block not yet copied
    bool sourceEnded_ = false;

    // The table's layout and why it is so: docs/design.md, "Why the LZW decoder is shaped as it is".
    struct Workspace {
        std::array<std::uint64_t, gif_format::kMaxCodes + 1> chunks;
        std::array<std::uint32_t, gif_format::kMaxCodes + 16> meta;
        int colours = 0;                        // the leading entries that hold their single colour
        int markedFrom = gif_format::kMaxCodes; // from here on every entry is empty (kEmptyEntry)
        std::vector<std::uint8_t> codes;        // a window of the sub-blocks' contents, then zero bytes
    };
    // Empties the entries from to to, and up to fifteen after them.
    static void markEmpty(std::uint32_t* meta, std::size_t from, std::size_t to);
    static constexpr std::uint32_t kFirstMask = 0xff;
    static constexpr int kPrefixShift = 8;
    static constexpr std::uint32_t kPrefixMask = 0xfff;
    static constexpr int kLengthShift = 20;
    static constexpr std::uint32_t kLengthOne = std::uint32_t(1) << kLengthShift;
    // The word of an empty entry, one that holds no string: the clear and end codes' entries and
    // those not yet added. Its length is one no string reaches, more than one chunk, so that these
    // codes take the rare path of long strings and the common path needs no test for them. The
    // end code's entry is the one the first code after a clear adds, from a previous word of one
    // less.
    static constexpr std::uint32_t kEmptyEntry = std::uint32_t(0xfff) << kLengthShift;
    // Each thread keeps one workspace between decoders, so that a frame of a few hundred codes
    // costs no allocation and no table set-up; a decoder made while another one holds it gets its
    // own.
    static std::unique_ptr<Workspace>& spareWorkspace();
    std::unique_ptr<Workspace> workspace_;
    std::size_t codesSize_ = 0; // what the window holds, without the zero bytes
    std::size_t position_ = 0;  // the next byte to load
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;

    int minimumCodeSize_ = 0;
    int clearCode_ = 0;
    int codeBits_ = 0;
    int nextFree_ = 0;
    int growAt_ = 0; // the next free entry at which the codes grow by a bit
    // The previous code, its table word and its last chunk: the next entry is made from them.
    int previous_ = 0;
    std::uint32_t previousMeta_ = kEmptyEntry - kLengthOne;
    std::uint64_t previousChunk_ = 0;
    LzwStatus stopped_ = LzwStatus::Ok;
    // Of the string of the last code skip read, the bytes from restFrom_ on are not passed yet.
    std::size_t restCode_ = 0;
    std::size_t restFrom_ = 0;
    std::size_t restLength_ = 0;
};
