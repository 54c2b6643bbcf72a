// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/GifBlocks.h"

#include "GifFormat.h"

namespace {
using namespace gif_format;

int byteAt(const QByteArray& gif, qsizetype at) {
    return static_cast<unsigned char>(gif[at]);
}

// Skips a chain of sub-blocks; returns the offset after its terminator, or -1 when cut off.
qsizetype skipSubBlocks(const QByteArray& gif, qsizetype at) {
    while (at < gif.size()) {
        const int length = byteAt(gif, at);
        ++at;
        if (length == 0)
            return at;
        at += length;
    }
    return -1;
}
} // namespace

int walkGifBlocks(const QByteArray& gif, const std::function<void(const GraphicControl&)>& onControl) {
    // Header (6 bytes), logical screen descriptor (7 bytes: width, height, flags, background,
    // aspect), then the global colour table when the flags announce one.
    if (gif.size() < qsizetype(kHeaderSize))
        return 0;
    qsizetype at = kHeaderSize;
    const int screenFlags = byteAt(gif, 10);
    if (screenFlags & kColourTableFlag)
        at += kColourTableEntrySize * colourTableEntries(std::uint8_t(screenFlags));
    int frames = 0;
    while (at < gif.size()) {
        const int introducer = byteAt(gif, at);
        if (introducer == kTrailer)
            break;
        if (introducer == kExtensionIntroducer) {
            if (at + 1 >= gif.size())
                break;
            const int label = byteAt(gif, at + 1);
            // Graphic control: size 4, flags, delay (2 bytes), transparent index, terminator.
            if (label == kGraphicControlLabel && at + 7 < gif.size() &&
                byteAt(gif, at + 2) == kGraphicControlSize) {
                GraphicControl control;
                const int flags = byteAt(gif, at + 3);
                control.disposal = disposalOf(std::uint8_t(flags));
                control.transparent = flags & kTransparentFlag;
                control.delayCentiseconds = byteAt(gif, at + 4) | byteAt(gif, at + 5) << 8;
                control.delayOffset = at + 4;
                onControl(control);
            }
            at = skipSubBlocks(gif, at + 2);
        } else if (introducer == kImageSeparator) {
            // Image descriptor: separator, left, top, width, height (2 bytes each), flags; then the
            // local colour table, the LZW code size and the data sub-blocks.
            if (at + 10 >= gif.size())
                break;
            const int imageFlags = byteAt(gif, at + 9);
            at += 10;
            if (imageFlags & kColourTableFlag)
                at += kColourTableEntrySize * colourTableEntries(std::uint8_t(imageFlags));
            ++frames;
            at = skipSubBlocks(gif, at + 1);
        } else {
            break;
        }
        if (at < 0)
            break;
    }
    return frames;
}

QByteArray withFrameDelays(QByteArray gif, int delayCentiseconds, DelayChange change) {
    std::vector<qsizetype> offsets;
    walkGifBlocks(gif, [&](const GraphicControl& control) {
        if (change == DelayChange::SetAll || control.delayCentiseconds < delayCentiseconds)
            offsets.push_back(control.delayOffset);
    });
    for (const qsizetype offset : offsets) {
        gif[offset] = static_cast<char>(delayCentiseconds & 0xff);
        gif[offset + 1] = static_cast<char>(delayCentiseconds >> 8);
    }
    return gif;
}
