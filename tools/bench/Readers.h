// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One composed frame as a reader hands it over: the whole logical screen, 32 bits a pixel, in
// the reader's own byte order. The benchmark converts nothing while it times.
struct ComposedFrame {
    enum class Order { Rgba8888, Argb32Words };
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    qsizetype bytesPerLine = 0;
    Order order = Order::Rgba8888;
};

using FrameSink = std::function<void(const ComposedFrame&)>;

// A GIF reader under test. decodeAll composes every frame in turn and hands each to the sink,
// returning the frame count (−1 when the file cannot be read at all); decodeFirst composes the
// first frame only, as a picture view needs at load.
struct GifReaderUnderTest {
    const char* name;
    std::function<int(const QByteArray&, const FrameSink&)> decodeAll;
    std::function<int(const QByteArray&, const FrameSink&)> decodeFirst;
};

GifReaderUnderTest giflibReader();
GifReaderUnderTest stbImageReader();
GifReaderUnderTest qtImageReader();
// Our reader, as a picture view uses it: GifPicture and GifComposer.
std::optional<GifReaderUnderTest> ourReader();

inline ComposedFrame frameOf(const QImage& image) {
    return {image.constBits(), image.width(), image.height(), image.bytesPerLine(),
            ComposedFrame::Order::Argb32Words};
}

// FNV-1a over the frame's pixels as R, G, B, A bytes, whatever the reader's own order.
inline std::uint32_t frameChecksum(const ComposedFrame& frame) {
    std::uint32_t hash = 2166136261u;
    const auto mix = [&hash](std::uint32_t byte) { hash = (hash ^ byte) * 16777619u; };
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.pixels + y * frame.bytesPerLine;
        for (int x = 0; x < frame.width; ++x) {
            if (frame.order == ComposedFrame::Order::Rgba8888) {
                for (int byte = 0; byte < 4; ++byte)
                    mix(row[4 * x + byte]);
            } else {
                const QRgb pixel = reinterpret_cast<const QRgb*>(row)[x];
                mix(static_cast<std::uint32_t>(qRed(pixel)));
                mix(static_cast<std::uint32_t>(qGreen(pixel)));
                mix(static_cast<std::uint32_t>(qBlue(pixel)));
                mix(static_cast<std::uint32_t>(qAlpha(pixel)));
            }
        }
    }
    return hash;
}
