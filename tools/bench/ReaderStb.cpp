// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Readers.h"

#include "stb_image.h"

#include <cstdlib>

namespace {
// Serves both as the channel count requested from stb_image and as the bytes per pixel in the
// offsets.
constexpr int kRgba = 4;

// stb_image composes all frames into one block of RGBA frames, one after the other.
int decodeAll(const QByteArray& bytes, const FrameSink& sink) {
    // The library allocates the delay array along with the pixels, so both must be released after
    // the last sink call.
    int* delays = nullptr;
    int width = 0, height = 0, frames = 0, channels = 0;
    stbi_uc* pixels = stbi_load_gif_from_memory(reinterpret_cast<const stbi_uc*>(bytes.constData()),
                                                static_cast<int>(bytes.size()), &delays, &width, &height,
                                                &frames, &channels, kRgba);
    if (!pixels)
        return -1;
    // Starting with qsizetype makes the whole product wide. A 500 × 500 frame takes 1,000,000
    // bytes, so frame 3 starts at byte 3,000,000.
    const qsizetype frameBytes = qsizetype(width) * height * kRgba;
    for (int frame = 0; frame < frames; ++frame)
        sink({pixels + frame * frameBytes, width, height, qsizetype(width) * kRgba,
              ComposedFrame::Order::Rgba8888});
    stbi_image_free(pixels);
    std::free(delays);
    return frames;
}

// The general loader yields just a GIF's first picture, so the later frames cost nothing here.
int decodeFirst(const QByteArray& bytes, const FrameSink& sink) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.constData()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, kRgba);
    if (!pixels)
        return -1;
    sink({pixels, width, height, qsizetype(width) * kRgba, ComposedFrame::Order::Rgba8888});
    stbi_image_free(pixels);
    return 1;
}
} // namespace

GifReaderUnderTest stbImageReader() {
    return {"stb_image", decodeAll, decodeFirst};
}
