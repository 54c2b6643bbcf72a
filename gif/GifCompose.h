// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GifPicture.h"

#include <QRgb>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

// Storage whose new elements are left as they are, not zeroed: every pixel of a canvas is
// filled or drawn before it is read, so clearing a fresh canvas of a screenful would be wasted.
template <class T> struct UnfilledAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UnfilledAllocator<U>; };
    UnfilledAllocator() = default;
    template <class U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <class U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <class U, class... Arguments> void construct(U* at, Arguments&&... arguments) {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }
};

// A part of a picture's logical screen as composed: one ARGB32 value per pixel, fully opaque
// where a frame or the background shows, 0 (fully transparent) where nothing does. With alpha
// only 0 or 255 the values are the same premultiplied or not.
struct GifCanvas {
    GifRect area;                                      // on the logical screen
    std::vector<QRgb, UnfilledAllocator<QRgb>> pixels; // area.width × area.height, row by row

    // The pixels of row y of the logical screen, inside area, from area.left on.
    const QRgb* row(int y) const {
        assert(y >= area.top && y < area.bottom());
        return pixels.data() + std::size_t(y - area.top) * std::size_t(area.width);
    }
    QRgb* row(int y) { return const_cast<QRgb*>(std::as_const(*this).row(y)); }
    // x and y on the logical screen, inside area.
    QRgb pixel(int x, int y) const { return row(y)[x - area.left]; }
};

// What the composition starts from and what disposal 2 restores: fully transparent (0) when the
// first frame has a transparent colour; otherwise the picture's background colour when any frame
// is transparent and the file has one; otherwise windowColour (the system's window colour).
QRgb compositionBackground(const GifPicture& image, QRgb windowColour);

// Lays frame index over what the canvas holds, inside the canvas's area; pixels of its
// transparent index leave what is there, pixels in the picture's key colour become 0 (not
// drawn) over whatever was there. Indices outside the frame's colour table draw black.
void drawFrame(const GifPicture& image, int index, GifCanvas& canvas);

// Fills a rectangle of the logical screen with one colour, inside the canvas's area.
void fillRect(GifCanvas& canvas, const GifRect& rect, QRgb colour);

// Copies the pixels of from inside rect into to, where both areas have them.
void copyRect(const GifCanvas& from, const GifRect& rect, GifCanvas& to);

// Lays the frames before index over the canvas, each treated by its disposal method before the
// next, as they stand before frame index is drawn.
void layEarlierFrames(const GifPicture& image, int index, QRgb background, GifCanvas& canvas);

// Composes frame index afresh over area (clipped to the logical screen; an area over
// GifPicture::kMaxDecodedPixels raises GifError TooLarge): the frames from the
// first up to index laid down in order, each earlier one treated by its disposal method before
// the next: 0 and 1 leave it, 2 restores its area to the background, 3 to what was there before.
void composeFrame(const GifPicture& image, int index, const GifRect& area, QRgb windowColour,
                  GifCanvas& canvas);

// Composes the frames a view shows in turn and keeps the last one: a frame that directly follows
// it is drawn on top of it unless its disposal method is 3. Under a disposal 3 frame the composer
// keeps what lay beneath, and restores that before the next frame; a later frame is reached by
// laying the frames between in turn, and those of disposal 2 and 3 need no decoding on the way.
// Only going back composes afresh. Every way gives the same
// pixels as composeFrame. Composing only the part of the screen a view can show keeps the memory
// small for big pictures.
class GifComposer {
public:
    const GifCanvas& compose(const GifPicture& image, int index, const GifRect& area, QRgb windowColour) {
        return composeToward(image, index, area, windowColour, SIZE_MAX);
    }
    // As compose, but the frames on the way are laid only while they cost less than work, in
    // pixels decoded, filled and drawn (kFrameCost at least each): then an earlier frame is
    // drawn as the last one, exactly as compose would give it, and keptFrame() says which. The
    // next call goes on from there. A call thus costs at most work and one frame's decoding and
    // drawing, and always reaches a frame further on (or index itself).
    const GifCanvas& composeToward(const GifPicture& image, int index, const GifRect& area, QRgb windowColour,
                                   std::size_t work);
    // What any frame costs to pass, decoded or not, so that millions of frames that draw
    // nothing are not passed for nothing.
    static constexpr std::size_t kFrameCost = 256;
    // Goes on from the kept frame with another picture of the same contents, as when the view
    // whose picture it composed shows another one; forgets it where that picture does not
    // decode all of the composed area.
    void continueWith(const GifPicture& image);
    // Drops the kept frame and its memory, as after a new picture.
    void forget() {
        keptFrame_ = -1;
        canvas_ = {};
        beneath_ = {};
    }
    int keptFrame() const { return keptFrame_; }

private:
    // Draws frame index over canvas_, first keeping what lies beneath it when its disposal is 3.
    void drawKeepingBeneath(const GifPicture& image, int index);

    GifCanvas canvas_;
    GifCanvas beneath_; // under the kept frame, when its disposal is 3
    int keptFrame_ = -1;
    std::uint64_t generation_ = 0;
    QRgb background_ = 0;
};
