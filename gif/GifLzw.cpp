#include "GifLzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

LzwDecoder::LzwDecoder(std::span<const std::uint8_t> subBlocks, int minimumCodeSize)
    : data_(subBlocks)
    , minimumCodeSize_(minimumCodeSize) {
    if (minimumCodeSize < 1 || minimumCodeSize >= kMaxCodeBits) {
        stopped_ = LzwStatus::Damaged;
        return;
    }
    clearCode_ = 1 << minimumCodeSize;
    endCode_ = clearCode_ + 1;
    for (int code = 0; code < clearCode_; ++code) {
        table_[code].suffix = static_cast<std::uint8_t>(code);
        table_[code].first = static_cast<std::uint8_t>(code);
        table_[code].length = 1;
    }
    codeBits_ = minimumCodeSize_ + 1;
    nextFree_ = clearCode_ + 2;
}

inline void LzwDecoder::refill(std::uint64_t& bits, int& bitCount) {
    if (blockEnd_ - position_ >= 8) {
        std::uint64_t word;
        std::memcpy(&word, data_.data() + position_, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        // Whole bytes only, so that the bits above the count stay clear.
        const int taken = (64 - bitCount) >> 3;
        const int filled = bitCount + 8 * taken;
        bits = (bits | word << bitCount) & (~std::uint64_t(0) >> (64 - filled));
        position_ += std::size_t(taken);
        bitCount = filled;
        return;
    }
    refillAcrossBlocks(bits, bitCount);
}

void LzwDecoder::refillAcrossBlocks(std::uint64_t& bits, int& bitCount) {
    while (bitCount <= 56) {
        if (blockEnd_ - position_ >= 8) {
            refill(bits, bitCount);
            return;
        }
        if (position_ == blockEnd_) {
            // A zero length ends the image data; so does the end of the file.
            if (dataEnded_ || position_ >= data_.size() || data_[position_] == 0) {
                dataEnded_ = true;
                return;
            }
            const std::size_t length = data_[position_++];
            blockEnd_ = std::min(position_ + length, data_.size());
            continue;
        }
        bits |= std::uint64_t(data_[position_++]) << bitCount;
        bitCount += 8;
    }
}

void LzwDecoder::writeString(int code, std::size_t length, std::uint8_t* end) const {
    const Entry* const table = table_.data();
    for (std::uint8_t* at = end - length; end != at;) {
        const Entry& entry = table[code];
        *--end = entry.suffix;
        code = entry.prefix;
    }
}

LzwResult LzwDecoder::read(std::uint8_t* out, std::size_t count) {
    return transfer(out, count);
}

LzwResult LzwDecoder::transfer(std::uint8_t* out, std::size_t count) {
    std::size_t written = 0;
    if (pendingAt_ < pendingEnd_) {
        written = std::min(count, pendingEnd_ - pendingAt_);
        if (out)
            std::memcpy(out, pending_.data() + pendingAt_, written);
        pendingAt_ += written;
    }
    if (written == count)
        return {written, LzwStatus::Ok};
    if (stopped_ != LzwStatus::Ok)
        return {written, stopped_};
    written = out ? decode<true>(out, written, count) : decode<false>(out, written, count);
    return {written, written < count ? stopped_ : LzwStatus::Ok};
}

template <bool kWrite>
std::size_t LzwDecoder::decode(std::uint8_t* out, std::size_t written, std::size_t count) {
    // The state lives in locals while decoding: the pixels are written through a byte pointer,
    // which could alias any member and would make the compiler reload them after every write.
    std::uint64_t bits = bits_;
    int bitCount = bitCount_;
    int codeBits = codeBits_;
    int nextFree = nextFree_;
    int previous = previous_;
    const int clearCode = clearCode_;
    // The code width grows when the next free entry reaches this; never beyond 12 bits.
    auto widthLimit = [](int width) { return width < kMaxCodeBits ? 1 << width : kMaxCodes + 1; };
    int growAt = widthLimit(codeBits);
    std::uint64_t mask = (std::uint64_t(1) << codeBits) - 1;
    Entry* const table = table_.data();
    LzwStatus stopped = LzwStatus::Ok;

    while (written < count) {
        if (bitCount < codeBits) {
            refill(bits, bitCount);
            if (bitCount < codeBits) {
                stopped = LzwStatus::Truncated;
                break;
            }
        }
        const int code = static_cast<int>(bits & mask);
        bits >>= codeBits;
        bitCount -= codeBits;

        // Ordinary codes first; the rest below. A code may be the one about to be added (its string is the
        // previous one plus that one's first byte); a code above it is damage. The 12-bit codes never reach a
        // full table's next entry, so that code is always one that can still be added.
        if (static_cast<unsigned>(code - clearCode) < 2u || previous < 0 || code > nextFree) [[unlikely]] {
            if (code == clearCode) {
                codeBits = minimumCodeSize_ + 1;
                growAt = widthLimit(codeBits);
                mask = (std::uint64_t(1) << codeBits) - 1;
                nextFree = clearCode + 2;
                previous = -1;
                continue;
            }
            if (code == clearCode + 1) {
                stopped = LzwStatus::Finished;
                break;
            }
            if (previous < 0) {
                // The first code after a clear must be a single colour.
                if (code >= clearCode) {
                    stopped = LzwStatus::Damaged;
                    break;
                }
                if constexpr (kWrite)
                    out[written] = static_cast<std::uint8_t>(code);
                ++written;
                previous = code;
                continue;
            }
            stopped = LzwStatus::Damaged;
            break;
        }
        if (nextFree < kMaxCodes) {
            // The new entry is the previous string plus the first byte of this one. Its own
            // first byte goes in first: the code may be this very entry.
            const Entry& before = table[previous];
            Entry& entry = table[nextFree];
            entry.first = before.first;
            entry.prefix = static_cast<std::uint16_t>(previous);
            entry.length = static_cast<std::uint16_t>(before.length + 1);
            entry.suffix = table[code].first;
            if (++nextFree == growAt) {
                ++codeBits;
                growAt = widthLimit(codeBits);
                mask = (std::uint64_t(1) << codeBits) - 1;
            }
        }
        // A full table is no error: without a clear code the table stays as it is and the codes
        // keep their 12 bits, as other readers do.
        previous = code;
        if (code < clearCode) {
            if constexpr (kWrite)
                out[written] = static_cast<std::uint8_t>(code);
            ++written;
            continue;
        }
        const std::size_t length = table[code].length;
        const std::size_t room = count - written;
        if (length <= room) {
            if constexpr (kWrite) {
                // The prefix walk, here rather than in writeString, which costs a call per code.
                std::uint8_t* end = out + written + length;
                for (int walked = code; end != out + written;) {
                    const Entry& step = table[walked];
                    *--end = step.suffix;
                    walked = step.prefix;
                }
            }
            written += length;
        } else {
            writeString(code, length, pending_.data() + length);
            if constexpr (kWrite)
                std::memcpy(out + written, pending_.data(), room);
            written = count;
            pendingAt_ = room;
            pendingEnd_ = length;
        }
    }

    bits_ = bits;
    bitCount_ = bitCount;
    codeBits_ = codeBits;
    nextFree_ = nextFree;
    previous_ = previous;
    stopped_ = stopped;
    return written;
}
