// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the four pictures the game loads into FOLDER/res: 100 × 100 discs, two frames each,
// yellow and red pieces and their winning variants, so that a match can be played for real.
// Usage: e2e_pictures FOLDER
#include "GifWriter.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace {
// Draws each picture as two frames of colour indices, has writeGif encode them, and stores the
// result under the folder given. The two discs differ in radius, so the looping animation pulses,
// and the winning variants change colour too. The exit code is 0 when all went well, 1 for a
// folder or file failure and 2 for wrong usage.
constexpr int kSize = 100;

GifWriterFrame disc(int radius, std::uint8_t inside) {
    GifWriterFrame frame;
    frame.width = kSize;
    frame.height = kSize;
    frame.delayCentiseconds = 20;
    frame.pixels.resize(kSize * kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The centre is pixel 50, 50 and the edge counts as inside, so radius 40 covers
            // columns 10 to 90.
            const int dx = x - kSize / 2;
            const int dy = y - kSize / 2;
            if (dx * dx + dy * dy <= radius * radius)
                frame.pixels[static_cast<size_t>(y * kSize + x)] = inside;
        }
    return frame;
}

QByteArray picture(QRgb colour, bool winning) {
    GifWriterPicture gif;
    gif.width = kSize;
    gif.height = kSize;
    gif.globalColours = {qRgb(255, 255, 255), colour, winning ? qRgb(0, 160, 0) : colour};
    gif.loopCount = 0;
    // Both frames fill the screen without a transparent index, so the background of the smaller
    // disc paints over the larger one.
    gif.frames = {disc(40, 1), disc(winning ? 44 : 36, winning ? 2 : 1)};
    return writeGif(gif);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: e2e_pictures FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("res")))
        return 1;
    const struct {
        const char* name;
        QRgb colour;
        bool winning;
    } pictures[] = {
        {"003", qRgb(240, 200, 0), false},
        {"032", qRgb(220, 30, 30), false},
        {"076", qRgb(240, 200, 0), true},
        {"034", qRgb(220, 30, 30), true},
    };
    for (const auto& each : pictures) {
        QFile file(folder.filePath(QStringLiteral("res/%1.gif").arg(QString::fromLatin1(each.name))));
        const QByteArray bytes = picture(each.colour, each.winning);
        // A short write counts as failure; pictures finished before it stay in place.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}
