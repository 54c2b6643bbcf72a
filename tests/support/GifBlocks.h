// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GifFormat.h"

#include <QByteArray>
#include <optional>
#include <vector>

// The blocks of a GIF file as they stand in it, undecoded: enough to check how a picture
// is laid out (frames, delays, disposal, tables) without a decoder.
struct GifBlocks {
    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
        int delayCentiseconds = 0;
        int disposal = 0;
        bool transparent = false;
        bool interlaced = false;
        bool localTable = false;
    };
    QByteArray signature;
    int width = 0, height = 0;
    int globalTableSize = 0; // 0: none
    int backgroundIndex = 0;
    // Stays empty when the file has no such extension, which differs from a stored count of 0.
    std::optional<int> netscapeLoopCount;
    std::vector<Frame> frames;
    bool complete = false; // the trailer was reached with every block whole
};

// Walks the file once with the cursor at. Wherever the bytes run out, it returns what was gathered
// so far with complete still false.
inline GifBlocks readGifBlocks(const QByteArray& bytes) {
    using namespace gif_format;
    GifBlocks gif;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    auto has = [&](qsizetype count) { return at + count <= size; };
    // Little-endian, from an absolute offset: bytes 0x2c 0x01 give 44 + 256 = 300. It checks no
    // bounds, so callers ask has() first.
    auto word = [&](qsizetype offset) { return data[offset] | data[offset + 1] << 8; };
    // Expects the cursor on a length byte and leaves it after the zero terminator. False means the
    // data ended before that terminator.
    auto skipSubBlocks = [&]() {
        while (has(1)) {
            const int length = data[at++];
            if (length == 0)
                return true;
            if (!has(length))
                return false;
            at += length;
        }
        return false;
    };
    if (!has(kHeaderSize))
        return gif;
    gif.signature = bytes.left(6);
    gif.width = word(6);
    gif.height = word(8);
    const int flags = data[10];
    gif.backgroundIndex = data[11];
    at = kHeaderSize;
    if (flags & kColourTableFlag) {
        gif.globalTableSize = int(colourTableEntries(std::uint8_t(flags)));
        // The cursor may now lie past the end if the table is cut short; has(1) in the loop then
        // fails and the walk stops.
        at += kColourTableEntrySize * gif.globalTableSize;
    }
    // Collects one frame across blocks: a graphic control extension fills in its delay and
    // disposal before the image descriptor arrives.
    GifBlocks::Frame next;
    while (has(1)) {
        const int introducer = data[at++];
        if (introducer == kTrailer) {
            gif.complete = true;
            return gif;
        }
        if (introducer == kExtensionIntroducer) {
            if (!has(1))
                return gif;
            const int label = data[at++];
            // Six bytes: the size, four of data and the terminator.
            if (label == kGraphicControlLabel && has(6) && data[at] == kGraphicControlSize) {
                next.disposal = disposalOf(data[at + 1]);
                next.transparent = data[at + 1] & kTransparentFlag;
                next.delayCentiseconds = word(at + 2);
                // Stops on the terminator, which skipSubBlocks() below then consumes.
                at += 5;
            } else if (label == kApplicationLabel && has(17) && data[at] == kApplicationIdSize &&
                       bytes.mid(at + 1, 11) == QByteArray("NETSCAPE2.0") && data[at + 12] == 3) {
                // Counted from the size byte: the identifier fills 1 to 11, the sub-block length
                // is at 12, its id at 13 and the count at 14 and 15. Byte 16 is the terminator.
                gif.netscapeLoopCount = word(at + 14);
                at += 16;
            }
            // Extensions not matched above still have the cursor on their first length byte, so
            // they are skipped whole.
            if (!skipSubBlocks())
                return gif;
        } else if (introducer == kImageSeparator) {
            if (!has(kImageDescriptorSize))
                return gif;
            next.left = word(at);
            next.top = word(at + 2);
            next.width = word(at + 4);
            next.height = word(at + 6);
            const int imageFlags = data[at + 8];
            next.interlaced = imageFlags & kInterlaceFlag;
            next.localTable = imageFlags & kColourTableFlag;
            at += kImageDescriptorSize;
            if (next.localTable)
                at += kColourTableEntrySize * colourTableEntries(std::uint8_t(imageFlags));
            // Also catches a local table that runs past the end.
            if (!has(1))
                return gif;
            ++at; // the code size
            if (!skipSubBlocks())
                return gif;
            // Added only once its data is whole, so a truncated last frame is missing from the
            // list.
            gif.frames.push_back(next);
            // Without the reset, a frame with no graphic control of its own would inherit this
            // one's delay, disposal and transparency.
            next = {};
        } else {
            return gif;
        }
    }
    return gif;
}
