// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF reader and the composition over any bytes: a load either works or raises one of the
// reader's messages, and composing its frames in any order gives what composing them afresh gives.
// The same bytes also go through a picture file on disk, and through a picture whose decoded-frame
// budget is so small that frames are dropped and decoded again in turn, and through one that keeps
// no frame it draws; and a part of each of the first frames decodes to what the whole frame has
// there.
// Built with libFuzzer by tools/fuzz.sh, and with a replaying main as the test gif_fuzz_regressions.
// GIF_FUZZ_FAST=1 in the environment takes fewer composition steps, for many more small inputs.

#include "GifCompose.h"
#include "GifError.h"
#include "GifPicture.h"
#include "GifReader.h"
#include "PictureFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
constexpr QRgb kWindow = 0xfff0f0f0;
// Enough steps to loop an animation and meet every disposal, few enough to stay quick.
constexpr int kMaxSteps = 400;
constexpr int kFastMaxSteps = 16;
constexpr int kComparedFrames = 12;
constexpr int kFastComparedFrames = 3;
// In fast mode the view's part is smaller: composing and comparing it is most of an input's time.
constexpr int kCellSide = 100;
constexpr int kFastCellSide = 40;
// The frames whose pixels are compared between a picture of the whole budget and one of a tiny one.
constexpr int kBudgetFrames = 64;
// The frames whose part is compared with the whole frame, and the largest frame decoded whole.
constexpr int kPartFrames = 8;
constexpr std::size_t kPartMaxPixels = std::size_t(1) << 22;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "gif fuzz target: %s\n", what);
    std::abort();
}

bool fastMode() {
    static const bool fast = [] {
        const char* value = std::getenv("GIF_FUZZ_FAST");
        return value && *value && *value != '0';
    }();
    return fast;
}

bool isReaderMessage(const QString& message) {
    return message == QStringLiteral("Unknown GIF version") ||
           message == QStringLiteral("Stream read error") ||
           (message.startsWith(QStringLiteral("Unrecognized extension block: ")) && message.size() == 32);
}

// A part of a frame decodes to the whole frame's pixels there, whatever rows are passed on the way.
void partsAgreeWithTheWhole(const GifPicture& image, const GifRect& area) {
    const QByteArray& kept = image.keptBytes();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(kept.constData()),
                                              std::size_t(kept.size()));
    for (int index = 0; index < std::min(image.frameCount(), kPartFrames); ++index) {
        const GifFrameInfo frame = image.frame(index);
        if (frame.visible.area() > kPartMaxPixels)
            continue;
        const std::vector<std::uint8_t> whole = decodeFramePixels(bytes, frame, frame.visible);
        const std::vector<std::uint8_t> part = decodeFramePixels(bytes, frame, area);
        const GifRect shown = frame.visible.intersected(area);
        if (part.size() != shown.area())
            fail("a part of a frame has the wrong size");
        std::size_t at = 0;
        for (int y = shown.top; y < shown.bottom(); ++y)
            for (int x = shown.left; x < shown.right(); ++x)
                if (part[at++] !=
                    whole[std::size_t(y - frame.visible.top) * std::size_t(frame.visible.width) +
                          std::size_t(x - frame.visible.left)])
                    fail("a part of a frame differs from the whole frame there");
    }
}

// Steps a composer through the frames as a view does, then jumps about, comparing with fresh
// compositions of the same area.
void composeAll(const GifPicture& image, const GifRect& area) {
    const int frames = image.frameCount();
    GifComposer composer;
    const int steps = std::min(fastMode() ? kFastMaxSteps : kMaxSteps, 2 * frames);
    const int compared = fastMode() ? kFastComparedFrames : kComparedFrames;
    for (int step = 0; step < steps; ++step) {
        const int index = step % frames;
        const GifCanvas& stepped = composer.compose(image, index, area, kWindow);
        if (index < compared && (!fastMode() || step < frames)) {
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

// A picture whose budget holds about one small frame: asking for the frames in turn, and then
// back, drops kept ones and decodes them again, with the same pixels as a picture that keeps all.
void decodeWithinATinyBudget(const QByteArray& bytes, const GifPicture& whole, GifContentsCache& cache,
                             std::size_t budget) {
    GifPicture tiny;
    tiny.decodeAreaFor = whole.decodeAreaFor;
    tiny.setDecodedBudget(budget);
    tiny.load(bytes, &cache);
    if (tiny.contents() != whole.contents())
        fail("equal contents are held twice");
    const int frames = std::min(whole.frameCount(), kBudgetFrames);
    for (int pass = 0; pass < 2; ++pass)
        for (int n = 0; n < frames; ++n) {
            const int index = pass == 0 ? n : frames - 1 - n;
            if (tiny.framePixels(index) != whole.framePixels(index))
                fail("a frame decoded again differs");
            if (!tiny.isFrameDecoded(index))
                fail("the frame asked for last was dropped");
            if (tiny.decodedCost() > budget &&
                tiny.decodedCost() > tiny.framePixels(index).size() + GifPicture::kKeptFrameCost)
                fail("kept frames beyond the budget");
        }
}

// A picture that keeps no frame but the first draws the others straight from their data: the
// same compositions as a picture that keeps every frame it decodes, and draws from them.
void drawnStraightAsKept(const QByteArray& bytes, const GifPicture& image, const GifRect& area) {
    GifPicture kept;
    kept.decodeAreaFor = image.decodeAreaFor;
    kept.setDecodedBudget(SIZE_MAX);
    kept.load(bytes);
    GifPicture straight;
    straight.decodeAreaFor = image.decodeAreaFor;
    straight.setDecodedBudget(0);
    straight.load(bytes);
    if (!kept.keepsDrawnFrames() || straight.keepsDrawnFrames())
        fail("a picture keeps its frames against its budget");
    const int frames = std::min(image.frameCount(), fastMode() ? kFastComparedFrames : kComparedFrames);
    for (int index = 0; index < frames; ++index) {
        // Asked for first, so that even the frame of a still is drawn from its kept pixels.
        kept.framePixels(index);
        GifCanvas fromKept;
        composeFrame(kept, index, area, kWindow, fromKept);
        GifCanvas fromData;
        composeFrame(straight, index, area, kWindow, fromData);
        if (fromKept.area != fromData.area || fromKept.pixels != fromData.pixels)
            fail("a frame drawn straight from its data differs from the kept one");
    }
}

// The bytes through a picture file: read back whole, and refused once the limit is below them.
// The file stays open for writing and is rewritten in place; in shared memory where there is
// some, since truncating and closing a file on disk at every input writes it out.
#ifdef Q_OS_UNIX
void writeThePictureFile(const QString& name, const QByteArray& bytes) {
    static const int fd = [&name] {
        const int opened =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (opened < 0)
            fail("cannot write the picture file");
        return opened;
    }();
    if (::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), 0) != bytes.size() ||
        ::ftruncate(fd, bytes.size()) != 0)
        fail("cannot write the picture file");
}
#else
void writeThePictureFile(const QString& name, const QByteArray& bytes) {
    static QFile file(name);
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot write the picture file");
    if (!file.seek(0) || file.write(bytes) != bytes.size() || !file.resize(bytes.size()) || !file.flush())
        fail("cannot write the picture file");
}
#endif

void readThroughAFile(const QByteArray& bytes) {
    static const QString name = [] {
        const QString folder =
            QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return folder + QStringLiteral("/gif-fuzz-%1.gif").arg(QCoreApplication::applicationPid());
    }();
    // Registered once the name is made, so that the file goes before the name does at exit.
    [[maybe_unused]] static const bool removedAtExit = [] {
        std::atexit([] { QFile::remove(name); });
        return true;
    }();
    writeThePictureFile(name, bytes);
    const PictureFile whole = readPictureFile(name);
    if (!whole.read || whole.contents != bytes)
        fail("a picture file read back differs");
    if (!bytes.isEmpty()) {
        const PictureFile cut = readPictureFile(name, bytes.size() - 1);
        if (cut.read || !cut.failure.startsWith(QStringLiteral("File too large")))
            fail("a picture file beyond the limit was read");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    readThroughAFile(bytes);
    GifContentsCache cache;
    GifPicture image;
    // As a cell view: its panel shows the top left 100 × 100 of the picture.
    const int cell = fastMode() ? kFastCellSide : kCellSide;
    image.decodeAreaFor = [cell](int, int) { return GifRect{0, 0, cell, cell}; };
    try {
        image.load(bytes, &cache);
    } catch (const GifError& error) {
        if (!isReaderMessage(gifErrorMessage(error)))
            fail("a message not in the reader's list");
        if (!image.isEmpty())
            fail("a failed load kept frames");
        return 0;
    }
    if (image.keptBytes().size() > bytes.size() || bytes.left(image.keptBytes().size()) != image.keptBytes())
        fail("the kept bytes are not the file's beginning");
    if (image.isEmpty() || image.width() == 0 || image.height() == 0)
        return 0;
    // The budget: from a few bytes to a few frames of the data's choosing.
    decodeWithinATinyBudget(bytes, image, cache, 1 + std::size_t(data[0] ^ data[size - 1]) * 8);
    composeAll(image, {0, 0, cell, cell});
    drawnStraightAsKept(bytes, image, {0, 0, cell, cell});
    // A view that moved: a part in the middle of the screen, of a size the data chooses.
    const int side = 1 + data[size - 1] % 64;
    const GifRect middle{image.width() / 2, image.height() / 2, side, side};
    image.setDecodeArea(middle);
    if (!image.decodeArea().contains(middle.intersected({0, 0, image.width(), image.height()})))
        fail("the decode area does not cover what was asked");
    composeAll(image, middle);
    partsAgreeWithTheWhole(image, middle);
    return 0;
}
