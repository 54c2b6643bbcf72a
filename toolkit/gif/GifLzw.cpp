/*
 * Turns GIF's LZW sub-blocks into colour indices in pieces of whatever size the caller asks for.
 * The constructor prepares the single-colour entries, then each read pulls variable-width codes
 * through nextCode, extends the string table and copies strings to the output. Table, bit buffer
 * and unread string tail persist between reads, so calls continue one stream in order. Once a stop
 * reason is recorded it stays, and later reads hand out at most the pending bytes.
 */
#include "toolkit/gif/GifLzw.h"

#include <algorithm>
#include <cstring>

LzwDecoder::LzwDecoder(std::span<const std::uint8_t> subBlocks, int minimumCodeSize)
    : data_(subBlocks)
    , minimumCodeSize_(minimumCodeSize) {
    // Codes start one bit wider than the minimum size, so that size must stay below kMaxCodeBits.
    // On failure the tables stay unfilled, and read returns before using them.
    if (minimumCodeSize < 1 || minimumCodeSize >= kMaxCodeBits) {
        stopped_ = LzwStatus::Damaged;
        return;
    }
    clearCode_ = 1 << minimumCodeSize;
    endCode_ = clearCode_ + 1;
    for (int code = 0; code < clearCode_; ++code) {
        suffix_[code] = static_cast<std::uint8_t>(code);
        first_[code] = static_cast<std::uint8_t>(code);
        length_[code] = 1;
    }
    resetTable();
}

void LzwDecoder::resetTable() {
    codeBits_ = minimumCodeSize_ + 1;
    nextFree_ = clearCode_ + 2;
    previous_ = -1;
}

bool LzwDecoder::nextCode(int& code) {
    // Codes are packed lowest bit first and may straddle sub-blocks, so leftover bits stay in
    // bits_ between calls.
    while (bitCount_ < codeBits_) {
        if (blockRemaining_ == 0) {
            // A zero length ends the image data; so does the end of the file.
            if (dataEnded_ || position_ >= data_.size() || data_[position_] == 0) {
                dataEnded_ = true;
                return false;
            }
            blockRemaining_ = data_[position_++];
        }
        if (position_ >= data_.size()) {
            dataEnded_ = true;
            return false;
        }
        bits_ |= static_cast<std::uint32_t>(data_[position_++]) << bitCount_;
        bitCount_ += 8;
        --blockRemaining_;
    }
    code = static_cast<int>(bits_ & ((1u << codeBits_) - 1));
    bits_ >>= codeBits_;
    bitCount_ -= codeBits_;
    return true;
}

// Follows the prefix chain from last byte to first, so end must point just past the string's slot.
// Each prefix is an older entry, which guarantees the walk ends.
void LzwDecoder::writeString(int code, std::uint8_t* end) const {
    while (code >= clearCode_) {
        *--end = suffix_[code];
        code = prefix_[code];
    }
    *--end = static_cast<std::uint8_t>(code);
}

LzwResult LzwDecoder::read(std::uint8_t* out, std::size_t count) {
    LzwResult result;
    if (pendingAt_ < pendingEnd_) {
        const std::size_t taken = std::min(count, pendingEnd_ - pendingAt_);
        std::memcpy(out, pending_.data() + pendingAt_, taken);
        pendingAt_ += taken;
        result.written = taken;
    }
    while (result.written < count) {
        if (stopped_ != LzwStatus::Ok) {
            result.status = stopped_;
            return result;
        }
        int code = 0;
        if (!nextCode(code)) {
            stopped_ = LzwStatus::Truncated;
            continue;
        }
        if (code == clearCode_) {
            resetTable();
            continue;
        }
        if (code == endCode_) {
            stopped_ = LzwStatus::Finished;
            continue;
        }
        if (previous_ < 0) {
            // The first code after a clear must be a single colour.
            if (code >= clearCode_) {
                stopped_ = LzwStatus::Damaged;
                continue;
            }
            out[result.written++] = static_cast<std::uint8_t>(code);
            previous_ = code;
            continue;
        }
        // A code equal to nextFree_ is valid only while that entry can still be created below.
        if (code > nextFree_ || (code == nextFree_ && nextFree_ >= kMaxCodes)) {
            stopped_ = LzwStatus::Damaged;
            continue;
        }
        if (nextFree_ < kMaxCodes) {
            // The new entry is the previous string plus the first byte of this one; for the
            // code not yet in the table that first byte is the previous string's own.
            const int entry = nextFree_;
            prefix_[entry] = static_cast<std::uint16_t>(previous_);
            suffix_[entry] = code == entry ? first_[previous_] : first_[code];
            first_[entry] = first_[previous_];
            length_[entry] = static_cast<std::uint16_t>(length_[previous_] + 1);
            ++nextFree_;
            // With minimum size 2, entries start at 6 and codes at 3 bits; filling entry 7 makes
            // nextFree_ 8, so the next code has 4 bits.
            if (nextFree_ == (1 << codeBits_) && codeBits_ < kMaxCodeBits)
                ++codeBits_;
        }
        previous_ = code;
        const std::size_t length = length_[code];
        const std::size_t room = count - result.written;
        if (length <= room) {
            writeString(code, out + result.written + length);
            result.written += length;
        } else {
            // With length 5 and room 2, two bytes go out now and the next read starts with the
            // other three.
            writeString(code, pending_.data() + length);
            std::memcpy(out + result.written, pending_.data(), room);
            result.written = count;
            pendingAt_ = room;
            pendingEnd_ = length;
        }
    }
    return result;
}
