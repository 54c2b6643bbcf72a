// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifLzw.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

// The step of the decoding loop is written once and inlined into each loop that runs it; where the
// compiler cannot be told so, it stays a call, which is slower but the same.
#if defined(__GNUC__) || defined(__clang__)
#define LZW_ALWAYS_INLINE __attribute__((always_inline))
#else
#define LZW_ALWAYS_INLINE
#endif

using gif_format::kMaxCodeBits;
using gif_format::kMaxCodes;

namespace {
// How the decoding loop's step treats one code: whether its entry may reach the next code width
// (else the caller has made sure that it does not), and who counts the bits it takes.
enum class Widening { Possible, Excluded };
enum class BitCount { ByStep, ByCaller };

// Zero bytes after the copied codes: a load of 8 bytes may start up to 8 bytes past the end.
constexpr std::size_t kInputSlack = 16;
// The codes are copied in windows of this size, so that a frame of many megabytes of data whose
// first rows are all that is needed costs no copy of the rest.
constexpr std::size_t kWindowBytes = 64 * 1024;
// A window at most this large stays with a thread's table for the next frame.
constexpr std::size_t kKeptWindowBytes = 16 * 1024;
// What a top-up brings at least, and what a block of codes may take.
constexpr std::size_t kBlockBits = 56;
static_assert(kBlockBits >= kMaxCodeBits * 4);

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
    return clearCode + 2 == limit ? kMaxCodes : limit;
}
} // namespace

std::unique_ptr<LzwDecoder::Workspace>& LzwDecoder::spareWorkspace() {
    thread_local std::unique_ptr<Workspace> spare;
    return spare;
}

LzwDecoder::LzwDecoder(std::span<const std::uint8_t> subBlocks, int minimumCodeSize)
    : source_(subBlocks)
    , minimumCodeSize_(minimumCodeSize) {
    if (minimumCodeSize < 1 || minimumCodeSize >= kMaxCodeBits) {
        stopped_ = LzwStatus::Damaged;
        return;
    }
    // Left uninitialised but for the colours and the words: every chunk past the colours is
    // written before it is read.
    workspace_ = std::move(spareWorkspace());
    if (!workspace_)
        workspace_.reset(new Workspace);
    Workspace& workspace = *workspace_;
    clearCode_ = 1 << minimumCodeSize;
    for (int code = workspace.colours; code < clearCode_; ++code) {
        workspace.chunks[std::size_t(code)] = std::uint64_t(code);
        workspace.meta[std::size_t(code)] = kLengthOne | std::uint32_t(code);
    }
    // The codes add entries from the end code's slot on, over what a larger code size's colours
    // or an earlier frame's strings left there.
    markNotAdded(workspace.meta.data(), std::size_t(clearCode_),
                 std::size_t(std::max(workspace.markedFrom, workspace.colours)));
    workspace.colours = clearCode_;
    workspace.markedFrom = clearCode_ + 1;
    // Read as the clear code's string, and carried into the end code's entry, though never written out.
    workspace.chunks[std::size_t(clearCode_)] = 0;
    // As after a clear code: the first code must be a single colour.
    codeBits_ = minimumCodeSize_ + 1;
    nextFree_ = clearCode_ + 1;
    growAt_ = firstGrowth(minimumCodeSize);
    const std::size_t window = std::min(subBlocks.size(), kWindowBytes) + kInputSlack;
    if (workspace.codes.size() < window)
        workspace.codes.resize(window);
    fillWindow(0);
}

LzwDecoder::~LzwDecoder() {
    if (!workspace_)
        return;
    // The entry the last code added, or would have added where it was damage, holds a string.
    workspace_->markedFrom = std::max(workspace_->markedFrom, std::min(nextFree_ + 1, kMaxCodes));
    // A large window is not worth keeping for the next frame.
    if (workspace_->codes.size() > kKeptWindowBytes)
        workspace_->codes = {};
    std::unique_ptr<Workspace>& spare = spareWorkspace();
    if (!spare)
        spare = std::move(workspace_);
}

void LzwDecoder::markNotAdded(std::uint32_t* meta, std::size_t from, std::size_t to) {
    // Two words a store and four stores a round, since a table of strings is set at every clear
    // code; no compiler turns this into a call that writes a byte at a time.
    constexpr std::uint64_t kPair = std::uint64_t(kControlWord) << 32 | kControlWord;
    for (std::size_t code = from; code < to; code += 8) {
        std::memcpy(meta + code, &kPair, sizeof kPair);
        std::memcpy(meta + code + 2, &kPair, sizeof kPair);
        std::memcpy(meta + code + 4, &kPair, sizeof kPair);
        std::memcpy(meta + code + 6, &kPair, sizeof kPair);
    }
}

void LzwDecoder::fillWindow(std::size_t from) {
    // The bytes not yet loaded move to the front; the next sub-blocks' contents follow them.
    std::vector<std::uint8_t>& codes = workspace_->codes;
    const std::size_t kept = codesSize_ - from;
    std::memmove(codes.data(), codes.data() + from, kept);
    std::size_t size = kept;
    const std::size_t room = codes.size() - kInputSlack;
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
        std::memcpy(codes.data() + size, source_.data() + sourcePosition_, taken);
        size += taken;
        sourcePosition_ += taken;
        blockLeft_ -= taken;
    }
    std::memset(codes.data() + size, 0, kInputSlack);
    codesSize_ = size;
    position_ = 0;
}

std::size_t LzwDecoder::writeCut(std::size_t code, std::uint8_t* at, std::size_t room) const {
    const Workspace& workspace = *workspace_;
    const std::size_t length = workspace.meta[code] >> kLengthShift;
    std::array<std::uint8_t, kMaxString + 8> whole;
    for (std::size_t offset = (length - 1) & ~std::size_t(7);; offset -= 8) {
        storeLittle64(whole.data() + offset, workspace.chunks[code]);
        if (offset == 0)
            break;
        code = workspace.meta[code] >> kPrefixShift & kPrefixMask;
    }
    const std::size_t copied = std::min(length, room);
    std::memcpy(at, whole.data(), copied);
    return copied;
}

LzwResult LzwDecoder::decode(std::uint8_t* out, std::size_t written, std::size_t want, std::size_t capacity) {
    if (restFrom_ < restLength_)
        written = writeSkippedRest(out, written, capacity);
    // Where every string fits whole, the loop needs no test of the room left.
    if (written < want && stopped_ == LzwStatus::Ok && capacity >= kSlack)
        written = run<false>(out, written, std::min(want, capacity - kSlack), capacity);
    if (written < want && stopped_ == LzwStatus::Ok)
        written = run<true>(out, written, want, capacity);
    return {written, written >= want ? LzwStatus::Ok : stopped_};
}

std::size_t LzwDecoder::writeSkippedRest(std::uint8_t* out, std::size_t written, std::size_t capacity) {
    const Workspace& workspace = *workspace_;
    std::array<std::uint8_t, kMaxString + 8> whole;
    std::size_t code = restCode_;
    for (std::size_t offset = (restLength_ - 1) & ~std::size_t(7);; offset -= 8) {
        storeLittle64(whole.data() + offset, workspace.chunks[code]);
        if (offset == 0)
            break;
        code = workspace.meta[code] >> kPrefixShift & kPrefixMask;
    }
    const std::size_t copied = std::min(restLength_ - restFrom_, capacity - std::min(capacity, written));
    std::memcpy(out + written, whole.data() + restFrom_, copied);
    restFrom_ += copied;
    return written + copied;
}

std::size_t LzwDecoder::skip(std::size_t count) {
    std::size_t passed = std::min(count, restLength_ - restFrom_);
    restFrom_ += passed;
    if (stopped_ != LzwStatus::Ok)
        return passed;
    // One code at a time, as the decoding loop reads them and builds the table: the bits past
    // the count are those the next load brings again, so loading byte by byte agrees with it.
    // The state lives in locals, as in the decoding loop: the table's words could alias members.
    std::uint32_t* const meta = workspace_->meta.data();
    std::uint64_t* const chunks = workspace_->chunks.data();
    const std::uint8_t* codes = workspace_->codes.data();
    std::uint64_t bits = bits_;
    std::size_t bitCount = std::size_t(bitCount_);
    std::size_t position = position_;
    std::size_t codeBits = std::size_t(codeBits_);
    std::size_t nextFree = std::size_t(nextFree_);
    std::size_t growAt = std::size_t(growAt_);
    std::size_t previous = std::size_t(previous_);
    std::uint32_t previousMeta = previousMeta_;
    std::uint64_t previousChunk = previousChunk_;
    const std::size_t clearCode = std::size_t(clearCode_);
    LzwStatus stopped = LzwStatus::Ok;
    while (passed < count) {
        while (bitCount < codeBits) {
            if (position >= codesSize_) {
                if (sourceEnded_) {
                    stopped = LzwStatus::Truncated;
                    break;
                }
                fillWindow(position);
                codes = workspace_->codes.data();
                position = 0;
                continue;
            }
            bits |= std::uint64_t(codes[position++]) << bitCount;
            bitCount += 8;
        }
        if (stopped != LzwStatus::Ok)
            break;
        const std::size_t code = std::size_t(bits & ((std::uint64_t(1) << codeBits) - 1));
        bits >>= codeBits;
        bitCount -= codeBits;
        if (code == clearCode) {
            markNotAdded(meta, clearCode, std::min(nextFree + 1, std::size_t(kMaxCodes)));
            codeBits = std::size_t(minimumCodeSize_) + 1;
            growAt = std::size_t(firstGrowth(minimumCodeSize_));
            nextFree = clearCode + 1;
            previousMeta = kControlWord - kLengthOne;
            continue;
        }
        if (code == clearCode + 1) {
            stopped = LzwStatus::Finished;
            break;
        }
        if (code > nextFree) {
            stopped = LzwStatus::Damaged;
            break;
        }
        // The new entry, as the decoding loop makes it.
        const std::uint32_t grown = previousMeta + kLengthOne;
        const unsigned shift = previousMeta >> (kLengthShift - 3) & 0x38u;
        std::uint32_t entry = grown;
        std::uint64_t kept = previousChunk;
        if (shift == 0) {
            entry = (grown & ~(kPrefixMask << kPrefixShift)) | std::uint32_t(previous) << kPrefixShift;
            kept = 0;
        }
        meta[nextFree] = entry;
        const std::uint32_t word = meta[code];
        chunks[nextFree] = kept | std::uint64_t(word & kFirstMask) << shift;
        if (++nextFree == growAt) {
            if (growAt < std::size_t(kMaxCodes)) {
                ++codeBits;
                growAt = std::size_t(1) << codeBits;
            } else {
                nextFree = kMaxCodes;
                growAt = kMaxCodes + 1;
            }
        }
        previous = code;
        previousMeta = word;
        previousChunk = chunks[code];
        if (word >= kControlWord) {
            stopped = LzwStatus::Damaged;
            break;
        }
        const std::size_t length = word >> kLengthShift;
        if (length > count - passed) {
            restCode_ = code;
            restLength_ = length;
            restFrom_ = count - passed;
            passed = count;
            break;
        }
        passed += length;
    }
    bits_ = bits;
    bitCount_ = int(bitCount);
    position_ = position;
    codeBits_ = int(codeBits);
    nextFree_ = int(nextFree);
    growAt_ = int(growAt);
    previous_ = int(previous);
    previousMeta_ = previousMeta;
    previousChunk_ = previousChunk;
    stopped_ = stopped;
    return passed;
}

template <bool kNearCapacity>
std::size_t LzwDecoder::run(std::uint8_t* out, std::size_t written, std::size_t want, std::size_t capacity) {
    // The state lives in locals while decoding: the pixels are written through a byte pointer,
    // which could alias any member and would make the compiler reload them after every write.
    // Codes are unsigned and pointer-wide, so that they index the tables as they are.
    std::uint64_t* const chunks = workspace_->chunks.data();
    std::uint32_t* const meta = workspace_->meta.data();
    std::uint64_t bits = bits_;
    std::size_t bitCount = std::size_t(bitCount_);
    std::size_t codeBits = std::size_t(codeBits_);
    std::size_t nextFree = std::size_t(nextFree_);
    std::size_t previous = std::size_t(previous_);
    std::uint32_t previousMeta = previousMeta_;
    std::uint64_t previousChunk = previousChunk_;
    std::size_t growAt = std::size_t(growAt_);
    const std::uint8_t* begin = workspace_->codes.data();
    const std::uint8_t* end = begin + codesSize_;
    // From here on a load of 8 bytes would reach past the codes in the window.
    const std::uint8_t* loadLimit = codesSize_ >= 8 ? end - 7 : begin;
    const std::uint8_t* in = begin + position_;
    std::uint64_t mask = (std::uint64_t(1) << codeBits) - 1;
    std::uint8_t* at = out + written;
    std::uint8_t* const stop = out + want;
    std::uint8_t* const limit = out + capacity;
    LzwStatus stopped = LzwStatus::Ok;
    // A clear code starts the table afresh and returns true; the end code stops the decoding.
    // The two are told from the rest by code - clearCode_ < 2: the clear code gives 0, the end
    // code 1, and a code below the clear code wraps round to a huge unsigned value.
    const auto control = [&](std::size_t code) {
        if (code != std::size_t(clearCode_)) {
            stopped = LzwStatus::Finished;
            return false;
        }
        // The entries added so far, and the one this code added, are not there any more.
        markNotAdded(meta, std::size_t(clearCode_), std::min(nextFree + 1, std::size_t(kMaxCodes)));
        codeBits = std::size_t(minimumCodeSize_) + 1;
        mask = (std::uint64_t(1) << codeBits) - 1;
        growAt = std::size_t(firstGrowth(minimumCodeSize_));
        nextFree = std::size_t(clearCode_) + 1;
        previousMeta = kControlWord - kLengthOne;
        return true;
    };

    // One code of width bits: false when it was a clear code (the state is that of a fresh
    // table), the end code or damage (stopped says which).
    const auto step = [&](Widening widening, std::size_t width, std::uint64_t widthMask,
                          BitCount counting = BitCount::ByStep) LZW_ALWAYS_INLINE {
        const bool mayGrow = widening == Widening::Possible;
        const std::size_t code = std::size_t(bits & widthMask);
        bits >>= width;
        if (counting == BitCount::ByStep)
            bitCount -= width;

        // A code may be the one about to be added (its string is the previous one plus that
        // one's first byte); a code above it is damage. The 12-bit codes never reach a full
        // table's next entry, so that code is always one that can still be added. After a clear
        // the next free entry is the end code's: only a single colour can follow, or the clear
        // or end code, and the entry the colour adds is never read as a string. The clear and end
        // codes, and those above the next free entry, are told apart with the long strings,
        // below.
        if constexpr (kNearCapacity) {
            // The cut below would take the length of the word these codes name.
            if (code > nextFree) {
                stopped = LzwStatus::Damaged;
                return false;
            }
            if (code - std::size_t(clearCode_) < 2u) {
                control(code);
                return false;
            }
        }
        // The new entry is the previous string plus the first byte of this one. Its word goes in
        // first: the code may be this very entry, whose first byte is the previous string's. It
        // takes the previous string's last chunk with the byte added (the same prefix and first
        // byte, one more in length), or a chunk of its own with the previous entry as its prefix
        // when that chunk is full.
        const std::uint32_t grown = previousMeta + kLengthOne;
        // 8 × the bytes in the previous string's last chunk: where the added byte goes.
        const unsigned shift = previousMeta >> (kLengthShift - 3) & 0x38u;
        std::uint32_t entry = grown;
        std::uint64_t kept = previousChunk;
        if (shift == 0) [[unlikely]] {
            entry = (grown & ~(kPrefixMask << kPrefixShift)) | std::uint32_t(previous) << kPrefixShift;
            kept = 0;
        }
        meta[nextFree] = entry;
        const std::uint32_t word = meta[code];
        const std::uint64_t added = word & kFirstMask;
        chunks[nextFree] = kept | added << shift;
        const std::uint64_t chunk = chunks[code];
        if (++nextFree == growAt && mayGrow) [[unlikely]] {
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
        // A full table is no error: without a clear code the table stays as it is and the codes
        // keep their 12 bits, as other readers do.
        previous = code;
        previousMeta = word;
        previousChunk = chunk;
        const std::size_t length = word >> kLengthShift;
        if (kNearCapacity && length + kOvershoot > std::size_t(limit - at)) {
            at += writeCut(code, at, std::size_t(limit - at));
            return true;
        }
        // Back to front, one chunk a store: the last chunk first, then each prefix's.
        if (word < 9 * kLengthOne) [[likely]] {
            storeLittle64(at, chunk);
        } else {
            std::size_t offset = (length - 1) & ~std::size_t(7);
            if (word >= kControlWord) [[unlikely]] {
                if (code - std::size_t(clearCode_) < 2u) {
                    control(code);
                    return false;
                }
                stopped = LzwStatus::Damaged;
                return false;
            }
            storeLittle64(at + offset, chunk);
            std::size_t link = word >> kPrefixShift & kPrefixMask;
            do {
                offset -= 8;
                storeLittle64(at + offset, chunks[link]);
                link = meta[link] >> kPrefixShift & kPrefixMask;
            } while (offset != 0);
        }
        at += length;
        return true;
    };

    // The bit refill: one unaligned 8-byte load shifted in above the bits held, after which the
    // input moves on by the whole bytes that now lie below bit 56 and the count becomes 56 to 63
    // (the count's low three bits stay, and bitCount | 56 is bitCount plus those bytes). The bits
    // loaded above the count are loaded again by the next refill. The caller makes sure that 8
    // bytes can be read at in.
    const auto refill = [&]() LZW_ALWAYS_INLINE {
        bits |= loadLittle64(in) << bitCount;
        in += (63 - bitCount) >> 3;
        bitCount |= 56;
    };

    // Blocks of codes of one width, each after one test of the bits, of the pixels wanted and
    // of the table reaching the next width, which is then 1 << width; the width being known,
    // the codes are cut by constants. Returns when that test fails or a top-up would need the
    // next window (true), or at a clear code, the end code or damage (false). The loop below
    // calls it with the bits for a block of any width.
    const auto blocks = [&](auto width) LZW_ALWAYS_INLINE {
        constexpr std::size_t kWidth = decltype(width)::value;
        constexpr std::uint64_t kMask = (std::uint64_t(1) << kWidth) - 1;
        // As many codes as one top-up holds.
        constexpr std::size_t kCodes = std::min(kBlockCodes, kBlockBits / kWidth);
        // The bits a block took are counted once, at its end or at the code that ended it.
        const auto block = [&]<std::size_t... kCode>(std::index_sequence<kCode...>) LZW_ALWAYS_INLINE {
            const bool whole = ((step(Widening::Excluded, kWidth, kMask, BitCount::ByCaller) ||
                                 (bitCount -= (kCode + 1) * kWidth, false)) &&
                                ...);
            if (whole)
                bitCount -= sizeof...(kCode) * kWidth;
            return whole;
        };
        while (true) {
            if (bitCount < kCodes * kWidth) {
                if (in >= loadLimit)
                    return true;
                refill();
            }
            if (!block(std::make_index_sequence<kCodes>{}))
                return false;
            if (at >= stop || nextFree + kCodes >= (std::size_t(1) << kWidth))
                return true;
        }
    };

    // Where every string fits whole, a block of codes follows each test of the bits, of the
    // pixels wanted and of the code width: the last may write a string past those pixels. Near a
    // width's change, and at the end of the data, one code at a time.
    constexpr std::size_t kNeededBits = kNearCapacity ? 0 : kBlockBits;
    while (at < stop) {
        // Tops the bits up to at least 56 with one load when a code needs more; the bits above
        // the count are those the next load brings again.
        if (bitCount < (kNearCapacity ? codeBits : kNeededBits)) {
            if (in >= loadLimit) [[unlikely]] {
                if (!sourceEnded_) {
                    fillWindow(std::size_t(in - begin));
                    begin = workspace_->codes.data();
                    end = begin + codesSize_;
                    loadLimit = codesSize_ >= 8 ? end - 7 : begin;
                    in = begin;
                }
                refill();
                // Past the data the bits are the slack's zeros: they are not counted, so that a
                // code that would reach them is not there.
                if (in > end) {
                    bitCount -= std::size_t(in - end) * 8;
                    in = end;
                }
                if (bitCount < codeBits) {
                    stopped = LzwStatus::Truncated;
                    break;
                }
                if (!kNearCapacity && bitCount < kNeededBits) {
                    if (!step(Widening::Possible, codeBits, mask) && stopped != LzwStatus::Ok)
                        break;
                    continue;
                }
            } else {
                refill();
            }
        }
        if (kNearCapacity || nextFree + kBlockCodes >= growAt) [[unlikely]] {
            if (!step(Widening::Possible, codeBits, mask) && stopped != LzwStatus::Ok)
                break;
            continue;
        }
        bool decoding = true;
        // No block of 3-bit codes: they start at a next free entry of 5 or more and widen at 8, so
        // that they never leave room for a block and go a code at a time above.
        switch (codeBits) {
        case 4:
            decoding = blocks(std::integral_constant<std::size_t, 4>{});
            break;
        case 5:
            decoding = blocks(std::integral_constant<std::size_t, 5>{});
            break;
        case 6:
            decoding = blocks(std::integral_constant<std::size_t, 6>{});
            break;
        case 7:
            decoding = blocks(std::integral_constant<std::size_t, 7>{});
            break;
        case 8:
            decoding = blocks(std::integral_constant<std::size_t, 8>{});
            break;
        case 9:
            decoding = blocks(std::integral_constant<std::size_t, 9>{});
            break;
        case 10:
            decoding = blocks(std::integral_constant<std::size_t, 10>{});
            break;
        case 11:
            decoding = blocks(std::integral_constant<std::size_t, 11>{});
            break;
        case 12:
            decoding = blocks(std::integral_constant<std::size_t, 12>{});
            break;
        default:
            // 2-bit codes (a minimum code size of 1) do not widen before the table is full.
            decoding = step(Widening::Excluded, codeBits, mask) && step(Widening::Excluded, codeBits, mask) &&
                       step(Widening::Excluded, codeBits, mask) && step(Widening::Excluded, codeBits, mask);
        }
        if (!decoding && stopped != LzwStatus::Ok)
            break;
    }

    position_ = std::size_t(in - begin);
    bits_ = bits;
    bitCount_ = int(bitCount);
    codeBits_ = int(codeBits);
    nextFree_ = int(nextFree);
    growAt_ = int(growAt);
    previous_ = int(previous);
    previousMeta_ = previousMeta;
    previousChunk_ = previousChunk;
    stopped_ = stopped;
    return std::size_t(at - out);
}

template std::size_t LzwDecoder::run<false>(std::uint8_t*, std::size_t, std::size_t, std::size_t);
template std::size_t LzwDecoder::run<true>(std::uint8_t*, std::size_t, std::size_t, std::size_t);
