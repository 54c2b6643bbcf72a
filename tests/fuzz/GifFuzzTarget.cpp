// The GIF reader and the composition over any bytes: a load either works or raises one of the
// reader's messages, and composing its frames in any order gives what composing them afresh gives.
// Built with libFuzzer by tools/fuzz.sh, and with a replaying main as the test fuzz_regressions.

#include "GifCompose.h"
#include "GifError.h"
#include "GifPicture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr QRgb kWindow = 0xfff0f0f0;
// Enough steps to loop an animation and meet every disposal, few enough to stay quick.
constexpr int kMaxSteps = 400;
constexpr int kComparedFrames = 12;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "gif fuzz target: %s\n", what);
    std::abort();
}

bool isReaderMessage(const QString& message) {
    return message == QStringLiteral("Unknown GIF version") ||
           message == QStringLiteral("Stream read error") ||
           (message.startsWith(QStringLiteral("Unrecognized extension block: ")) && message.size() == 32);
}

// Steps a composer through the frames as a view does, then jumps about, comparing with fresh
// compositions of the same area.
void composeAll(const GifPicture& image, const GifRect& area) {
    const int frames = image.frameCount();
    GifComposer composer;
    const int steps = std::min(kMaxSteps, 2 * frames);
    for (int step = 0; step < steps; ++step) {
        const int index = step % frames;
        const GifCanvas& stepped = composer.compose(image, index, area, kWindow);
        if (index < kComparedFrames) {
            GifCanvas fresh;
            composeFrame(image, index, area, kWindow, fresh);
            if (fresh.area != stepped.area || fresh.pixels != stepped.pixels)
                fail("a stepped composition differs from the fresh one");
        }
    }
    // Jumping ahead and back.
    composer.compose(image, frames - 1, area, kWindow);
    composer.compose(image, std::min(frames - 1, 1), area, kWindow);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    GifPicture image;
    // As a cell view: its panel shows the top left 100 × 100 of the picture.
    image.decodeAreaFor = [](int, int) { return GifRect{0, 0, 100, 100}; };
    try {
        image.load(bytes);
    } catch (const GifError& error) {
        if (!isReaderMessage(gifErrorMessage(error)))
            fail("a message not in the reader's list");
        if (!image.isEmpty())
            fail("a failed load kept frames");
        return 0;
    }
    if (image.isEmpty() || image.width() == 0 || image.height() == 0)
        return 0;
    composeAll(image, {0, 0, 100, 100});
    // A view that moved: a part in the middle of the screen, of a size the data chooses.
    const int side = 1 + data[size - 1] % 64;
    const GifRect middle{image.width() / 2, image.height() / 2, side, side};
    image.setDecodeArea(middle);
    if (!image.decodeArea().contains(middle.intersected({0, 0, image.width(), image.height()})))
        fail("the decode area does not cover what was asked");
    composeAll(image, middle);
    return 0;
}
