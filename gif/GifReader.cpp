// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifReader.h"

#include "GifError.h"
#include "GifFormat.h"
#include "GifLzw.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

int frameDelayMs(int delayCentiseconds) {
    return std::clamp(delayCentiseconds * 10, kMinFrameDelayMs, kMaxFrameDelayMs);
}

namespace {
using namespace gif_format;

// A position in the file's bytes. Each parser checks what remains before it reads and moves on
// only once it has read a whole field.
class ByteCursor {
public:
    explicit ByteCursor(std::span<const std::uint8_t> data)
        : data_(data) {}

    std::size_t offset() const { return at_; }
    std::size_t remaining() const { return data_.size() - at_; }
    bool has(std::size_t count) const { return remaining() >= count; }
    std::uint8_t byte(std::size_t offset) const { return data_[at_ + offset]; }
    int word(std::size_t offset) const { return data_[at_ + offset] | data_[at_ + offset + 1] << 8; }
    const std::uint8_t* bytes(std::size_t offset) const { return data_.data() + at_ + offset; }
    std::span<const std::uint8_t> whole() const { return data_; }
    void advance(std::size_t count) { at_ += count; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

// What the graphic control extensions seen since the last frame say about the next one.
struct PendingControl {
    int delayCentiseconds = 0;
    int disposal = 0;
    int transparentIndex = -1;
};

// The signature and the version's six bytes, from the file or from a text of six letters, as one
// number: laid out the same way whatever the processor's byte order.
std::uint64_t signatureNumber(const void* bytes) {
    std::uint64_t number = 0;
    std::memcpy(&number, bytes, kSignatureSize);
    return number;
}

// "GIF87a" or "GIF89a" with its letters in any case: the letters' case bit (0x20) set in what is
// read, against the lower-case forms, so that 'G' and 'g' both match and the digits match only
// themselves; one comparison of six bytes rather than a test a letter, at every load.
bool isKnownSignature(const std::uint8_t* bytes) {
    // A space is the case bit alone: at "GIF" and the version's letter, not at its digits.
    const std::uint64_t read = signatureNumber(bytes) | signatureNumber("   \0\0 ");
    return read == signatureNumber("gif87a") || read == signatureNumber("gif89a");
}

// Sub-blocks: a length byte, that many bytes, again, until a length of 0. Returns false, having
// moved nowhere, when the data ends first.
bool skipSubBlocks(ByteCursor& cursor, std::size_t& size) {
    std::size_t at = 0;
    // Image data is mostly full sub-blocks of 255 bytes, each length byte 256 past the one before.
    // Where the next eight are all there, their length bytes are read at once rather than each
    // after the one before: in a large file each is a cache miss, and waiting for one after the
    // other was most of the time to a large picture's first frame.
    constexpr std::size_t kFull = 1 + gif_format::kMaxSubBlockSize;
    while (cursor.has(at + 8 * kFull)) {
        const std::uint8_t* block = cursor.bytes(at);
        if ((block[0] & block[kFull] & block[2 * kFull] & block[3 * kFull] & block[4 * kFull] &
             block[5 * kFull] & block[6 * kFull] & block[7 * kFull]) != gif_format::kMaxSubBlockSize)
            break;
        at += 8 * kFull;
    }
    while (true) {
        if (!cursor.has(at + 1))
            return false;
        const std::size_t length = cursor.byte(at);
        if (length == 0) {
            size = at + 1;
            cursor.advance(size);
            return true;
        }
        if (!cursor.has(at + 1 + length))
            return false;
        at += 1 + length;
    }
}

// The header and logical screen descriptor, then the global colour table when flagged. The
// signature and the version are read in any letter case.
void parseHeader(ByteCursor& cursor, GifFile& file) {
    if (!cursor.has(kSignatureSize) || !isKnownSignature(cursor.bytes(0)))
        throw GifError(GifErrorKind::UnknownVersion);
    if (!cursor.has(kHeaderSize))
        throw GifError(GifErrorKind::TruncatedBlock);
    const std::uint8_t flags = cursor.byte(kScreenFlagsOffset);
    const int backgroundIndex = cursor.byte(kBackgroundIndexOffset);
    const std::size_t tableSize =
        flags & kColourTableFlag ? kColourTableEntrySize * colourTableEntries(flags) : 0;
    if (!cursor.has(kHeaderSize + tableSize))
        throw GifError(GifErrorKind::TruncatedBlock);
    file.width = cursor.word(kScreenWidthOffset);
    file.height = cursor.word(kScreenHeightOffset);
    if (tableSize > 0) {
        file.globalColoursOffset = cursor.offset() + kHeaderSize;
        file.globalColourCount = int(tableSize / kColourTableEntrySize);
        if (backgroundIndex < file.globalColourCount)
            file.backgroundColour = GifColourTable{
                cursor.bytes(kHeaderSize), tableSize / kColourTableEntrySize}[std::size_t(backgroundIndex)];
    }
    cursor.advance(kHeaderSize + tableSize);
    file.usedBytes = cursor.offset();
}

// Graphic control extension, after the introducer and the label. A block shorter than the
// format's is passed over, and any sub-blocks after the first are skipped.
bool parseGraphicControl(ByteCursor& cursor, PendingControl& control) {
    if (cursor.has(1 + kGraphicControlSize) && cursor.byte(0) >= kGraphicControlSize) {
        const std::uint8_t flags = cursor.byte(kGraphicControlFlagsOffset);
        const int disposal = disposalOf(flags);
        // Where several precede one frame, the longest delay counts.
        control.delayCentiseconds = std::max(control.delayCentiseconds, cursor.word(kDelayOffset));
        control.disposal = disposal <= kDisposalRestorePrevious ? disposal : kDisposalNone;
        control.transparentIndex = flags & kTransparentFlag ? cursor.byte(kTransparentIndexOffset) : -1;
    }
    std::size_t size = 0;
    return skipSubBlocks(cursor, size);
}

// Application extension, after the introducer and the label: only the loop count of
// "NETSCAPE2.0" and "ANIMEXTS1.0" is read, and kept but never used.
bool parseApplication(ByteCursor& cursor, GifFile& file) {
    if (cursor.has(kLoopExtensionSize) && cursor.byte(0) == kApplicationIdSize &&
        (std::memcmp(cursor.bytes(1), "NETSCAPE2.0", kApplicationIdSize) == 0 ||
         std::memcmp(cursor.bytes(1), "ANIMEXTS1.0", kApplicationIdSize) == 0) &&
        cursor.byte(kLoopBlockSizeOffset) >= kLoopBlockSize &&
        cursor.byte(kLoopBlockIdOffset) == kLoopBlockId)
        file.loopCount = cursor.word(kLoopCountOffset);
    std::size_t size = 0;
    return skipSubBlocks(cursor, size);
}

// Extension, after the introducer: its label, then sub-blocks. Returns false when the data ends
// inside it.
bool parseExtension(ByteCursor& cursor, GifFile& file, PendingControl& control) {
    if (!cursor.has(1))
        return false;
    const std::uint8_t label = cursor.byte(0);
    cursor.advance(1);
    std::size_t size = 0;
    switch (label) {
    case kGraphicControlLabel:
        return parseGraphicControl(cursor, control);
    case kApplicationLabel:
        return parseApplication(cursor, file);
    case kCommentLabel:
    case kPlainTextLabel:
        // Never shown.
        return skipSubBlocks(cursor, size);
    default:
        throw GifError(GifErrorKind::UnrecognizedExtension, label);
    }
}

// Image descriptor, after the separator, with its colour table, code size and data. Returns false
// when the image data is cut short by the end of the file.
bool parseImage(ByteCursor& cursor, GifFile& file, PendingControl& control) {
    if (!cursor.has(kImageDescriptorSize))
        throw GifError(GifErrorKind::TruncatedBlock);
    const std::uint8_t flags = cursor.byte(kImageFlagsOffset);
    const std::size_t tableSize =
        flags & kColourTableFlag ? kColourTableEntrySize * colourTableEntries(flags) : 0;
    if (!cursor.has(kImageDescriptorSize + tableSize + 1))
        throw GifError(GifErrorKind::TruncatedBlock);

    GifFrameRecord frame;
    frame.left = std::uint16_t(cursor.word(kImageLeftOffset));
    frame.top = std::uint16_t(cursor.word(kImageTopOffset));
    frame.width = std::uint16_t(cursor.word(kImageWidthOffset));
    frame.height = std::uint16_t(cursor.word(kImageHeightOffset));
    if (flags & kInterlaceFlag)
        frame.flags |= GifFrameRecord::kInterlaced;
    if (tableSize > 0)
        frame.flags |= GifFrameRecord::kLocalTable | (flags & kTableSizeMask);
    frame.minimumCodeSize = cursor.byte(kImageDescriptorSize + tableSize);
    frame.delayCentiseconds = std::uint16_t(control.delayCentiseconds);
    frame.flags |= std::uint8_t(control.disposal << GifFrameRecord::kDisposalBitsShift);
    if (control.transparentIndex >= 0) {
        frame.flags |= GifFrameRecord::kTransparent;
        frame.transparentIndex = std::uint8_t(control.transparentIndex);
    }
    control = {};
    cursor.advance(kImageDescriptorSize + tableSize + 1);

    frame.imageDataOffset = std::uint32_t(cursor.offset());
    std::size_t dataSize = 0;
    const bool complete = skipSubBlocks(cursor, dataSize);
    if (!complete) {
        dataSize = cursor.remaining();
        cursor.advance(cursor.remaining());
    }
    frame.imageDataSize = std::uint32_t(dataSize);
    file.frames.push_back(frame);
    file.usedBytes = cursor.offset();
    return complete;
}
} // namespace

GifFrameInfo GifFile::frame(std::size_t index) const {
    const GifFrameRecord& record = frames.at(index);
    GifFrameInfo frame;
    frame.bounds = {record.left, record.top, record.width, record.height};
    frame.visible = frame.bounds.intersected({0, 0, width, height});
    frame.delayCentiseconds = record.delayCentiseconds;
    frame.disposal = record.disposal();
    frame.transparentIndex = record.hasTransparentIndex() ? record.transparentIndex : -1;
    frame.interlaced = record.flags & GifFrameRecord::kInterlaced;
    frame.minimumCodeSize = record.minimumCodeSize;
    if (record.flags & GifFrameRecord::kLocalTable) {
        frame.localColourCount =
            int(colourTableEntries(std::uint8_t(record.flags & GifFrameRecord::kTableBitsMask)));
        frame.localColoursOffset =
            record.imageDataOffset - 1 - kColourTableEntrySize * std::size_t(frame.localColourCount);
    }
    frame.imageDataOffset = record.imageDataOffset;
    frame.imageDataSize = record.imageDataSize;
    return frame;
}

GifFile parseGif(std::span<const std::uint8_t> data) {
    GifFile file;
    if (data.empty())
        return file;
    // The frame records hold 32-bit offsets.
    if (data.size() > std::numeric_limits<std::uint32_t>::max())
        throw GifError(GifErrorKind::TooLarge);
    ByteCursor cursor(data);
    parseHeader(cursor, file);
    // A frame takes at least 11 bytes (descriptor and code size), so this many records always do:
    // millions of tiny frames are laid down once, without copies of a growing list.
    file.frames.reserve(cursor.remaining() / (1 + kImageDescriptorSize + 1) + 1);
    PendingControl control;
    // Blocks until the trailer; the file may end without one.
    while (cursor.has(1)) {
        const std::uint8_t introducer = cursor.byte(0);
        if (introducer == kTrailer)
            break;
        if (introducer == kExtensionIntroducer) {
            cursor.advance(1);
            if (!parseExtension(cursor, file, control))
                break;
        } else if (introducer == kImageSeparator) {
            cursor.advance(1);
            if (!parseImage(cursor, file, control))
                break;
        } else {
            throw GifError(GifErrorKind::StrayByte, introducer);
        }
    }
    // The room never written costs no memory, only address space; it is given back unless it is
    // small, which spares copying the records of a picture that is nearly all frames, and of a
    // small picture, whose few records a copy would cost more than the room.
    constexpr std::size_t kKeptRoomRecords = 256;
    if (file.frames.capacity() - file.frames.size() > std::max(kKeptRoomRecords, file.frames.size() / 8))
        file.frames.shrink_to_fit();
    return file;
}

namespace {
// Where a frame's row lies among the rows as the file stores them: in order, or as an interlaced
// image stores them: every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
class RowOrder {
public:
    RowOrder(int height, bool interlaced)
        : interlaced_(interlaced) {
        passEnd_[0] = (height + 7) / 8;
        passEnd_[1] = passEnd_[0] + (height + 3) / 8;
        passEnd_[2] = passEnd_[1] + (height + 1) / 4;
    }
    // Where the frame's row lies among the stored rows.
    int storedRow(int row) const {
        if (!interlaced_)
            return row;
        if (row % 8 == 0)
            return row / 8;
        if (row % 8 == 4)
            return passEnd_[0] + row / 8;
        if (row % 4 == 2)
            return passEnd_[1] + row / 4;
        return passEnd_[2] + row / 2;
    }
    // Where pass 0 … 3 of an interlaced frame starts among the stored rows.
    int passStart(int pass) const { return pass == 0 ? 0 : passEnd_[pass - 1]; }

private:
    bool interlaced_;
    int passEnd_[3] = {};
};

// A frame in order up to this size is decoded in the row buffer and copied to its place, which
// costs less than making room for its last strings and giving it back; a larger one is decoded
// in place.
constexpr std::size_t kCopiedFrameBytes = 4 * 1024;
// Rows decoded at a time when a frame is clipped or interlaced: enough to make the calls few.
constexpr std::size_t kStripBytes = 64 * 1024;
// Pixels outside the area in each row from which the rows are decoded one at a time, so that
// what lies right of the area is passed: a few calls a row cost less than that many pixels.
constexpr std::size_t kNarrowRowSkip = 512;

// Where a thread decodes rows before they go to their frame: a small frame whole, or a strip of
// a clipped or interlaced one, each with room for a whole string past its end. Kept for the next
// frame and never cleared, since a frame of a few hundred pixels would otherwise pay for clearing
// 90 KB: only the bytes the decoder wrote in this frame are read, those below the count it
// returns. Left uninitialised, so that memory checkers flag any other read, and so that the
// pages a tiny frame never reaches are never touched.
constexpr std::size_t kRowBufferBytes = kStripBytes + LzwDecoder::kSlack;
std::uint8_t* rowBuffer() {
    thread_local const std::unique_ptr<std::uint8_t[]> rows(new std::uint8_t[kRowBufferBytes]);
    return rows.get();
}
} // namespace

std::size_t decodedSpan(const GifFrameInfo& frame, const GifRect& area) {
    const GifRect kept = frame.visible.intersected(area);
    if (kept.isEmpty())
        return 0;
    const GifRect& bounds = frame.bounds;
    const RowOrder order(bounds.height, frame.interlaced);
    // The last row of each pass inside the area: of those, the one stored last ends the decoding.
    int lastStored = 0;
    const int lastRow = kept.bottom() - 1 - bounds.top;
    for (int back = 0; back < 8 && lastRow - back >= kept.top - bounds.top; ++back)
        lastStored = std::max(lastStored, order.storedRow(lastRow - back));
    return std::size_t(bounds.width) * std::size_t(lastStored + 1);
}

GifIndices::GifIndices(std::size_t size)
    : size_(size) {
    if (size == 0)
        return;
    data_ = static_cast<std::uint8_t*>(std::malloc(size));
    if (!data_)
        throw std::bad_alloc();
}

void GifIndices::shrink(std::size_t size) {
    if (size >= size_)
        return;
    if (size == 0) {
        std::free(std::exchange(data_, nullptr));
    } else if (void* smaller = std::realloc(data_, size)) {
        // Mostly in place: the allocator splits the block.
        data_ = static_cast<std::uint8_t*>(smaller);
    }
    size_ = size;
}

namespace {
// The kept part of a frame's rows, passed as the file stores them: one pass for a frame in order,
// four for an interlaced one. Rows go into the thread's row buffer, a strip of them at a time;
// what a string wrote past the rows asked for stays there for the next.
class RowCursor {
public:
    RowCursor(std::span<const std::uint8_t> data, const GifFrameInfo& frame, const GifRect& kept,
              GifRowSink& sink)
        : decoder_(data.subspan(frame.imageDataOffset, frame.imageDataSize), frame.minimumCodeSize)
        , sink_(sink)
        , rows_(rowBuffer())
        , width_(std::size_t(frame.bounds.width))
        , before_(std::size_t(kept.left - frame.bounds.left))
        , keptWidth_(std::size_t(kept.width))
        // Rows of which most lies outside the area are decoded only up to the area's right edge,
        // one at a time, and the rest of each passed: a few calls a row cost less than that many
        // pixels. A frame is at most 65535 pixels wide, so one row always fits the strip.
        , stripRows_(width_ - keptWidth_ >= kNarrowRowSkip ? 1
                                                           : std::max<std::size_t>(1, kStripBytes / width_)) {
        static_assert(kStripBytes >= std::numeric_limits<std::uint16_t>::max());
    }

    // Decodes the stored rows up to stored at once where they fit the buffer: a small frame then
    // costs one run of the decoder, not one a pass, and no rows are moved.
    void readAhead(std::size_t stored) {
        if (stored * width_ > kStripBytes)
            return;
        have_ = decoder_.decode(rows_, 0, stored * width_, kRowBufferBytes).written;
        ahead_ = true;
    }

    // Passes the stored rows up to stored; false where the data ends first.
    bool passTo(std::size_t stored) {
        if (ahead_) {
            at_ = stored;
            return true;
        }
        const std::size_t bytes = (stored - at_) * width_;
        at_ = stored;
        if (have_ >= bytes) {
            std::memmove(rows_, rows_ + bytes, have_ - bytes);
            have_ -= bytes;
            return true;
        }
        const std::size_t wanted = bytes - have_;
        have_ = 0;
        return decoder_.skip(wanted) == wanted;
    }

    // Hands the count stored rows from the cursor on to the sink, as rows row, row + step, …;
    // false where the data ends first, the rows it does not reach handed as zero rows.
    bool take(int row, int step, std::size_t count) {
        if (ahead_) {
            const std::size_t start = at_ * width_;
            if (have_ >= start + (count - 1) * width_ + before_ + keptWidth_) {
                sink_.rows(row, step, int(count), rows_ + start + before_, width_);
                at_ += count;
                return true;
            }
            return end(row, step, count, start);
        }
        while (count > 0) {
            const std::size_t strip = std::min(count, stripRows_);
            // The bytes up to the kept part's end in the strip's last row.
            const std::size_t need = (strip - 1) * width_ + before_ + keptWidth_;
            have_ = decoder_.decode(rows_, have_, std::max(have_, need), kRowBufferBytes).written;
            if (have_ < need)
                return end(row, step, count, 0);
            sink_.rows(row, step, int(strip), rows_ + before_, width_);
            row += int(strip) * step;
            count -= strip;
            if (!passTo(at_ + strip))
                return zero(row, step, count);
        }
        return true;
    }

private:
    // The data ended within the next count rows, which start at start in the buffer: those whose
    // kept part is whole, then the one cut short with the rest of its kept part at index 0, then
    // the others as zero rows.
    bool end(int row, int step, std::size_t count, std::size_t start) {
        const std::size_t there = have_ > start ? have_ - start : 0;
        std::size_t whole = there >= before_ + keptWidth_ ? (there - before_ - keptWidth_) / width_ + 1 : 0;
        if (whole > 0)
            sink_.rows(row, step, int(whole), rows_ + start + before_, width_);
        const std::size_t cutFrom = start + whole * width_ + before_;
        if (have_ > cutFrom) {
            std::memset(rows_ + have_, 0, cutFrom + keptWidth_ - have_);
            sink_.rows(row + int(whole) * step, step, 1, rows_ + cutFrom, width_);
            ++whole;
        }
        return zero(row + int(whole) * step, step, count - whole);
    }
    bool zero(int row, int step, std::size_t count) {
        if (count > 0)
            sink_.zeroRows(row, step, int(count));
        return false;
    }

    LzwDecoder decoder_;
    GifRowSink& sink_;
    std::uint8_t* rows_;
    std::size_t width_;
    std::size_t before_; // pixels of each row left of the kept part
    std::size_t keptWidth_;
    std::size_t stripRows_; // rows decoded at a time
    std::size_t at_ = 0;    // the stored row at the start of the buffer (read ahead: the next one)
    std::size_t have_ = 0;  // the pixels in the buffer from there on
    bool ahead_ = false;    // all rows needed are in the buffer
};

// A row of a few dozen bytes, 16 at a time with the last 16 overlapping those before: an
// interlaced frame's rows go one at a time, and for a small frame a call to memcpy a row costs
// more than the copy.
void copyRow(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
    if (size < 16 || size > 128) {
        std::memcpy(to, from, size);
        return;
    }
    for (std::size_t at = 0; at + 16 < size; at += 16)
        std::memcpy(to + at, from + at, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
}

// The same for a row of index 0, where the data ended.
void clearRow(std::uint8_t* to, std::size_t size) {
    if (size < 16 || size > 128) {
        std::memset(to, 0, size);
        return;
    }
    for (std::size_t at = 0; at + 16 < size; at += 16)
        std::memset(to + at, 0, 16);
    std::memset(to + size - 16, 0, 16);
}

// Kept rows straight into a frame's indices.
class IndexSink final : public GifRowSink {
public:
    IndexSink(std::uint8_t* out, std::size_t width)
        : out_(out)
        , width_(width) {}

    void rows(int row, int step, int count, const std::uint8_t* indices, std::size_t stride) override {
        if (step == 1 && stride == width_) {
            std::memcpy(at(row), indices, std::size_t(count) * width_);
            return;
        }
        for (int n = 0; n < count; ++n, row += step, indices += stride)
            copyRow(at(row), indices, width_);
    }
    void zeroRows(int row, int step, int count) override {
        if (step == 1) {
            std::memset(at(row), 0, std::size_t(count) * width_);
            return;
        }
        for (int n = 0; n < count; ++n, row += step)
            clearRow(at(row), width_);
    }

private:
    std::uint8_t* at(int row) const { return out_ + std::size_t(row) * width_; }
    std::uint8_t* out_;
    std::size_t width_;
};
} // namespace

void decodeFrameRows(std::span<const std::uint8_t> data, const GifFrameInfo& frame, const GifRect& area,
                     GifRowSink& sink) {
    const GifRect kept = frame.visible.intersected(area);
    if (kept.isEmpty())
        return;
    const GifRect& bounds = frame.bounds;
    const int height = bounds.height;
    const int firstRow = kept.top - bounds.top;
    const int endRow = kept.bottom() - bounds.top;
    // The passes: where each starts among the stored rows, its first row in the frame and its
    // step, a power of two (shifted, since a division a pass was a measurable part of a tiny
    // frame's cost).
    struct Pass {
        int stored;
        int first;
        int step;
        int shift;
    };
    const RowOrder order(height, frame.interlaced);
    Pass passes[4] = {{0, 0, 1, 0}};
    int passCount = 1;
    if (frame.interlaced) {
        passes[0] = {order.passStart(0), 0, 8, 3};
        passes[1] = {order.passStart(1), 4, 8, 3};
        passes[2] = {order.passStart(2), 2, 4, 2};
        passes[3] = {order.passStart(3), 1, 2, 1};
        passCount = 4;
    }
    // The pass's rows inside the kept part: from the first at or below firstRow to the last
    // above endRow.
    int from[4] = {};
    int to[4] = {};
    std::size_t storedNeeded = 0;
    for (int p = 0; p < passCount; ++p) {
        const Pass& pass = passes[p];
        const int passRows = (p + 1 < passCount ? passes[p + 1].stored : height) - pass.stored;
        const auto rowsAbove = [&](int row) {
            return row <= pass.first ? 0
                                     : std::min(passRows, (row - pass.first + pass.step - 1) >> pass.shift);
        };
        from[p] = rowsAbove(firstRow);
        to[p] = rowsAbove(endRow);
        if (from[p] < to[p])
            storedNeeded = std::max(storedNeeded, std::size_t(pass.stored + to[p]));
    }
    RowCursor cursor(data, frame, kept, sink);
    cursor.readAhead(storedNeeded);
    bool reading = true;
    for (int p = 0; p < passCount; ++p) {
        const Pass& pass = passes[p];
        if (from[p] >= to[p])
            continue;
        const int row = pass.first + from[p] * pass.step - firstRow;
        if (reading && !cursor.passTo(std::size_t(pass.stored + from[p])))
            reading = false;
        if (!reading) {
            // The data ended in an earlier pass.
            sink.zeroRows(row, pass.step, to[p] - from[p]);
            continue;
        }
        reading = cursor.take(row, pass.step, std::size_t(to[p] - from[p]));
    }
}

namespace {
// Whether the kept part of the frame is whole rows from its top, in order.
bool wholeRowsFromTop(const GifFrameInfo& frame, const GifRect& kept) {
    return !frame.interlaced && kept.left == frame.bounds.left && kept.width == frame.bounds.width &&
           kept.top == frame.bounds.top;
}
} // namespace

bool decodesInPlace(const GifFrameInfo& frame, const GifRect& area) {
    const GifRect kept = frame.visible.intersected(area);
    return wholeRowsFromTop(frame, kept) && kept.area() > kCopiedFrameBytes;
}

GifIndices decodeFramePixels(std::span<const std::uint8_t> data, const GifFrameInfo& frame,
                             const GifRect& area) {
    const GifRect kept = frame.visible.intersected(area);
    if (kept.isEmpty())
        return {};
    // Whole rows from the frame's top, in order: decoded in place, with room for a whole string
    // past the end, so that the decoder never tests the room left; the room is given back.
    // Decoding ends with the last kept row; pixels the data does not give are set to index 0.
    if (wholeRowsFromTop(frame, kept)) {
        const std::size_t want = kept.area();
        LzwDecoder decoder(data.subspan(frame.imageDataOffset, frame.imageDataSize), frame.minimumCodeSize);
        if (want <= kCopiedFrameBytes) {
            GifIndices pixels(want);
            std::uint8_t* const rows = rowBuffer();
            const std::size_t written =
                std::min(want, decoder.decode(rows, 0, want, kRowBufferBytes).written);
            std::memcpy(pixels.data(), rows, written);
            std::memset(pixels.data() + written, 0, want - written);
            return pixels;
        }
        GifIndices pixels(want + LzwDecoder::kSlack);
        const std::size_t written = decoder.decode(pixels.data(), 0, want, pixels.size()).written;
        if (written < want)
            std::memset(pixels.data() + written, 0, want - written);
        pixels.shrink(want);
        return pixels;
    }
    GifIndices pixels(kept.area());
    IndexSink sink(pixels.data(), std::size_t(kept.width));
    decodeFrameRows(data, frame, area, sink);
    return pixels;
}
