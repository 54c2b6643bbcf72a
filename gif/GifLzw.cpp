// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifLzw.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

// The decoder's parts are written once each and force-inlined into the loops that run them, so
// that the state they share stays in registers; where the compiler cannot be told so, they stay
// calls, which is slower but the same.
#if defined(__GNUC__) || defined(__clang__)
#define LZW_ALWAYS_INLINE __attribute__((always_inline))
#else
#define LZW_ALWAYS_INLINE
#endif

using gif_format::kMaxCodeBits;
using gif_format::kMaxCodes;

namespace {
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
// The 12-bit codes of a block: near a full table they go one at a time.
constexpr std::size_t kWidestBlockCodes = kBlockBits / kMaxCodeBits;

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
inline int firstGrowth(int minimumCodeSize) {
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
    markEmpty(workspace.meta.data(), std::size_t(clearCode_),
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

void LzwDecoder::markEmpty(std::uint32_t* meta, std::size_t from, std::size_t to) {
    // Four words a store and four stores a round, since a table of strings is emptied at every
    // clear code and for every decoder; no compiler turns this into a call that writes a byte at a
    // time.
    constexpr std::array<std::uint32_t, 4> kFour{kEmptyEntry, kEmptyEntry, kEmptyEntry, kEmptyEntry};
    for (std::size_t code = from; code < to; code += 16) {
        std::memcpy(meta + code, kFour.data(), sizeof kFour);
        std::memcpy(meta + code + 4, kFour.data(), sizeof kFour);
        std::memcpy(meta + code + 8, kFour.data(), sizeof kFour);
        std::memcpy(meta + code + 12, kFour.data(), sizeof kFour);
    }
}

void LzwDecoder::fillWindow(std::size_t from) {
    // The bytes not yet loaded move to the front; the next sub-blocks' contents follow them.
    std::vector<std::uint8_t>& codes = workspace_->codes;
    const std::size_t kept = codesSize_ - from;
    if (kept > 0) // not for a new decoder's first window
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

LzwResult LzwDecoder::decode(std::uint8_t* out, std::size_t written, std::size_t want, std::size_t capacity) {
    if (restFrom_ < restLength_)
        written = writeSkippedRest(out, written, capacity);
    if (written < want && stopped_ == LzwStatus::Ok) {
        // Every string is written whole: the loop needs no test of the room left.
        assert(want <= capacity && capacity - want >= kSlack);
        written = run(out, written, want);
    }
    return {written, written >= want ? LzwStatus::Ok : stopped_};
}

// The state lives in locals while codes are read, here in one object on the stack that skip and
// the decoding loop copy in and back: the pixels are written through a byte pointer, which could
// alias any member and would make the compiler reload them after every write. Codes are unsigned
// and pointer-wide, so that they index the tables as they are. Its functions are inlined into the
// loops that call them, so that its members stay in registers.
struct LzwDecoder::Cursor {
    explicit Cursor(LzwDecoder& owner)
        : decoder(owner)
        , chunks(owner.workspace_->chunks.data())
        , meta(owner.workspace_->meta.data())
        , bits(owner.bits_)
        , bitCount(std::size_t(owner.bitCount_))
        , codeBits(std::size_t(owner.codeBits_))
        , nextFree(std::size_t(owner.nextFree_))
        , previous(std::size_t(owner.previous_))
        , previousMeta(owner.previousMeta_)
        , previousChunk(owner.previousChunk_)
        , growAt(std::size_t(owner.growAt_))
        , mask((std::uint64_t(1) << codeBits) - 1) {}

    // Back to the decoder's members, for the next call.
    void keepIn() const {
        decoder.bits_ = bits;
        decoder.bitCount_ = int(bitCount);
        decoder.codeBits_ = int(codeBits);
        decoder.nextFree_ = int(nextFree);
        decoder.growAt_ = int(growAt);
        decoder.previous_ = int(previous);
        decoder.previousMeta_ = previousMeta;
        decoder.previousChunk_ = previousChunk;
        decoder.stopped_ = stopped;
    }

    std::size_t clearCode() const { return std::size_t(decoder.clearCode_); }
    // Whether a code is the clear or the end code, in one test: code - clearCode is 0 for the clear
    // code, 1 for the end code, and a code below the clear code wraps round to a huge unsigned value.
    LZW_ALWAYS_INLINE bool isClearOrEnd(std::size_t code) const { return code - clearCode() < 2u; }

    // The clear code starts the table afresh: the entries added so far, and the one the decoding
    // loop let this code add, are not there any more, and the codes are as narrow as at the start.
    LZW_ALWAYS_INLINE void clear() {
        markEmpty(meta, clearCode(), std::min(nextFree + 1, std::size_t(kMaxCodes)));
        codeBits = std::size_t(decoder.minimumCodeSize_) + 1;
        mask = (std::uint64_t(1) << codeBits) - 1;
        growAt = std::size_t(firstGrowth(decoder.minimumCodeSize_));
        nextFree = clearCode() + 1;
        previousMeta = kEmptyEntry - kLengthOne;
    }

    // The table growth: each code adds the previous string plus the first byte of its own as the
    // next free entry, and becomes the previous one; the codes widen when that entry reaches
    // 1 << width. Returns the code's word; its last chunk is then previousChunk.
    LZW_ALWAYS_INLINE std::uint32_t add(std::size_t code) {
        const std::uint32_t word = addAt(nextFree, code);
        if (++nextFree == growAt) [[unlikely]]
            widen();
        return word;
    }

    // The entry the code adds, made at entry without moving the next free one: a block of codes
    // counts its entries once, and its caller has made sure that they do not reach the next
    // width. The new entry's word goes in first: the code may be this very entry, whose first
    // byte is the previous string's. It takes the previous string's last chunk with the byte added
    // (the same prefix and first byte, one more in length), or a chunk of its own with the
    // previous entry as its prefix when that chunk is full.
    LZW_ALWAYS_INLINE std::uint32_t addAt(std::size_t entry, std::size_t code) {
        const std::uint32_t grown = previousMeta + kLengthOne;
        // 8 × the bytes in the previous string's last chunk: where the added byte goes.
        const unsigned shift = previousMeta >> (kLengthShift - 3) & 0x38u;
        std::uint32_t entryWord = grown;
        std::uint64_t kept = previousChunk;
        if (shift == 0) [[unlikely]] {
            entryWord = (grown & ~(kPrefixMask << kPrefixShift)) | std::uint32_t(previous) << kPrefixShift;
            kept = 0;
        }
        meta[entry] = entryWord;
        const std::uint32_t word = meta[code];
        const std::uint64_t added = word & kFirstMask;
        chunks[entry] = kept | added << shift;
        previous = code;
        previousMeta = word;
        previousChunk = chunks[code];
        return word;
    }

    // Writes the string of an entry's word whose last chunk is lastChunk, whole, from at; the last
    // store may reach kOvershoot bytes past it. Back to front, one 8-byte store a chunk: the last
    // chunk first, then each prefix's.
    LZW_ALWAYS_INLINE static void writeString(const std::uint64_t* chunks, const std::uint32_t* meta,
                                              std::uint32_t word, std::uint64_t lastChunk, std::uint8_t* at) {
        std::size_t offset = ((word >> kLengthShift) - 1) & ~std::size_t(7);
        storeLittle64(at + offset, lastChunk);
        std::size_t link = word >> kPrefixShift & kPrefixMask;
        while (offset != 0) {
            offset -= 8;
            storeLittle64(at + offset, chunks[link]);
            link = meta[link] >> kPrefixShift & kPrefixMask;
        }
    }

    // skip's refill: a byte at a time up to a whole code, from the window (codes, at position)
    // and then the next one. False, and Truncated, where the data ends first. Not the decoding
    // loop's refill, which may load past the codes: skip reads the data a code at a time, with no
    // block to pay for a test of the window's end.
    LZW_ALWAYS_INLINE bool loadBytesForACode(const std::uint8_t*& codes, std::size_t& position) {
        while (bitCount < codeBits) {
            if (position >= decoder.codesSize_) {
                if (decoder.sourceEnded_) {
                    stopped = LzwStatus::Truncated;
                    return false;
                }
                decoder.fillWindow(position);
                codes = decoder.workspace_->codes.data();
                position = 0;
                continue;
            }
            bits |= std::uint64_t(codes[position++]) << bitCount;
            bitCount += 8;
        }
        return true;
    }

    // The next free entry reached 1 << width: the codes grow by a bit. A full table is no error:
    // without a clear code the table stays as it is and the codes keep their 12 bits, as other
    // readers do.
    LZW_ALWAYS_INLINE void widen() {
        if (growAt < std::size_t(kMaxCodes)) {
            ++codeBits;
            mask = (std::uint64_t(1) << codeBits) - 1;
            growAt = std::size_t(1) << codeBits;
        } else {
            // The table is full: from now on each code "adds" the spare entry past its end,
            // which no code can name, and the next free entry stays there.
            nextFree = kMaxCodes;
            growAt = kMaxCodes + 1;
        }
    }

    // The decoder's members that the loops do not change are read from it where they are needed.
    LzwDecoder& decoder;
    std::uint64_t* const chunks;
    std::uint32_t* const meta;
    std::uint64_t bits;
    std::size_t bitCount;
    std::size_t codeBits;
    std::size_t nextFree;
    std::size_t previous;
    std::uint32_t previousMeta;
    std::uint64_t previousChunk;
    std::size_t growAt;
    std::uint64_t mask; // the low codeBits bits
    LzwStatus stopped = LzwStatus::Ok;
};

std::size_t LzwDecoder::writeSkippedRest(std::uint8_t* out, std::size_t written, std::size_t capacity) {
    const Workspace& workspace = *workspace_;
    std::array<std::uint8_t, kMaxString + 8> whole;
    Cursor::writeString(workspace.chunks.data(), workspace.meta.data(), workspace.meta[restCode_],
                        workspace.chunks[restCode_], whole.data());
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
    Cursor cursor(*this);
    const std::uint8_t* codes = workspace_->codes.data();
    std::size_t position = position_;
    while (passed < count) {
        if (!cursor.loadBytesForACode(codes, position))
            break;
        const std::size_t code = std::size_t(cursor.bits & cursor.mask);
        cursor.bits >>= cursor.codeBits;
        cursor.bitCount -= cursor.codeBits;
        if (code == cursor.clearCode()) {
            cursor.clear();
            continue;
        }
        if (code == cursor.clearCode() + 1) {
            cursor.stopped = LzwStatus::Finished;
            break;
        }
        if (code > cursor.nextFree) {
            cursor.stopped = LzwStatus::Damaged;
            break;
        }
        const std::uint32_t word = cursor.add(code);
        if (word >= kEmptyEntry) {
            cursor.stopped = LzwStatus::Damaged;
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
    cursor.keepIn();
    position_ = position;
    return passed;
}

// The decoding loop: a block of codes follows each test of the bits, of the pixels wanted and of
// the code width, and the last may write strings past those pixels. Before a width's change the
// codes left go one by one at that width; near a full table and at the end of the data, one code
// at a time of any width.
struct LzwDecoder::Run : Cursor {
    Run(LzwDecoder& owner, std::uint8_t* out, std::size_t written, std::size_t want)
        : Cursor(owner)
        , begin(owner.workspace_->codes.data())
        , end(begin + owner.codesSize_)
        , loadLimit(owner.codesSize_ >= 8 ? end - 7 : begin)
        , in(begin + owner.position_)
        , at(out + written)
        , stop(out + want) {}

    void keepIn() const {
        Cursor::keepIn();
        decoder.position_ = std::size_t(in - begin);
    }

    // The bits a block of codes needs: with less, codes go one at a time.
    static constexpr std::size_t kNeededBits = kBlockBits;

    // Decodes until want pixels are there or the data stops: a refill where a block needs more
    // bits, then one code near a full table or blocks of the codes' width.
    LZW_ALWAYS_INLINE void decode() {
        while (at < stop) {
            if (bitCount < kNeededBits) {
                if (in >= loadLimit) [[unlikely]] {
                    if (!refillAtWindowEnd())
                        break;
                    if (bitCount < kNeededBits) {
                        if (!oneCode())
                            break;
                        continue;
                    }
                } else {
                    refill();
                }
            }
            if (nextFree + kWidestBlockCodes >= std::size_t(kMaxCodes)) [[unlikely]] {
                if (!oneCode())
                    break;
                continue;
            }
            if (!blocksOfTheWidth(std::make_index_sequence<kMaxCodeBits - 2>{}) && stopped != LzwStatus::Ok)
                break;
        }
    }

    // The bit refill: one unaligned 8-byte load shifted in above the bits held, after which the
    // input moves on by the whole bytes that now lie below bit 56 and the count becomes 56 to 63
    // (the count's low three bits stay, and bitCount | 56 is bitCount plus those bytes). The bits
    // loaded above the count are loaded again by the next refill. The caller makes sure that 8
    // bytes can be read at in.
    LZW_ALWAYS_INLINE void refill() {
        bits |= loadLittle64(in) << bitCount;
        in += (63 - bitCount) >> 3;
        bitCount |= 56;
    }

    // The refill where 8 bytes cannot be read at in: the next window is brought in, or past the
    // data the slack's zeros are loaded but not counted, so that a code that would reach them is
    // not there. False when no whole code is left.
    LZW_ALWAYS_INLINE bool refillAtWindowEnd() {
        if (!decoder.sourceEnded_) {
            decoder.fillWindow(std::size_t(in - begin));
            begin = decoder.workspace_->codes.data();
            end = begin + decoder.codesSize_;
            loadLimit = decoder.codesSize_ >= 8 ? end - 7 : begin;
            in = begin;
        }
        refill();
        if (in > end) {
            bitCount -= std::size_t(in - end) * 8;
            in = end;
        }
        if (bitCount < codeBits) {
            stopped = LzwStatus::Truncated;
            return false;
        }
        return true;
    }

    // One code of any width, which may widen the codes: false where decoding stops.
    LZW_ALWAYS_INLINE bool oneCode() { return step() || stopped == LzwStatus::Ok; }

    // One code: false when it was a clear code (the state is that of a fresh table), the end code
    // or damage (stopped says which).
    //
    // A code may be the one about to be added (its string is the previous one plus that one's
    // first byte); a code above it is damage. The 12-bit codes never reach a full table's next
    // entry, so that code is always one that can still be added. After a clear the next free
    // entry is the end code's: only a single colour can follow, or the clear or end code, and the
    // entry the colour adds is never read as a string. The clear and end codes, and those above
    // the next free entry, are told apart on the path of long strings (see write).
    LZW_ALWAYS_INLINE bool step() {
        const std::size_t code = std::size_t(bits & mask);
        bits >>= codeBits;
        bitCount -= codeBits;
        return write(add(code)) || notAString(code);
    }

    // Writes the string of a code's word whole; false for the empty entry's word, which the caller
    // hands to notAString.
    LZW_ALWAYS_INLINE bool write(std::uint32_t word) {
        if (word < 9 * kLengthOne) [[likely]] {
            storeLittle64(at, previousChunk);
        } else {
            if (word >= kEmptyEntry) [[unlikely]]
                return false;
            writeLongString(word);
        }
        at += word >> kLengthShift;
        return true;
    }

    // The rare path of strings of more than 8 bytes.
    LZW_ALWAYS_INLINE void writeLongString(std::uint32_t word) {
        writeString(chunks, meta, word, previousChunk, at);
    }

    // A code whose entry is empty, whose word has a length that no string reaches, so that these
    // codes leave the common path only where it tests for long strings: the clear code, the end
    // code, or one not yet in the table, which is damage. Returns false.
    LZW_ALWAYS_INLINE bool notAString(std::size_t code) {
        if (isClearOrEnd(code))
            endOrClear(code);
        else
            stopped = LzwStatus::Damaged;
        return false;
    }

    // A clear code starts the table afresh; the end code stops the decoding.
    LZW_ALWAYS_INLINE void endOrClear(std::size_t code) {
        if (code == clearCode())
            clear();
        else
            stopped = LzwStatus::Finished;
    }

    // Blocks of the codes' width, 3 to 12 bits, as a switch would pick them. 2-bit codes (a
    // minimum code size of 1) do not widen before the table is full, and go four at a time.
    template <std::size_t... kWidthAbove3>
    LZW_ALWAYS_INLINE bool blocksOfTheWidth(std::index_sequence<kWidthAbove3...>) {
        bool decoding = true;
        const bool picked =
            ((codeBits == kWidthAbove3 + 3 && (decoding = blocks<kWidthAbove3 + 3>(), true)) || ...);
        if (!picked)
            decoding = block<2>(std::make_index_sequence<4>{});
        return decoding;
    }

    // Blocks of codes of one width, each after one test of the bits, of the table reaching the
    // next width (1 << width) and of the pixels wanted; the width being known, the codes are cut
    // by constants. Where the table would reach the next width within a block, the codes left
    // before it go one by one at this width, and the codes widen. Returns when the pixels wanted
    // are there, the codes widened or a refill would need the next window (true), or at a clear
    // code, the end code or damage (false). The 12-bit codes near a full table return, to go a
    // code at a time.
    template <std::size_t kWidth> LZW_ALWAYS_INLINE bool blocks() {
        // As many codes as one refill holds. The entries they name are below 1 << width, so that
        // their strings are at most that long.
        constexpr std::size_t kCodes = kBlockBits / kWidth;
        constexpr std::size_t kNextWidthAt = std::size_t(1) << kWidth;
        static_assert(kCodes * std::min(kNextWidthAt, kMaxString) + kOvershoot <= kSlack);
        if (nextFree + kCodes < kNextWidthAt) {
            do {
                if (!refillForCodes<kCodes * kWidth>())
                    return true;
                if (!block<kWidth>(std::make_index_sequence<kCodes>{}))
                    return false;
                if (at >= stop)
                    return true;
            } while (nextFree + kCodes < kNextWidthAt);
        }
        if constexpr (kNextWidthAt >= std::size_t(kMaxCodes))
            return true;
        else
            return refillForCodes<kCodes * kWidth>() ? lastCodesOfTheWidth<kWidth>() : true;
    }

    // Makes sure that the bits held cover kBits: false where that would need the next window.
    template <std::size_t kBits> LZW_ALWAYS_INLINE bool refillForCodes() {
        if (bitCount < kBits) {
            if (in >= loadLimit)
                return false;
            refill();
        }
        return true;
    }

    // The codes of a width after its last block, fewer than a block, which the bits held cover:
    // one at a time up to the entry at which the codes widen, then they widen. False at a clear
    // code, the end code or damage.
    template <std::size_t kWidth> LZW_ALWAYS_INLINE bool lastCodesOfTheWidth() {
        constexpr std::uint64_t kMask = (std::uint64_t(1) << kWidth) - 1;
        do {
            const std::size_t code = std::size_t(bits & kMask);
            bits >>= kWidth;
            bitCount -= kWidth;
            const std::uint32_t word = addAt(nextFree, code);
            ++nextFree;
            if (!write(word))
                return notAString(code);
        } while (nextFree < (std::size_t(1) << kWidth));
        codeBits = kWidth + 1;
        mask = (std::uint64_t(1) << codeBits) - 1;
        growAt = std::size_t(1) << codeBits;
        return true;
    }

    // One block: its codes in a row, the bits they took and the entries they added counted once,
    // at its end or at the code that ended it.
    template <std::size_t kWidth, std::size_t... kCode>
    LZW_ALWAYS_INLINE bool block(std::index_sequence<kCode...>) {
        const bool whole = (blockCode<kWidth, kCode>() && ...);
        if (whole) {
            bits >>= sizeof...(kCode) * kWidth;
            bitCount -= sizeof...(kCode) * kWidth;
            nextFree += sizeof...(kCode);
        }
        return whole;
    }

    // The code at index in a block: its entry is the next free one plus index. Each code is cut
    // from the block's bits as they were, which the bits consumed leave to the block's end.
    template <std::size_t kWidth, std::size_t kIndex> LZW_ALWAYS_INLINE bool blockCode() {
        constexpr std::uint64_t kMask = (std::uint64_t(1) << kWidth) - 1;
        const std::size_t code = std::size_t(std::rotr(bits, int(kIndex * kWidth)) & kMask);
        if (write(addAt(nextFree + kIndex, code)))
            return true;
        bits >>= (kIndex + 1) * kWidth;
        bitCount -= (kIndex + 1) * kWidth;
        nextFree += kIndex + 1;
        return notAString(code);
    }

    const std::uint8_t* begin;
    const std::uint8_t* end;
    // From here on a load of 8 bytes would reach past the codes in the window.
    const std::uint8_t* loadLimit;
    const std::uint8_t* in;
    std::uint8_t* at;
    std::uint8_t* const stop;
};

std::size_t LzwDecoder::run(std::uint8_t* out, std::size_t written, std::size_t want) {
    Run decoding(*this, out, written, want);
    decoding.decode();
    decoding.keepIn();
    return std::size_t(decoding.at - out);
}
