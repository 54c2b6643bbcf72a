// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifLzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
// Zero bytes after the copied codes: a load of 8 bytes may start up to 8 bytes past the end.
constexpr std::size_t kInputSlack = 16;
// The codes are copied in windows of this size, so that a frame of many megabytes of data whose
// first rows are all that is needed costs no copy of the rest.
constexpr std::size_t kWindowBytes = 64 * 1024;

// A plain spelling that compilers turn into their byte-swap instruction.
constexpr std::uint64_t swapBytes(std::uint64_t value) {
    value = (value & 0x00ff00ff00ff00ffULL) << 8 | (value >> 8 & 0x00ff00ff00ff00ffULL);
    value = (value & 0x0000ffff0000ffffULL) << 16 | (value >> 16 & 0x0000ffff0000ffffULL);
    return value << 32 | value >> 32;
}
static_assert(swapBytes(0x0102030405060708ULL) == 0x0807060504030201ULL);

// GIF packs its codes from the lowest bit of each byte up: a little-endian word.
inline std::uint64_t loadLittle64(const std::uint8_t* at) {
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = swapBytes(value);
    return value;
}

// A string chunk holds its first byte in its lowest bits.
inline void storeLittle64(std::uint8_t* at, std::uint64_t value) {
    if constexpr (std::endian::native == std::endian::big)
        value = swapBytes(value);
    std::memcpy(at, &value, sizeof value);
}
// The next free entry at which the codes first grow by a bit: when it reaches 1 << width. After a
// clear it stands at clear + 2 once the first code is read; with a minimum code size of 1 that is
// already 1 << width, which it then passes without growing, so those codes keep 2 bits until the
// table is full (reaching kMaxCodes means a full table, never a wider code).
int firstGrowth(int minimumCodeSize) {
    const int clearCode = 1 << minimumCodeSize;
    const int limit = 1 << (minimumCodeSize + 1);
    return clearCode + 2 == limit ? LzwDecoder::kMaxCodes : limit;
}
} // namespace

LzwDecoder::LzwDecoder(std::span<const std::uint8_t> subBlocks, int minimumCodeSize)
    : source_(subBlocks)
    , minimumCodeSize_(minimumCodeSize) {
    if (minimumCodeSize < 1 || minimumCodeSize >= kMaxCodeBits) {
        stopped_ = LzwStatus::Damaged;
        return;
    }
    clearCode_ = 1 << minimumCodeSize;
    for (int code = 0; code < clearCode_; ++code) {
        chunks_[code] = std::uint64_t(code);
        lengths_[code] = 1;
        chunkPrefixes_[code] = 0;
        firsts_[code] = static_cast<std::uint8_t>(code);
    }
    // As after a clear code: the first code must be a single colour.
    codeBits_ = minimumCodeSize_ + 1;
    nextFree_ = clearCode_ + 1;
    growAt_ = firstGrowth(minimumCodeSize);
    previous_ = 0;
    codes_.resize(std::min(subBlocks.size(), kWindowBytes) + kInputSlack);
    fillWindow(0);
}

void LzwDecoder::fillWindow(std::size_t from) {
    // The bytes not yet loaded move to the front; the next sub-blocks' contents follow them.
    const std::size_t kept = codesSize_ - from;
    std::memmove(codes_.data(), codes_.data() + from, kept);
    std::size_t size = kept;
    const std::size_t room = codes_.size() - kInputSlack;
    while (size < room && !sourceEnded_) {
        if (blockLeft_ == 0) {
            // A zero length ends the image data; so does the end of the file.
            if (sourcePosition_ >= source_.size() || source_[sourcePosition_] == 0) {
                sourceEnded_ = true;
                break;
            }
            blockLeft_ = source_[sourcePosition_++];
            blockLeft_ = std::min(blockLeft_, source_.size() - sourcePosition_);
            if (blockLeft_ == 0) {
                sourceEnded_ = true;
                break;
            }
        }
        const std::size_t taken = std::min(blockLeft_, room - size);
        std::memcpy(codes_.data() + size, source_.data() + sourcePosition_, taken);
        size += taken;
        sourcePosition_ += taken;
        blockLeft_ -= taken;
    }
    std::memset(codes_.data() + size, 0, kInputSlack);
    codesSize_ = size;
    position_ = 0;
}

std::size_t LzwDecoder::writeCut(int code, std::uint8_t* at, std::size_t room) const {
    const std::size_t length = lengths_[code];
    std::array<std::uint8_t, kMaxString + 8> whole;
    for (std::size_t offset = (length - 1) & ~std::size_t(7);; offset -= 8) {
        storeLittle64(whole.data() + offset, chunks_[code]);
        if (offset == 0)
            break;
        code = chunkPrefixes_[code];
    }
    const std::size_t copied = std::min(length, room);
    std::memcpy(at, whole.data(), copied);
    return copied;
}

LzwResult LzwDecoder::decode(std::uint8_t* out, std::size_t written, std::size_t want, std::size_t capacity) {
    // Where every string fits whole, the loop needs no test of the room left.
    constexpr std::size_t kRoomForAnyString = kMaxString + kOvershoot;
    if (written < want && stopped_ == LzwStatus::Ok && capacity >= kRoomForAnyString)
        written = run<false>(out, written, std::min(want, capacity - kRoomForAnyString), capacity);
    if (written < want && stopped_ == LzwStatus::Ok)
        written = run<true>(out, written, want, capacity);
    return {written, written >= want ? LzwStatus::Ok : stopped_};
}

template <bool kNearCapacity>
std::size_t LzwDecoder::run(std::uint8_t* out, std::size_t written, std::size_t want, std::size_t capacity) {
    // The state lives in locals while decoding: the pixels are written through a byte pointer,
    // which could alias any member and would make the compiler reload them after every write.
    // Codes are unsigned and pointer-wide, so that they index the tables as they are.
    std::uint64_t bits = bits_;
    int bitCount = bitCount_;
    int codeBits = codeBits_;
    std::size_t nextFree = std::size_t(nextFree_);
    std::size_t previous = std::size_t(previous_);
    std::size_t growAt = std::size_t(growAt_);
    const std::size_t clearCode = std::size_t(clearCode_);
    const std::uint8_t* begin = codes_.data();
    const std::uint8_t* end = begin + codesSize_;
    // From here on a load of 8 bytes would reach past the codes in the window.
    const std::uint8_t* loadLimit = codesSize_ >= 8 ? end - 7 : begin;
    const std::uint8_t* in = begin + position_;
    std::uint64_t mask = (std::uint64_t(1) << codeBits) - 1;
    LzwStatus stopped = LzwStatus::Ok;

    while (written < want) {
        // Tops the bits up to at least 56 with one load when a code needs more; the bits above
        // the count are those the next load brings again.
        if (bitCount < codeBits) {
            if (in >= loadLimit) [[unlikely]] {
                if (!sourceEnded_) {
                    fillWindow(std::size_t(in - begin));
                    begin = codes_.data();
                    end = begin + codesSize_;
                    loadLimit = codesSize_ >= 8 ? end - 7 : begin;
                    in = begin;
                }
                bits |= loadLittle64(in) << bitCount;
                in += (63 - bitCount) >> 3;
                bitCount |= 56;
                // Past the data the bits are the slack's zeros: they are not counted, so that a
                // code that would reach them is not there.
                if (in > end) {
                    bitCount -= int(in - end) * 8;
                    in = end;
                }
                if (bitCount < codeBits) {
                    stopped = LzwStatus::Truncated;
                    break;
                }
            } else {
                bits |= loadLittle64(in) << bitCount;
                in += (63 - bitCount) >> 3;
                bitCount |= 56;
            }
        }
        const std::size_t code = std::size_t(bits & mask);
        bits >>= codeBits;
        bitCount -= codeBits;

        // Ordinary codes first; the rest below. A code may be the one about to be added (its
        // string is the previous one plus that one's first byte); a code above it is damage. The
        // 12-bit codes never reach a full table's next entry, so that code is always one that can
        // still be added. After a clear the next free entry is the end code's: only a single
        // colour can follow, and the entry it adds is never read.
        if (code - clearCode < 2u || code > nextFree) [[unlikely]] {
            if (code == clearCode) {
                codeBits = minimumCodeSize_ + 1;
                mask = (std::uint64_t(1) << codeBits) - 1;
                growAt = std::size_t(firstGrowth(minimumCodeSize_));
                nextFree = clearCode + 1;
                previous = 0;
                continue;
            }
            stopped = code == clearCode + 1 ? LzwStatus::Finished : LzwStatus::Damaged;
            break;
        }
        {
            // The new entry is the previous string plus the first byte of this one. Its own
            // first byte goes in first: the code may be this very entry. It takes the previous
            // string's last chunk with the byte added, or a chunk of its own when that one is full.
            const unsigned before = lengths_[previous];
            firsts_[nextFree] = firsts_[previous];
            const std::uint64_t added = firsts_[code];
            const unsigned filled = before & 7u;
            chunks_[nextFree] = filled ? chunks_[previous] | added << (8 * filled) : added;
            chunkPrefixes_[nextFree] =
                filled ? chunkPrefixes_[previous] : static_cast<std::uint16_t>(previous);
            lengths_[nextFree] = static_cast<std::uint16_t>(before + 1);
            if (++nextFree == growAt) [[unlikely]] {
                if (growAt < std::size_t(kMaxCodes)) {
                    ++codeBits;
                    mask = (std::uint64_t(1) << codeBits) - 1;
                    growAt = std::size_t(1) << codeBits;
                } else {
                    // The table is full: from now on each code "adds" the spare entry past its
                    // end, which no code can name, and the next free entry stays there.
                    nextFree = kMaxCodes;
                    growAt = kMaxCodes + 1;
                }
            }
        }
        // A full table is no error: without a clear code the table stays as it is and the codes
        // keep their 12 bits, as other readers do.
        previous = code;
        const std::size_t length = lengths_[code];
        if (kNearCapacity && length + kOvershoot > capacity - written) {
            written += writeCut(int(code), out + written, capacity - written);
            if (written == capacity)
                break;
            continue;
        }
        // Back to front, one chunk a store: the last chunk first, then each prefix's.
        std::uint8_t* const at = out + written;
        std::size_t offset = (length - 1) & ~std::size_t(7);
        storeLittle64(at + offset, chunks_[code]);
        for (std::size_t link = chunkPrefixes_[code]; offset != 0; link = chunkPrefixes_[link]) {
            offset -= 8;
            storeLittle64(at + offset, chunks_[link]);
        }
        written += length;
    }

    position_ = std::size_t(in - begin);
    bits_ = bits;
    bitCount_ = bitCount;
    codeBits_ = codeBits;
    nextFree_ = int(nextFree);
    growAt_ = int(growAt);
    previous_ = int(previous);
    stopped_ = stopped;
    return written;
}

template std::size_t LzwDecoder::run<false>(std::uint8_t*, std::size_t, std::size_t, std::size_t);
template std::size_t LzwDecoder::run<true>(std::uint8_t*, std::size_t, std::size_t, std::size_t);
