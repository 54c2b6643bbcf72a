/*
 * Builds what a GIF shows at a given frame by laying frames over one another on a canvas that may
 * cover only part of the logical screen. composeFrame() starts from scratch and replays the
 * earlier frames; GifComposer::compose() keeps its last canvas and, asked for the next frame in
 * order, usually just draws that one on top. Both take their background from
 * compositionBackground().
 */
#include "toolkit/gif/GifCompose.h"

#include <algorithm>
#include <array>

namespace {
constexpr int kDisposalRestoreBackground = 2;
constexpr int kDisposalRestorePrevious = 3;
} // namespace

QRgb compositionBackground(const TGIFImage& image, QRgb windowColour) {
    if (image.Empty())
        return windowColour;
    // A first frame with a transparent colour starts from 0, alpha included, so that what lies
    // under the picture can show.
    if (image.Frame(0).transparentIndex >= 0)
        return 0;
    if (image.HasTransparentFrame() && image.BackgroundColour())
        return *image.BackgroundColour();
    return windowColour;
}

void fillRect(GifCanvas& canvas, const GifRect& rect, QRgb colour) {
    const GifRect target = rect.intersected(canvas.area);
    if (target.isEmpty())
        return;
    for (int y = target.top; y < target.bottom(); ++y) {
        // Canvas rows start at the area's corner, not the screen's: with an area at left 10, top 5
        // and 20 wide, the pixel at 12, 7 is entry 2 * 20 + 2 = 42.
        QRgb* row = canvas.pixels.data() + std::size_t(y - canvas.area.top) * std::size_t(canvas.area.width) +
                    std::size_t(target.left - canvas.area.left);
        std::fill(row, row + target.width, colour);
    }
}

void drawFrame(const TGIFImage& image, int index, GifCanvas& canvas) {
    const GifFrameInfo& frame = image.Frame(index);
    const GifRect target = frame.visible.intersected(canvas.area);
    if (target.isEmpty())
        return;
    std::array<QRgb, 256> colours;
    // A colour index past the end of a short table draws as opaque black instead of reading
    // outside it.
    colours.fill(qRgb(0, 0, 0));
    const std::vector<QRgb>& table = image.FrameColours(index);
    std::copy_n(table.begin(), std::min<std::size_t>(table.size(), colours.size()), colours.begin());
    const std::vector<std::uint8_t>& pixels = image.FramePixels(index);
    const int transparent = frame.transparentIndex;
    for (int y = target.top; y < target.bottom(); ++y) {
        // The source has the frame's own row width, the canvas its area's, so the two offsets are
        // worked out separately.
        const std::uint8_t* from = pixels.data() +
                                   std::size_t(y - frame.visible.top) * std::size_t(frame.visible.width) +
                                   std::size_t(target.left - frame.visible.left);
        QRgb* to = canvas.pixels.data() + std::size_t(y - canvas.area.top) * std::size_t(canvas.area.width) +
                   std::size_t(target.left - canvas.area.left);
        if (transparent < 0) {
            for (int x = 0; x < target.width; ++x)
                to[x] = colours[from[x]];
        } else {
            for (int x = 0; x < target.width; ++x)
                if (from[x] != transparent)
                    to[x] = colours[from[x]];
        }
    }
}

void composeFrame(const TGIFImage& image, int index, const GifRect& area, QRgb windowColour,
                  GifCanvas& canvas) {
    const QRgb background = compositionBackground(image, windowColour);
    canvas.area = area.intersected({0, 0, image.Width(), image.Height()});
    canvas.pixels.assign(canvas.area.area(), background);
    for (int earlier = 0; earlier < index; ++earlier) {
        // Drawing a frame and then disposing of it comes down to: disposal 3 leaves no trace,
        // disposal 2 leaves its area in the background; so those frames need not be decoded.
        switch (image.Frame(earlier).disposal) {
        case kDisposalRestorePrevious:
            break;
        case kDisposalRestoreBackground:
            fillRect(canvas, image.Frame(earlier).visible, background);
            break;
        default:
            drawFrame(image, earlier, canvas);
            break;
        }
    }
    drawFrame(image, index, canvas);
}

const GifCanvas& GifComposer::compose(const TGIFImage& image, int index, const GifRect& area,
                                      QRgb windowColour) {
    const QRgb background = compositionBackground(image, windowColour);
    // Clipped as composeFrame() clips it; otherwise an area reaching past the screen would never
    // equal canvas_.area and each call would compose afresh.
    const GifRect clipped = area.intersected({0, 0, image.Width(), image.Height()});
    const bool keptStillValid = keptFrame_ >= 0 && generation_ == image.Generation() &&
                                canvas_.area == clipped && background_ == background;
    incremental_ = false;
    if (keptStillValid && index == keptFrame_)
        return canvas_;
    // With frame 3 kept, asking for 4 adds one frame, while 6 or a return to 0 composes anew. So
    // does 4 when frame 3 has disposal 3, as the pixels it covered are not kept.
    if (keptStillValid && index == keptFrame_ + 1 &&
        image.Frame(keptFrame_).disposal != kDisposalRestorePrevious) {
        // The kept canvas still shows its frame undisposed, so that area goes back to the
        // background before the next frame is drawn.
        if (image.Frame(keptFrame_).disposal == kDisposalRestoreBackground)
            fillRect(canvas_, image.Frame(keptFrame_).visible, background);
        drawFrame(image, index, canvas_);
        incremental_ = true;
    } else {
        composeFrame(image, index, clipped, windowColour, canvas_);
    }
    keptFrame_ = index;
    generation_ = image.Generation();
    background_ = background;
    return canvas_;
}
