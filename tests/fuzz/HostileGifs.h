// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GifFormat.h"

#include <QByteArray>
#include <QRgb>
#include <algorithm>
#include <cstdint>
#include <vector>

// Hand-made GIF files that our writer would never make: any declared size, any code size, LZW
// codes laid out one by one.
namespace hostile_gifs {

// LZW codes as a decoder sees them: the code width and the next free entry follow every code
// exactly as the decoder counts them, so each method writes codes the decoder takes as meant.
class LzwCodes {
public:
    explicit LzwCodes(int minimumCodeSize)
        : minimumCodeSize_(minimumCodeSize)
        , clearCode_(1 << minimumCodeSize) {
        clear();
    }

    void clear() {
        put(clearCode_);
        width_ = minimumCodeSize_ + 1;
        nextFree_ = clearCode_ + 2;
        afterClear_ = true;
    }
    // One pixel as a single-colour code; no clear code ever follows, even with the table full.
    void literal(int index) { code(index); }
    // count pixels of one colour in the longest strings the table allows: a clear, the colour,
    // then each time the entry not yet in the table, one pixel longer than the one before.
    void run(int index, std::uint64_t count) {
        while (count > 0) {
            clear();
            code(index);
            --count;
            std::uint64_t length = 2;
            while (count > 0 && nextFree_ < kMaxCodes) {
                if (count >= length) {
                    code(nextFree_);
                    count -= length;
                    ++length;
                } else {
                    // The entry of that many pixels: clear + 2 holds 2, each next one more.
                    code(count == 1 ? index : clearCode_ + 2 + int(count) - 2);
                    count = 0;
                }
            }
        }
    }
    void end() { put(clearCode_ + 1); }
    // A code as it stands, for codes beyond the table.
    void raw(int value) { put(value); }

    // The codes in sub-blocks of up to 255 bytes and the terminator, after the code size byte.
    QByteArray subBlocks() const {
        QByteArray bytes = bytes_;
        if (bitCount_ > 0)
            bytes.append(char(accumulator_ & 0xff));
        QByteArray blocks;
        for (qsizetype at = 0; at < bytes.size(); at += 255) {
            const qsizetype length = std::min<qsizetype>(255, bytes.size() - at);
            blocks.append(char(length));
            blocks.append(bytes.mid(at, length));
        }
        blocks.append('\0');
        return blocks;
    }

private:
    static constexpr int kMaxCodes = gif_format::kMaxCodes;

    void code(int value) {
        put(value);
        if (!afterClear_ && nextFree_ < kMaxCodes) {
            ++nextFree_;
            if (nextFree_ == (1 << width_) && width_ < 12)
                ++width_;
        }
        afterClear_ = false;
    }
    void put(int value) {
        accumulator_ |= std::uint64_t(value) << bitCount_;
        bitCount_ += width_ == 0 ? minimumCodeSize_ + 1 : width_;
        while (bitCount_ >= 8) {
            bytes_.append(char(accumulator_ & 0xff));
            accumulator_ >>= 8;
            bitCount_ -= 8;
        }
    }

    int minimumCodeSize_;
    int clearCode_;
    int width_ = 0;
    int nextFree_ = 0;
    bool afterClear_ = true;
    QByteArray bytes_;
    std::uint64_t accumulator_ = 0;
    int bitCount_ = 0;
};

inline void putWord(QByteArray& out, int value) {
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

struct CraftedFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int minimumCodeSize = 2;
    QByteArray subBlocks; // after the code size byte, terminator included
    bool interlaced = false;
};

// A GIF89a file of this screen and frames, with a global table of these colours (padded to a
// power of two; none when empty) and no extensions.
inline QByteArray craftGif(int screenWidth, int screenHeight, const std::vector<CraftedFrame>& frames,
                           const std::vector<QRgb>& colours) {
    QByteArray out("GIF89a");
    putWord(out, screenWidth);
    putWord(out, screenHeight);
    int bits = 1;
    while ((std::size_t(1) << bits) < colours.size())
        ++bits;
    out.append(char(colours.empty() ? 0 : gif_format::kColourTableFlag | (bits - 1)));
    out.append('\0');
    out.append('\0');
    if (!colours.empty()) {
        for (std::size_t i = 0; i < (std::size_t(1) << bits); ++i) {
            const QRgb colour = i < colours.size() ? colours[i] : 0;
            out.append(char(qRed(colour)));
            out.append(char(qGreen(colour)));
            out.append(char(qBlue(colour)));
        }
    }
    for (const CraftedFrame& frame : frames) {
        out.append(char(gif_format::kImageSeparator));
        putWord(out, frame.left);
        putWord(out, frame.top);
        putWord(out, frame.width);
        putWord(out, frame.height);
        out.append(char(frame.interlaced ? gif_format::kInterlaceFlag : 0));
        out.append(char(frame.minimumCodeSize));
        out.append(frame.subBlocks);
    }
    out.append(char(gif_format::kTrailer));
    return out;
}

// A 100 × 100 screen whose frames are each 4096 × 4096 interlaced pixels of one colour (red and
// green in turn) in about 12 KB: rows 1 to 99 lie in the last pass, so a frame is decoded through
// half of its 16 million pixels for the 100 × 100 that show.
inline QByteArray interlacedGiants(int frameCount) {
    std::vector<CraftedFrame> frames;
    for (int colour = 0; colour < 2; ++colour) {
        LzwCodes codes(2);
        codes.run(colour, std::uint64_t(4096) * 4096);
        codes.end();
        frames.push_back({0, 0, 4096, 4096, 2, codes.subBlocks(), true});
    }
    for (int n = 2; n < frameCount; ++n)
        frames.push_back(frames[std::size_t(n % 2)]);
    return craftGif(100, 100, frames, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)});
}

} // namespace hostile_gifs
