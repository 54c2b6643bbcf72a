// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifWriter.h"

#include "GifFormat.h"

#include <unordered_map>

namespace {
using namespace gif_format;

// Turns a described picture into GIF bytes in one forward pass: header, global colours, loop
// extension, then the frames, and last the trailer. Everything is appended to one array, so the
// order of the calls is the file layout and no earlier byte is patched. The bits of a colour table
// set both its padded length and the LZW code size of the frames that use it. Callers supply
// sizes, colour counts and indices that already fit the format's fields.
void putByte(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xff));
}
// GIF words go low byte first: 300 becomes 0x2c, 0x01. Bits above the sixteenth are dropped.
void putWord(QByteArray& out, int value) {
    putByte(out, value);
    putByte(out, value >> 8);
}

// The number of bits that address a table of this many colours (at least 1).
int tableBits(size_t colours) {
    // Rounds up to a power of two: 3 or 4 colours give 2 bits, 5 give 3. The table size fields
    // hold this value minus one in three bits, so 256 colours are the limit.
    int bits = 1;
    while ((size_t(1) << bits) < colours)
        ++bits;
    return bits;
}

void putColourTable(QByteArray& out, const std::vector<QRgb>& colours, int bits) {
    for (size_t i = 0; i < (size_t(1) << bits); ++i) {
        // Readers work out the table's length from its bits, so missing entries are filled with
        // black to keep the next block where they expect it.
        const QRgb colour = i < colours.size() ? colours[i] : 0;
        putByte(out, qRed(colour));
        putByte(out, qGreen(colour));
        putByte(out, qBlue(colour));
    }
}

// Rows in the order an interlaced image stores them: every 8th from 0, from 4, every 4th from 2,
// every 2nd from 1.
std::vector<std::uint8_t> interlace(const GifWriterFrame& frame) {
    std::vector<std::uint8_t> out;
    out.reserve(frame.pixels.size());
    // For height 13 the passes take rows 0 and 8, then 4 and 12, then 2, 6 and 10, then the odd
    // rows. A start beyond the height adds nothing.
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int row = starts[pass]; row < frame.height; row += steps[pass])
            out.insert(out.end(), frame.pixels.begin() + row * frame.width,
                       frame.pixels.begin() + (row + 1) * frame.width);
    return out;
}

class BitPacker {
public:
    void put(int code, int width) {
        // At most 7 bits wait between calls, so even a 12-bit code stays within 19 of the 32 bits.
        accumulator_ |= static_cast<std::uint32_t>(code) << bitCount_;
        bitCount_ += width;
        while (bitCount_ >= 8) {
            bytes_.append(static_cast<char>(accumulator_ & 0xff));
            accumulator_ >>= 8;
            bitCount_ -= 8;
        }
    }
    QByteArray finish() {
        if (bitCount_ > 0)
            bytes_.append(static_cast<char>(accumulator_ & 0xff));
        return bytes_;
    }

private:
    QByteArray bytes_;
    std::uint32_t accumulator_ = 0;
    int bitCount_ = 0;
};
} // namespace

QByteArray encodeLzwSubBlocks(const std::vector<std::uint8_t>& indices, int minimumCodeSize) {
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    BitPacker bits;
    std::unordered_map<std::uint32_t, int> table; // (prefix code << 8 | byte) -> code
    int nextCode = endCode + 1;
    int codeWidth = minimumCodeSize + 1;
    bits.put(clearCode, codeWidth);
    // -1 means no string is pending. With no indices just clear and end are written: at size 2,
    // codes 4 and 5 pack into the single byte 0x2c.
    int prefix = -1;
    for (std::uint8_t index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | index;
        // A known string is extended instead of written. At size 2, indices 1 1 1 give codes 4, 1,
        // 6, 5: the first pair becomes entry 6, which then stands for the last two.
        if (auto found = table.find(key); found != table.end()) {
            prefix = found->second;
            continue;
        }
        bits.put(prefix, codeWidth);
        if (nextCode < kMaxCodes) {
            // The decoder adds this entry one code later than here. At size 2, adding 7 therefore
            // keeps 3-bit codes and adding 8 starts 4-bit ones.
            table.emplace(key, nextCode);
            // The decoder widens its codes once the code just added needs more bits.
            if (nextCode == (1 << codeWidth) && codeWidth < 12)
                ++codeWidth;
            ++nextCode;
        } else {
            // The clear code still has the old width, since the decoder resets its own after
            // reading it.
            bits.put(clearCode, codeWidth);
            table.clear();
            nextCode = endCode + 1;
            codeWidth = minimumCodeSize + 1;
        }
        // The index that broke the match was not written yet, so it starts the next string, after
        // a clear too.
        prefix = index;
    }
    if (prefix >= 0)
        bits.put(prefix, codeWidth);
    bits.put(endCode, codeWidth);
    const QByteArray packed = bits.finish();

    QByteArray out;
    for (qsizetype at = 0; at < packed.size(); at += kMaxSubBlockSize) {
        const qsizetype length = std::min<qsizetype>(kMaxSubBlockSize, packed.size() - at);
        putByte(out, static_cast<int>(length));
        out.append(packed.mid(at, length));
    }
    putByte(out, 0);
    return out;
}

QByteArray writeGif(const GifWriterPicture& picture) {
    QByteArray out(picture.version87a ? "GIF87a" : "GIF89a");
    putWord(out, picture.width);
    putWord(out, picture.height);
    const bool global = !picture.globalColours.empty();
    const int globalBits = global ? tableBits(picture.globalColours.size()) : 1;
    putByte(out, (global ? kColourTableFlag : 0) | kColourResolutionMask | (global ? globalBits - 1 : 0));
    putByte(out, picture.backgroundIndex);
    putByte(out, 0); // no aspect ratio
    if (global)
        putColourTable(out, picture.globalColours, globalBits);

    // A count of 0 is still a value here and is written; an unset one leaves the extension out.
    if (picture.loopCount && !picture.version87a) {
        putByte(out, kExtensionIntroducer);
        putByte(out, kApplicationLabel);
        putByte(out, kApplicationIdSize);
        out.append("NETSCAPE2.0");
        putByte(out, 3);
        putByte(out, 1);
        putWord(out, *picture.loopCount);
        putByte(out, 0);
    }

    for (const GifWriterFrame& frame : picture.frames) {
        if (frame.graphicControl && !picture.version87a) {
            putByte(out, kExtensionIntroducer);
            putByte(out, kGraphicControlLabel);
            putByte(out, kGraphicControlSize);
            putByte(out,
                    disposalFlags(frame.disposal) | (frame.transparentIndex >= 0 ? kTransparentFlag : 0));
            putWord(out, frame.delayCentiseconds);
            putByte(out, frame.transparentIndex >= 0 ? frame.transparentIndex : 0);
            putByte(out, 0);
        }
        putByte(out, kImageSeparator);
        putWord(out, frame.left);
        putWord(out, frame.top);
        putWord(out, frame.width);
        putWord(out, frame.height);
        const bool local = !frame.localColours.empty();
        const int localBits = local ? tableBits(frame.localColours.size()) : 0;
        putByte(out,
                (local ? kColourTableFlag | (localBits - 1) : 0) | (frame.interlaced ? kInterlaceFlag : 0));
        if (local)
            putColourTable(out, frame.localColours, localBits);
        const int colourBits = local ? localBits : globalBits;
        // GIF has no code size below 2, so a two-colour table, or no table at all, still uses 2.
        const int minimumCodeSize = std::max(2, colourBits);
        putByte(out, minimumCodeSize);
        out.append(encodeLzwSubBlocks(frame.interlaced ? interlace(frame) : frame.pixels, minimumCodeSize));
    }
    putByte(out, kTrailer);
    return out;
}
