// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/GifFixtures.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// Writer-made pictures that reach every part of the reader and the composition: the fuzzer's
// seeds, replayed by gif_fuzz_regressions too.
namespace fuzz_seeds {

inline std::vector<std::pair<QString, QByteArray>> writerSeeds() {
    using namespace gif_fixtures;
    std::vector<std::pair<QString, QByteArray>> seeds;
    auto add = [&](const char* name, const GifWriterPicture& picture) {
        seeds.emplace_back(QString::fromLatin1(name), writeGif(picture));
    };
    add("one-frame", pictureOf(4, 3, {frameOf(0, 0, 4, 3, {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2})}));

    std::vector<GifWriterFrame> disposals;
    for (int disposal = 0; disposal < 4; ++disposal) {
        disposals.push_back(solidFrame(disposal, disposal, 6 - disposal, 5 - disposal, std::uint8_t(disposal),
                                       5, disposal, disposal % 2 ? 1 : -1));
    }
    GifWriterPicture looping = pictureOf(8, 6, disposals);
    looping.loopCount = 0;
    add("disposals", looping);

    GifWriterFrame interlaced = frameOf(0, 0, 3, 13, std::vector<std::uint8_t>(39, 2));
    for (std::size_t i = 0; i < interlaced.pixels.size(); i += 4)
        interlaced.pixels[i] = 1;
    interlaced.interlaced = true;
    add("interlaced", pictureOf(3, 13, {interlaced}));

    GifWriterFrame local = solidFrame(1, 1, 3, 2, 1, 10, 0, 0);
    local.localColours = {kBlack, kWhite, kGrey};
    add("local-table", pictureOf(5, 4, {solidFrame(0, 0, 5, 4, 2), local}));

    GifWriterPicture old = pictureOf(2, 2, {solidFrame(0, 0, 2, 2, 3)});
    old.version87a = true;
    add("gif87a", old);

    add("outside-the-screen", pictureOf(5, 4, {solidFrame(3, 1, 4, 4, 1), solidFrame(9, 9, 4, 4, 2)}));
    add("no-colour-table", pictureOf(3, 3, {solidFrame(0, 0, 3, 3, 1)}, {}));
    add("zero-size-screen", pictureOf(0, 0, {solidFrame(0, 0, 2, 2, 1)}));

    std::vector<std::uint8_t> noise(64 * 64);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::uint8_t((i * 2654435761u >> 13) % 256);
    add("table-resets", pictureOf(64, 64, {frameOf(0, 0, 64, 64, noise)}, std::vector<QRgb>(256, kBlue)));

    seeds.emplace_back(QStringLiteral("animation"), animationGif(16, 16, 6, 0));

    // Over 64 KB where it counts: a frame of noise, wider than a cell, whose image data outgrows
    // the LZW reader's window long before the middle rows a moved view asks for, which lie past
    // the first strip of rows; and a tail after the trailer larger than the picture keeps. libFuzzer
    // makes no input larger than its largest seed unless told, and only slowly then.
    std::vector<std::uint8_t> noisy(400 * 500);
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& pixel : noisy) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        pixel = std::uint8_t(state >> 24);
    }
    QByteArray large =
        writeGif(pictureOf(400, 500, {frameOf(0, 0, 400, 500, noisy)}, std::vector<QRgb>(256, kGrey)));
    large.append(QByteArray(80 * 1024, '\x55'));
    seeds.emplace_back(QStringLiteral("large-past-64k"), large);
    return seeds;
}

} // namespace fuzz_seeds
