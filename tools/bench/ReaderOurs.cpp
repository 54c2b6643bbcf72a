// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Readers.h"

#include "GifCompose.h"
#include "GifPicture.h"

namespace {
// What a picture view does: load the bytes (blocks read, first frame decoded), then compose the
// frames in turn with one composer, which draws each frame on the one it kept.
constexpr QRgb kWindowColour = 0xffffffffu;

int decode(const QByteArray& bytes, const FrameSink& sink, int maxFrames) {
    GifPicture image;
    image.load(bytes);
    if (image.isEmpty())
        return -1;
    GifComposer composer;
    const GifRect screen{0, 0, image.width(), image.height()};
    const int frames = std::min(image.frameCount(), maxFrames);
    for (int index = 0; index < frames; ++index) {
        const GifCanvas& canvas = composer.compose(image, index, screen, kWindowColour);
        sink({reinterpret_cast<const std::uint8_t*>(canvas.pixels.data()), canvas.area.width,
              canvas.area.height, qsizetype(canvas.area.width) * 4, ComposedFrame::Order::Argb32Words});
    }
    return frames;
}
} // namespace

std::optional<GifReaderUnderTest> ourReader() {
    return GifReaderUnderTest{
        "ours", [](const QByteArray& bytes, const FrameSink& sink) { return decode(bytes, sink, 1 << 30); },
        [](const QByteArray& bytes, const FrameSink& sink) { return decode(bytes, sink, 1); }};
}
