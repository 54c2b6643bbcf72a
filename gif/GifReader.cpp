// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifReader.h"

#include "GifError.h"
#include "GifFormat.h"
#include "GifLzw.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

int frameDelayMs(int delayCentiseconds) {
    return std::clamp(delayCentiseconds * 10, kMinFrameDelayMs, kMaxFrameDelayMs);
}

namespace {
using namespace gif_format;

[[noreturn]] void streamReadError() {
    throw GifError(GifErrorKind::TruncatedBlock);
}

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

bool sameLetters(const std::uint8_t* bytes, const char* expected, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const int letter = bytes[i] >= 'A' && bytes[i] <= 'Z' ? bytes[i] + ('a' - 'A') : bytes[i];
        if (letter != expected[i])
            return false;
    }
    return true;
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

// Header and logical screen descriptor, 13 bytes:
//   0  "GIF"  signature, letters in any case
//   3  "87a" or "89a"  version, letters in any case
//   6  u16    logical screen width
//   8  u16    logical screen height
//  10  u8     flags: kColourTableFlag, colour resolution, sort, kTableSizeMask
//  11  u8     background colour index
//  12  u8     pixel aspect ratio
// then the global colour table when flagged.
void parseHeader(ByteCursor& cursor, GifFile& file) {
    if (!cursor.has(kSignatureSize) || !sameLetters(cursor.bytes(0), "gif", 3) ||
        !(sameLetters(cursor.bytes(3), "87a", 3) || sameLetters(cursor.bytes(3), "89a", 3)))
        throw GifError(GifErrorKind::UnknownVersion);
    if (!cursor.has(kHeaderSize))
        streamReadError();
    const std::uint8_t flags = cursor.byte(10);
    const int backgroundIndex = cursor.byte(11);
    const std::size_t tableSize =
        flags & kColourTableFlag ? kColourTableEntrySize * colourTableEntries(flags) : 0;
    if (!cursor.has(kHeaderSize + tableSize))
        streamReadError();
    file.width = cursor.word(6);
    file.height = cursor.word(8);
    if (tableSize > 0) {
        file.globalColours = gifColourTable(cursor.whole(), cursor.offset() + kHeaderSize, tableSize / 3);
        if (std::size_t(backgroundIndex) < file.globalColours.size())
            file.backgroundColour = file.globalColours[std::size_t(backgroundIndex)];
    }
    cursor.advance(kHeaderSize + tableSize);
    file.usedBytes = cursor.offset();
}

// Graphic control extension, after the introducer and the label:
//   0  u8   block size, 4
//   1  u8   flags: kDisposalMask, user input, kTransparentFlag
//   2  u16  delay in hundredths of a second
//   4  u8   transparent colour index
//   5  u8   terminator (any further sub-blocks are skipped)
bool parseGraphicControl(ByteCursor& cursor, PendingControl& control) {
    if (cursor.has(1 + kGraphicControlSize) && cursor.byte(0) >= kGraphicControlSize) {
        const std::uint8_t flags = cursor.byte(1);
        const int disposal = disposalOf(flags);
        // Where several precede one frame, the longest delay counts.
        control.delayCentiseconds = std::max(control.delayCentiseconds, cursor.word(2));
        control.disposal = disposal <= 3 ? disposal : 0;
        control.transparentIndex = flags & kTransparentFlag ? cursor.byte(4) : -1;
    }
    std::size_t size = 0;
    return skipSubBlocks(cursor, size);
}

// Application extension, after the introducer and the label:
//   0   u8     block size, 11
//   1   8 + 3  application identifier and authentication code, "NETSCAPE2.0" or "ANIMEXTS1.0"
//  12   u8     sub-block size, 3
//  13   u8     1: loop count follows
//  14   u16    loop count, 0 for ever
// then more sub-blocks up to the terminator. The loop count is kept but never used.
bool parseApplication(ByteCursor& cursor, GifFile& file) {
    if (cursor.has(16) && cursor.byte(0) == kApplicationIdSize &&
        (std::memcmp(cursor.bytes(1), "NETSCAPE2.0", kApplicationIdSize) == 0 ||
         std::memcmp(cursor.bytes(1), "ANIMEXTS1.0", kApplicationIdSize) == 0) &&
        cursor.byte(12) >= 3 && cursor.byte(13) == 1)
        file.loopCount = cursor.word(14);
    std::size_t size = 0;
    return skipSubBlocks(cursor, size);
}

// Extension, after the introducer 0x21:
//   0  u8  label: kGraphicControlLabel, kCommentLabel, kPlainTextLabel or kApplicationLabel
//   1  sub-blocks
// Returns false when the data ends inside it.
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

// Image descriptor, after the separator 0x2C:
//   0  u16  left
//   2  u16  top
//   4  u16  width
//   6  u16  height
//   8  u8   flags: kColourTableFlag, kInterlaceFlag, sort, kTableSizeMask
//   9  the local colour table when flagged, 3 bytes per entry
//   then u8 LZW minimum code size, then the image data sub-blocks.
// Returns false when the image data is cut short by the end of the file.
bool parseImage(ByteCursor& cursor, GifFile& file, PendingControl& control) {
    if (!cursor.has(kImageDescriptorSize))
        streamReadError();
    const std::uint8_t flags = cursor.byte(8);
    const std::size_t tableSize =
        flags & kColourTableFlag ? kColourTableEntrySize * colourTableEntries(flags) : 0;
    if (!cursor.has(kImageDescriptorSize + tableSize))
        streamReadError();
    if (!cursor.has(kImageDescriptorSize + tableSize + 1))
        streamReadError();

    GifFrameRecord frame;
    frame.left = std::uint16_t(cursor.word(0));
    frame.top = std::uint16_t(cursor.word(2));
    frame.width = std::uint16_t(cursor.word(4));
    frame.height = std::uint16_t(cursor.word(6));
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

std::vector<QRgb> gifColourTable(std::span<const std::uint8_t> data, std::size_t offset,
                                 std::size_t entries) {
    std::vector<QRgb> colours(entries);
    const std::uint8_t* bytes = data.data() + offset;
    for (std::size_t i = 0; i < entries; ++i)
        colours[i] = qRgb(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
    return colours;
}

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
// Where the row stored at position stored lies in the frame: in order, or as an interlaced image
// stores them: every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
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
    int frameRow(int stored) const {
        if (!interlaced_)
            return stored;
        if (stored < passEnd_[0])
            return 8 * stored;
        if (stored < passEnd_[1])
            return 8 * (stored - passEnd_[0]) + 4;
        if (stored < passEnd_[2])
            return 4 * (stored - passEnd_[1]) + 2;
        return 2 * (stored - passEnd_[2]) + 1;
    }

private:
    bool interlaced_;
    int passEnd_[3] = {};
};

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

std::vector<std::uint8_t> decodeFramePixels(std::span<const std::uint8_t> data, const GifFrameInfo& frame,
                                            const GifRect& area) {
    const GifRect kept = frame.visible.intersected(area);
    if (kept.isEmpty())
        return {};
    const GifRect& bounds = frame.bounds;
    LzwDecoder decoder(data.subspan(frame.imageDataOffset, frame.imageDataSize), frame.minimumCodeSize);
    const std::size_t width = std::size_t(bounds.width);

    // Whole rows from the frame's top, in order: decoded straight into the pixels, with room for
    // a whole string past the end, so that the decoder never tests the room left. Decoding ends
    // with the last kept row; pixels the data does not give stay at index 0.
    if (!frame.interlaced && kept.left == bounds.left && kept.width == bounds.width &&
        kept.top == bounds.top) {
        const std::size_t want = kept.area();
        constexpr std::size_t kSlack = LzwDecoder::kSlack;
        if (want < kStripBytes) {
            // A small frame goes through the row buffer, so that neither its slack nor its pixels
            // are cleared first: only what the data does not give is set to 0.
            std::uint8_t* const scratch = rowBuffer();
            const std::size_t written = decoder.decode(scratch, 0, want, kRowBufferBytes).written;
            if (written < want)
                std::memset(scratch + written, 0, want - written);
            return std::vector<std::uint8_t>(scratch, scratch + want);
        }
        // A large frame is decoded in place up to a string's room from its end, and the rest
        // through the row buffer: the frame is allocated at its size, so that a kept frame holds
        // no slack, and no slack is cleared.
        static_assert(kStripBytes > kSlack && kRowBufferBytes - kSlack >= kSlack);
        std::vector<std::uint8_t> pixels(want);
        const LzwResult most = decoder.decode(pixels.data(), 0, want - kSlack, want);
        if (most.status == LzwStatus::Ok && most.written < want) {
            std::uint8_t* const rest = rowBuffer();
            const std::size_t wanted = want - most.written;
            const std::size_t written = decoder.decode(rest, 0, wanted, kRowBufferBytes).written;
            std::memcpy(pixels.data() + most.written, rest, std::min(written, wanted));
        }
        return pixels;
    }

    // Otherwise a strip of whole rows at a time, in the order the file stores them; the kept part
    // of each kept row is copied to its place. A string that runs past the strip's end is carried
    // over to the next strip.
    std::vector<std::uint8_t> pixels(kept.area(), 0);
    // A frame is at most 65535 pixels wide, so one row always fits the strip.
    const std::size_t strip = width * std::max<std::size_t>(1, kStripBytes / width);
    static_assert(kStripBytes >= std::numeric_limits<std::uint16_t>::max());
    std::uint8_t* const rows = rowBuffer();
    const RowOrder order(bounds.height, frame.interlaced);
    const int firstRow = kept.top - bounds.top;
    const int endRow = kept.bottom() - bounds.top;
    const std::size_t before = std::size_t(kept.left - bounds.left);
    const std::size_t keptWidth = std::size_t(kept.width);
    int rowsLeft = kept.height;
    int stored = 0;
    std::size_t have = 0;
    // Rows of which most lies outside the area are decoded only up to the area's right edge.
    const bool narrow = width - keptWidth >= kNarrowRowSkip;
    // A frame cut by neither the top nor the bottom keeps every row, whatever its order.
    const bool allRowsKept = firstRow == 0 && endRow == bounds.height;
    const auto isKept = [&](int storedRow) {
        if (allRowsKept)
            return true;
        const int row = order.frameRow(storedRow);
        return row >= firstRow && row < endRow;
    };
    while (true) {
        // Rows outside the area are passed without being written: in an interlaced frame far
        // taller than the area they are most of it, and the area's rows of the last pass lie
        // behind them.
        int passing = 0;
        while (stored + passing < bounds.height && !isKept(stored + passing))
            ++passing;
        if (passing > 0) {
            const std::size_t pass = std::size_t(passing) * width;
            if (have >= pass) {
                std::memmove(rows, rows + pass, have - pass);
                have -= pass;
            } else {
                const std::size_t wanted = pass - have;
                have = 0;
                if (decoder.skip(wanted) < wanted)
                    return pixels;
            }
            stored += passing;
        }
        if (stored == bounds.height)
            return pixels;
        if (narrow) {
            // A kept row of which little is kept: its pixels up to the kept part's end are
            // decoded, the rest of it passed.
            const std::size_t need = before + keptWidth;
            const LzwResult result = decoder.decode(rows, have, std::max(have, need), kRowBufferBytes);
            have = result.written;
            if (have > before)
                std::memcpy(pixels.data() + std::size_t(order.frameRow(stored) - firstRow) * keptWidth,
                            rows + before, std::min(keptWidth, have - before));
            if (--rowsLeft == 0)
                return pixels;
            ++stored;
            if (have >= width) {
                std::memmove(rows, rows + width, have - width);
                have -= width;
            } else {
                const std::size_t rest = width - have;
                have = 0;
                if (decoder.skip(rest) < rest)
                    return pixels;
            }
            continue;
        }
        // Then the kept rows that follow, a strip at a time.
        int keeping = 0;
        while (stored + keeping < bounds.height && isKept(stored + keeping) &&
               std::size_t(keeping) * width < strip)
            ++keeping;
        const std::size_t want = std::max(have, std::min(strip, std::size_t(keeping) * width));
        const LzwResult result = decoder.decode(rows, have, want, kRowBufferBytes);
        have = result.written;
        std::size_t at = 0;
        // Whole rows, and at the end of the data the last one in part.
        for (; at < have && stored < bounds.height; at += width, ++stored) {
            const std::size_t available = std::min(width, have - at);
            if (available < width && result.status == LzwStatus::Ok)
                break;
            const int row = order.frameRow(stored);
            if (row < firstRow || row >= endRow)
                continue;
            if (available > before)
                std::memcpy(pixels.data() + std::size_t(row - firstRow) * keptWidth, rows + at + before,
                            std::min(keptWidth, available - before));
            if (--rowsLeft == 0)
                return pixels;
        }
        if (result.status != LzwStatus::Ok || stored == bounds.height)
            return pixels;
        std::memmove(rows, rows + at, have - at);
        have -= at;
    }
}
