// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRgb>
#include <cstdint>
#include <optional>
#include <vector>

// A small GIF89a writer, for the picture generators and for test fixtures.

struct GifWriterFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // colour indices, row by row, width × height
    int delayCentiseconds = 0;
    int disposal = 0;               // 0 to 3, as in GIF89a
    int transparentIndex = -1;      // -1: no transparent colour
    std::vector<QRgb> localColours; // empty: the global table is used
    bool interlaced = false;
    bool graphicControl = true; // false: no graphic control extension before this frame
};

struct GifWriterPicture {
    int width = 0;
    int height = 0;
    std::vector<QRgb> globalColours; // empty: no global colour table
    int backgroundIndex = 0;
    std::optional<int> loopCount; // a NETSCAPE2.0 extension; 0 loops for ever
    std::vector<GifWriterFrame> frames;
    bool version87a = false; // writes "GIF87a" and no extensions at all
};

// The whole file, trailer included. Colour tables are padded to a power of two.
QByteArray writeGif(const GifWriterPicture& picture);

// LZW-compresses colour indices into GIF sub-blocks (without the leading code size byte).
QByteArray encodeLzwSubBlocks(const std::vector<std::uint8_t>& indices, int minimumCodeSize);
