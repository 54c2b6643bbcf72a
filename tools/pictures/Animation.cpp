// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/pictures/Animation.h"

#include "GifWriter.h"
#include "tools/pictures/Palette.h"

namespace {
// Converts painted images to palette indices and assembles them into one looping GIF, built on a
// single colour table shared by all its frames. encodeAnimation finds the changed rectangles
// itself and tries a transparent variant of each, while encodePartialFrames takes the rectangles
// from its caller. Both rely on every frame staying on the canvas, since a later frame carries
// just a part of the picture. The table has to be complete before any image is indexed.
constexpr int kTableSize = 256;
constexpr int kWhiteIndex = 0;
// Must match the place of the placeholder in the list encodeAnimation gives to medianCut, which
// puts fixed colours first and in the given order.
constexpr int kTransparentIndex = 1;
// Stands in the table at the transparent index; never a colour of a picture.
constexpr QRgb kTransparentPlaceholder = qRgb(255, 0, 255);
constexpr int kLeaveInPlace = 1;

using Indices = std::vector<std::uint8_t>;

// The smallest rectangle holding every pixel in which the two frames differ.
QRect changedArea(const Indices& before, const Indices& after, int width, int height) {
    // A null QRect united with a pixel gives that pixel, so the area needs no special start.
    QRect area;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y * width + x);
            if (before[at] != after[at])
                area |= QRect(x, y, 1, 1);
        }
    // Equal frames leave the area null. One pixel then stands in for it, so the frame is still
    // written and its delay still counts.
    return area.isNull() ? QRect(0, 0, 1, 1) : area;
}

GifWriterFrame cut(const Indices& whole, int width, const QRect& area) {
    GifWriterFrame frame;
    frame.left = area.left();
    frame.top = area.top();
    frame.width = area.width();
    frame.height = area.height();
    frame.disposal = kLeaveInPlace;
    // QRect's right and bottom are inclusive, hence the <=. The row offset uses the width of the
    // whole picture, not of the area.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            frame.pixels.push_back(whole[static_cast<size_t>(y * width + x)]);
    return frame;
}

int encodedSize(const GifWriterFrame& frame) {
    return static_cast<int>(encodeLzwSubBlocks(frame.pixels, 8).size());
}

// A picture over the palette with white as its background, looping for ever.
GifWriterPicture endlessPicture(int width, int height, const Palette& palette) {
    GifWriterPicture picture;
    picture.width = width;
    picture.height = height;
    picture.globalColours = palette.colours();
    picture.backgroundIndex = kWhiteIndex;
    picture.loopCount = 0;
    return picture;
}
} // namespace

QByteArray encodeAnimation(const std::vector<QImage>& frames, int delayCentiseconds) {
    const int width = frames.front().width();
    const int height = frames.front().height();
    Palette palette = Palette::medianCut(frames, {qRgb(255, 255, 255), kTransparentPlaceholder}, kTableSize);
    // Set this before the first call of indices: indexOf remembers its answers, and a pixel given
    // index 1 would later vanish as transparent.
    palette.reservedIndex = kTransparentIndex;
    std::vector<Indices> indexed;
    for (const QImage& frame : frames)
        indexed.push_back(palette.indices(frame, QRect(0, 0, width, height)));

    GifWriterPicture picture = endlessPicture(width, height, palette);
    for (size_t k = 0; k < indexed.size(); ++k) {
        GifWriterFrame frame;
        if (k == 0) {
            frame = cut(indexed[k], width, QRect(0, 0, width, height));
        } else {
            // Indices are compared, not colours, so shades that share a table entry count as
            // unchanged.
            const QRect area = changedArea(indexed[k - 1], indexed[k], width, height);
            frame = cut(indexed[k], width, area);
            GifWriterFrame sparse = frame;
            const GifWriterFrame previous = cut(indexed[k - 1], width, area);
            for (size_t at = 0; at < sparse.pixels.size(); ++at)
                if (sparse.pixels[at] == previous.pixels[at])
                    sparse.pixels[at] = kTransparentIndex;
            sparse.transparentIndex = kTransparentIndex;
            // Transparent pixels can form long runs, but scattered ones can also break up runs
            // that compress well, so both variants are encoded and measured. On a tie the opaque
            // one stays.
            if (encodedSize(sparse) < encodedSize(frame))
                frame = std::move(sparse);
        }
        frame.delayCentiseconds = delayCentiseconds;
        picture.frames.push_back(std::move(frame));
    }
    return writeGif(picture);
}

QByteArray encodePartialFrames(const std::vector<QImage>& images, const std::vector<PartialFrame>& layout) {
    // There must be at least one image, all of the same size, and no fewer images than layout
    // entries.
    const int width = images.front().width();
    const int height = images.front().height();
    // Just white is fixed here, leaving 255 entries for the pictures; no entry is set aside for
    // transparency.
    Palette palette = Palette::medianCut(images, {qRgb(255, 255, 255)}, kTableSize);

    GifWriterPicture picture = endlessPicture(width, height, palette);
    for (size_t k = 0; k < layout.size(); ++k) {
        GifWriterFrame frame;
        frame.left = layout[k].area.left();
        frame.top = layout[k].area.top();
        frame.width = layout[k].area.width();
        frame.height = layout[k].area.height();
        // The area must lie within the image, as indices does not clip it.
        frame.pixels = palette.indices(images[k], layout[k].area);
        frame.delayCentiseconds = layout[k].delayCentiseconds;
        frame.disposal = kLeaveInPlace;
        picture.frames.push_back(std::move(frame));
    }
    return writeGif(picture);
}
