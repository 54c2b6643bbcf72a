// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Readers.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {
// A read cursor over bytes it does not own; at never passes size.
struct MemorySource {
    const GifByteType* data;
    size_t size;
    size_t at;
};

// Near the end it hands over what is left and returns that smaller count, then 0. giflib takes a
// short count as a read error, which is how truncated input ends the decoding.
int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<MemorySource*>(gif->UserData);
    const size_t count = std::min(static_cast<size_t>(length), source->size - source->at);
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
    return static_cast<int>(count);
}

// R, G, B, A bytes in memory as one little-endian word.
std::uint32_t rgbaWord(const GifColorType& colour) {
    // Red 0x12, green 0x34 and blue 0x56 give 0xff563412, stored as 12 34 56 ff. Alpha is always
    // full; transparent pixels are skipped when drawing.
    return std::uint32_t(colour.Red) | std::uint32_t(colour.Green) << 8 | std::uint32_t(colour.Blue) << 16 |
           0xff000000u;
}

// giflib gives decoded colour indices only; composing the frames onto the logical screen is the
// caller's job, done here the way its own gif2rgb does, with the disposal methods added. The
// record-by-record interface is giflib's fastest path: DGifSlurp would keep every frame's indices.
int decode(const QByteArray& bytes, const FrameSink& sink, int maxFrames) {
    // giflib keeps a pointer to this local, so it must live until DGifCloseFile.
    MemorySource source{reinterpret_cast<const GifByteType*>(bytes.constData()),
                        static_cast<size_t>(bytes.size()), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, readFromMemory, &error);
    if (!gif)
        return -1;
    const int width = gif->SWidth, height = gif->SHeight;
    std::vector<std::uint32_t> canvas(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    std::vector<std::uint32_t> saved;
    std::vector<GifByteType> indices;
    // Holds the latest graphic control until the image it belongs to arrives.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    int previousDisposal = DISPOSAL_UNSPECIFIED;
    int previousLeft = 0, previousTop = 0, previousRight = 0, previousBottom = 0;
    int frames = 0;
    bool done = false;
    while (!done && frames < maxFrames) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            break;
        switch (record) {
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) {
                done = true;
                break;
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && extension)
                DGifExtensionToGCB(extension[0], extension + 1, &control);
            // The remaining sub-blocks must be consumed even when unused, or the next record type
            // would be read from the middle of the extension. The pointer becomes null at the
            // terminator.
            while (extension && DGifGetExtensionNext(gif, &extension) != GIF_ERROR) {
            }
            break;
        }
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                done = true;
                break;
            }
            const GifImageDesc& desc = gif->Image;
            // A frame's disposal waits until the next image arrives, so the sink has already seen
            // the frame intact. Clearing uses the clipped rectangle remembered from that frame,
            // which keeps the fill inside the canvas.
            if (previousDisposal == DISPOSE_BACKGROUND) {
                for (int y = previousTop; y < previousBottom; ++y)
                    std::fill_n(canvas.begin() + y * width + previousLeft, previousRight - previousLeft, 0u);
            } else if (previousDisposal == DISPOSE_PREVIOUS && !saved.empty()) {
                canvas = saved;
            }
            // The copy must come after the previous frame's disposal and before this one is drawn,
            // as it is the state to return to.
            if (control.DisposalMode == DISPOSE_PREVIOUS)
                saved = canvas;

            // With 256 entries filled in advance, any byte index has a colour; those beyond the
            // colour map come out opaque black.
            std::array<std::uint32_t, 256> palette;
            palette.fill(0xff000000u);
            const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (map)
                for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
                    palette[static_cast<size_t>(i)] = rgbaWord(map->Colors[i]);

            const int frameWidth = desc.Width, frameHeight = desc.Height;
            // Zero-filling gives rows that a failed read never reaches a defined index, since the
            // damaged frame is still drawn.
            indices.assign(static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight), 0);
            bool readFailed = false;
            if (desc.Interlace) {
                // Rows arrive in four passes and are stored at their final positions. For height
                // 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
                static constexpr int kStarts[] = {0, 4, 2, 1}, kSteps[] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4 && !readFailed; ++pass)
                    for (int row = kStarts[pass]; row < frameHeight && !readFailed; row += kSteps[pass])
                        readFailed =
                            DGifGetLine(gif, indices.data() + row * frameWidth, frameWidth) == GIF_ERROR;
            } else if (!indices.empty()) {
                readFailed = DGifGetLine(gif, indices.data(), frameWidth * frameHeight) == GIF_ERROR;
            }

            // Only the part of the frame that lies on the screen is drawn; a frame entirely
            // outside gives an empty range.
            const int left = std::min(desc.Left, width), top = std::min(desc.Top, height);
            const int right = std::min(desc.Left + frameWidth, width);
            const int bottom = std::min(desc.Top + frameHeight, height);
            const int transparent = control.TransparentColor;
            for (int y = top; y < bottom; ++y) {
                // Shifting by desc.Left lets one canvas x index both rows. In the second row of a
                // frame 20 wide at left 10, canvas x = 12 reads index 20 + 2 = 22.
                const GifByteType* from = indices.data() + (y - desc.Top) * frameWidth - desc.Left;
                std::uint32_t* to = canvas.data() + y * width;
                if (transparent == NO_TRANSPARENT_COLOR) {
                    for (int x = left; x < right; ++x)
                        to[x] = palette[from[x]];
                } else {
                    for (int x = left; x < right; ++x)
                        if (from[x] != transparent)
                            to[x] = palette[from[x]];
                }
            }
            // The sink gets a view of the canvas itself, which the next frame will overwrite.
            sink({reinterpret_cast<const std::uint8_t*>(canvas.data()), width, height, qsizetype(width) * 4,
                  ComposedFrame::Order::Rgba8888});
            ++frames;
            previousDisposal = control.DisposalMode;
            previousLeft = left, previousTop = top, previousRight = right, previousBottom = bottom;
            // A graphic control applies to one image only, so its transparency must not leak into
            // the next.
            control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            // A frame cut short is still shown and counted, but nothing after it is read.
            done = readFailed;
            break;
        }
        case TERMINATE_RECORD_TYPE:
        default:
            done = true;
            break;
        }
    }
    DGifCloseFile(gif, &error);
    return frames == 0 ? -1 : frames;
}
} // namespace

GifReaderUnderTest giflibReader() {
    // The limit 1 << 30 stands for all frames; with 1, the loop ends before reading any record
    // after the first image.
    return {"giflib",
            [](const QByteArray& bytes, const FrameSink& sink) { return decode(bytes, sink, 1 << 30); },
            [](const QByteArray& bytes, const FrameSink& sink) { return decode(bytes, sink, 1); }};
}
