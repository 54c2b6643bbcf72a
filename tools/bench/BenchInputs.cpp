// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/BenchInputs.h"

#include "GifWriter.h"
#include "tools/bench/GifBlocks.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdint>

namespace {
constexpr int kAnimationDelayCentiseconds = 5;

// A fixed pseudo-random sequence, so every run decodes the same bytes.
class Noise {
public:
    // Overflow of the unsigned state wraps by definition and is part of the generator. The shift
    // keeps the upper 31 bits, because the low bits of such a generator repeat after short
    // periods. The range must be positive; the result lies between 0 and range - 1.
    int next(int range) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(range));
    }

private:
    std::uint64_t state_ = 0x9e3779b97f4a7c15ULL;
};

// Spreads count colours evenly around a circle, with green and blue a third and two thirds of a
// turn ahead of red. Each channel stays within 0 to 255, since the sine is scaled by 127.5 around
// 127.5. Entry 0, for example, is (127, 237, 17).
std::vector<QRgb> colourWheel(int count) {
    std::vector<QRgb> colours;
    for (int i = 0; i < count; ++i) {
        const double angle = 6.283185307179586 * i / count;
        colours.push_back(qRgb(static_cast<int>(127.5 + 127.5 * std::sin(angle)),
                               static_cast<int>(127.5 + 127.5 * std::sin(angle + 2.094)),
                               static_cast<int>(127.5 + 127.5 * std::sin(angle + 4.189))));
    }
    return colours;
}

// A moving plasma in `colours` indices with a little dither, as a converted video frame looks;
// phase moves it from frame to frame.
std::vector<std::uint8_t> plasma(int width, int height, double phase, int colours, Noise& noise) {
    // The sines depend only on x, y or x + y, so they are computed once per column, row and
    // diagonal instead of once per pixel. The largest diagonal index used is width + height - 2.
    std::vector<double> across(static_cast<size_t>(width)), down(static_cast<size_t>(height)),
        diagonal(static_cast<size_t>(width + height));
    for (int x = 0; x < width; ++x)
        across[static_cast<size_t>(x)] = std::sin(x * 0.031 + phase * 0.2);
    for (int y = 0; y < height; ++y)
        down[static_cast<size_t>(y)] = std::sin(y * 0.047 - phase * 0.1);
    for (int d = 0; d < width + height; ++d)
        diagonal[static_cast<size_t>(d)] = std::sin(d * 0.019 + phase * 0.15);
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Three sines sum to between -3 and 3; adding 3 and dividing by 6 maps that to 0 to 1.
            const double value = (across[static_cast<size_t>(x)] + down[static_cast<size_t>(y)] +
                                  diagonal[static_cast<size_t>(x + y)] + 3.0) /
                                 6.0;
            // Scaling by colours - 4 leaves room for the dither of 0 to 3. With 256 colours the
            // highest index is 252 + 3 = 255, which still fits the byte and the palette; with 128
            // it is 127.
            const int index = static_cast<int>(value * (colours - 4)) + noise.next(4);
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<std::uint8_t>(index);
        }
    return pixels;
}

// A logical screen of that size whose global colour table is `colours` colours of the wheel
// (none for 0), with no frames yet.
GifWriterPicture screen(int width, int height, int colours) {
    GifWriterPicture picture;
    picture.width = width;
    picture.height = height;
    picture.globalColours = colourWheel(colours);
    return picture;
}

// The same, for an animation that loops for ever.
GifWriterPicture endlessScreen(int width, int height, int colours) {
    GifWriterPicture picture = screen(width, height, colours);
    picture.loopCount = 0;
    return picture;
}

// A frame that covers the whole of the picture's screen.
GifWriterFrame wholeScreenFrame(const GifWriterPicture& picture, std::vector<std::uint8_t> pixels) {
    GifWriterFrame frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels = std::move(pixels);
    return frame;
}

// The frame as a step of an animation: shown for the animation's delay, then left in place under
// the next.
GifWriterFrame animationStep(GifWriterFrame frame) {
    frame.delayCentiseconds = kAnimationDelayCentiseconds;
    frame.disposal = 1;
    return frame;
}

BenchInput animation500() {
    Noise noise;
    GifWriterPicture picture = endlessScreen(500, 500, 256);
    for (int frame = 0; frame < 100; ++frame)
        picture.frames.push_back(
            animationStep(wholeScreenFrame(picture, plasma(500, 500, frame, 256, noise))));
    return {QStringLiteral("anim-500x500x100"), writeGif(picture), true};
}

// Half smooth dithered gradient, half flat cartoon shapes: both kinds of run lengths for LZW.
BenchInput still2000() {
    Noise noise;
    constexpr int kSide = 2000;
    GifWriterPicture picture = screen(kSide, kSide, 256);
    std::vector<std::uint8_t> pixels = plasma(kSide, kSide, 0.0, 256, noise);
    for (int y = 0; y < kSide; ++y)
        for (int x = kSide / 2; x < kSide; ++x) {
            const int cx = (x / 250) * 250 + 125, cy = (y / 250) * 250 + 125;
            const int dx = x - cx, dy = y - cy;
            const bool inside = dx * dx + dy * dy < 100 * 100;
            pixels[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)] =
                static_cast<std::uint8_t>(inside ? (x / 250 * 31 + y / 250 * 17) % 256 : 200);
        }
    GifWriterFrame frame = wholeScreenFrame(picture, std::move(pixels));
    frame.graphicControl = false;
    picture.frames.push_back(std::move(frame));
    return {QStringLiteral("still-2000x2000"), writeGif(picture), true};
}

BenchInput interlaced() {
    Noise noise;
    GifWriterPicture picture = screen(800, 600, 0);
    GifWriterFrame frame = wholeScreenFrame(picture, plasma(800, 600, 3.0, 128, noise));
    frame.interlaced = true;
    frame.localColours = colourWheel(128);
    picture.frames.push_back(std::move(frame));
    return {QStringLiteral("interlaced-800x600"), writeGif(picture), true};
}

// An endless animation of 256 colours whose first frame is an opaque backdrop, kept under the
// frames that follow.
GifWriterPicture endlessOverBackdrop(int width, int height, std::vector<std::uint8_t> backdropPixels) {
    GifWriterPicture picture = endlessScreen(width, height, 256);
    picture.frames.push_back(animationStep(wholeScreenFrame(picture, std::move(backdropPixels))));
    return picture;
}

// An opaque backdrop, then 99 small sprites whose corners are transparent, left in place:
// what an optimising GIF tool makes of a small thing moving over a still scene.
BenchInput transparentDeltas() {
    Noise noise;
    constexpr int kWidth = 400, kHeight = 300, kSprite = 48, kTransparent = 255;
    GifWriterPicture picture = endlessOverBackdrop(kWidth, kHeight, plasma(kWidth, kHeight, 1.0, 250, noise));
    for (int step = 1; step < 100; ++step) {
        GifWriterFrame sprite;
        sprite.width = kSprite;
        sprite.height = kSprite;
        sprite.left = static_cast<int>((kWidth - kSprite) * (0.5 + 0.5 * std::sin(step * 0.13)));
        sprite.top = static_cast<int>((kHeight - kSprite) * (0.5 + 0.5 * std::sin(step * 0.21)));
        sprite.transparentIndex = kTransparent;
        for (int y = 0; y < kSprite; ++y)
            for (int x = 0; x < kSprite; ++x) {
                const int dx = 2 * x - kSprite + 1, dy = 2 * y - kSprite + 1;
                const bool inside = dx * dx + dy * dy < kSprite * kSprite;
                sprite.pixels.push_back(
                    static_cast<std::uint8_t>(inside ? (step * 7 + x + noise.next(3)) % 250 : kTransparent));
            }
        picture.frames.push_back(animationStep(std::move(sprite)));
    }
    return {QStringLiteral("transparent-deltas-400x300x100"), writeGif(picture), false};
}
// An opaque backdrop, then 379 small opaque patches, each 2 % of the screen, wandering over it:
// what an optimising GIF tool makes of a small part of a scene that changes at every step.
BenchInput smallDeltas() {
    Noise noise;
    constexpr int kWidth = 320, kHeight = 240, kPatchWidth = 48, kPatchHeight = 32, kFrames = 380;
    GifWriterPicture picture = endlessOverBackdrop(kWidth, kHeight, plasma(kWidth, kHeight, 2.0, 256, noise));
    for (int step = 1; step < kFrames; ++step) {
        GifWriterFrame patch;
        patch.width = kPatchWidth;
        patch.height = kPatchHeight;
        patch.left = static_cast<int>((kWidth - kPatchWidth) * (0.5 + 0.5 * std::sin(step * 0.071)));
        patch.top = static_cast<int>((kHeight - kPatchHeight) * (0.5 + 0.5 * std::cos(step * 0.053)));
        patch.pixels = plasma(kPatchWidth, kPatchHeight, step, 256, noise);
        picture.frames.push_back(animationStep(std::move(patch)));
    }
    return {QStringLiteral("small-deltas-320x240x380"), writeGif(picture), true};
}

// The tiny inputs: a few hundred bytes each, where a reader's fixed cost per load and per frame
// counts for more than its decoding.

// A small picture in a few colours: rings about a centre that phase moves, without noise, so
// that the data stays small.
std::vector<std::uint8_t> rings(int width, int height, int phase, int colours) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int dx = 2 * x - width + 1, dy = 2 * y - height + 1;
            const int radius = static_cast<int>(std::sqrt(dx * dx + dy * dy));
            pixels.push_back(static_cast<std::uint8_t>((radius / 3 + phase) % colours));
        }
    return pixels;
}

// One interlaced frame whose data is cut short a third of the way from its end, with no trailer:
// what a download broken off looks like.
BenchInput tinyInterlacedCut() {
    constexpr int kWidth = 40, kHeight = 30;
    GifWriterPicture picture = screen(kWidth, kHeight, 16);
    GifWriterFrame frame = wholeScreenFrame(picture, rings(kWidth, kHeight, 0, 16));
    frame.interlaced = true;
    frame.graphicControl = false;
    picture.frames.push_back(std::move(frame));
    const QByteArray whole = writeGif(picture);
    return {QStringLiteral("tiny-interlaced-cut"), whole.left(whole.size() * 2 / 3), false};
}

// Six opaque frames that each reach past the screen's right or bottom edge: every frame is
// clipped. The first covers the whole screen, so no reader's own background shows.
BenchInput tinyClippedAnimation() {
    constexpr int kSide = 20;
    GifWriterPicture picture = endlessScreen(kSide, kSide, 16);
    const int places[][4] = {{0, 0, 24, 22}, {12, 10, 12, 12}, {14, 4, 10, 8},
                             {4, 15, 9, 9},  {16, 16, 8, 8},   {10, 13, 12, 10}};
    for (int step = 0; step < 6; ++step) {
        GifWriterFrame frame;
        frame.left = places[step][0];
        frame.top = places[step][1];
        frame.width = places[step][2];
        frame.height = places[step][3];
        frame.pixels = rings(frame.width, frame.height, step, 16);
        picture.frames.push_back(animationStep(std::move(frame)));
    }
    return {QStringLiteral("tiny-clipped-anim"), writeGif(picture), true};
}

// Four frames over the whole screen, each with a transparent colour and left in place, the first
// included: the composition starts from a transparent screen.
BenchInput tinyTransparentAnimation() {
    constexpr int kSide = 16, kTransparent = 15;
    GifWriterPicture picture = endlessScreen(kSide, kSide, 16);
    for (int step = 0; step < 4; ++step) {
        GifWriterFrame frame = animationStep(wholeScreenFrame(picture, rings(kSide, kSide, step, 16)));
        frame.transparentIndex = kTransparent;
        picture.frames.push_back(std::move(frame));
    }
    return {QStringLiteral("tiny-transparent-anim"), writeGif(picture), false};
}
} // namespace

std::vector<BenchInput> generatedInputs() {
    std::vector<BenchInput> inputs;
    inputs.push_back(animation500());
    inputs.push_back(still2000());
    inputs.push_back(interlaced());
    inputs.push_back(transparentDeltas());
    inputs.push_back(smallDeltas());
    inputs.push_back(tinyInterlacedCut());
    inputs.push_back(tinyClippedAnimation());
    inputs.push_back(tinyTransparentAnimation());
    return inputs;
}

std::vector<BenchInput> gamePictures(const QString& resDir, const QString& aboutPicture) {
    std::vector<BenchInput> inputs;
    const QDir res(resDir);
    const QStringList paths{res.filePath(QStringLiteral("003.gif")), res.filePath(QStringLiteral("032.gif")),
                            res.filePath(QStringLiteral("076.gif")), res.filePath(QStringLiteral("034.gif")),
                            aboutPicture};
    // Names pair with paths by position, so both lists must keep the same order and length.
    const QStringList names{QStringLiteral("res/003.gif"), QStringLiteral("res/032.gif"),
                            QStringLiteral("res/076.gif"), QStringLiteral("res/034.gif"),
                            QStringLiteral("ui/about.gif")};
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QFile file(paths[i]);
        // A picture that cannot be opened is left out, so the result may be shorter than the
        // lists, or empty.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        BenchInput input{names[i], file.readAll(), false};
        // The flag is worked out from the bytes just read, replacing the provisional false above.
        input.requiresIdenticalFrames = !hasTransparencyOrRestoringDisposal(input.bytes);
        inputs.push_back(std::move(input));
    }
    return inputs;
}

bool hasTransparencyOrRestoringDisposal(const QByteArray& gif) {
    // The walk cannot be stopped early from the callback, so found latches at the first hit.
    // Without any graphic control extension it stays false.
    bool found = false;
    walkGifBlocks(gif, [&](const GraphicControl& control) {
        found = found || control.transparent || control.disposal == 2 || control.disposal == 3;
    });
    return found;
}
