// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the reader benchmark's generated inputs to a folder, to look at them or to feed them
// to other programs; and re-times a folder of GIFs to one frame delay, for the program benchmark.
//
// Usage: bench_gifs write DIR
//        bench_gifs retime FROM_DIR TO_DIR CENTISECONDS   (every delay set, every *.gif)
//        bench_gifs raise FROM_FILE TO_FILE CENTISECONDS  (shorter delays raised)
//        bench_gifs slow FROM_FILE TO_FILE FLOOR FACTOR   (delays raised to FLOOR, then times FACTOR:
//                                                          the same animation in slow motion)
//        bench_gifs info FILE...

#include "tools/bench/BenchInputs.h"
#include "tools/bench/GifBlocks.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// Opening with WriteOnly empties a file that already exists. A short write counts as failure as
// well as a failed open, and every caller turns false into exit status 1.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    // Without arguments the command is a null string, which matches no branch below and ends at
    // the usage text.
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("write") && argc == 3) {
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        // The first failed write ends the run with status 1, and the files written before it stay
        // in the folder.
        for (const BenchInput& input : generatedInputs())
            if (!writeFile(
                    QDir(QString::fromLocal8Bit(argv[2])).filePath(input.name + QStringLiteral(".gif")),
                    input.bytes))
                return 1;
        return 0;
    }
    if (command == QLatin1String("retime") && argc == 5) {
        const QDir from(QString::fromLocal8Bit(argv[2]));
        QDir().mkpath(QString::fromLocal8Bit(argv[3]));
        const QDir to(QString::fromLocal8Bit(argv[3]));
        const int delay = std::atoi(argv[4]);
        // entryList gives bare names, not paths, so the same name serves in both folders. A source
        // folder with no match is no error: nothing is written and the status is 0.
        for (const QString& name : from.entryList({QStringLiteral("*.gif")}, QDir::Files)) {
            QFile file(from.filePath(name));
            // The whole source is in memory before writeFile empties its target, so FROM_DIR and
            // TO_DIR may be the same folder.
            if (!file.open(QIODevice::ReadOnly) ||
                !writeFile(to.filePath(name), withFrameDelays(file.readAll(), delay, DelayChange::SetAll)))
                return 1;
        }
        return 0;
    }
    if (command == QLatin1String("raise") && argc == 5) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray raised =
            withFrameDelays(file.readAll(), std::atoi(argv[4]), DelayChange::RaiseShorter);
        return writeFile(QString::fromLocal8Bit(argv[3]), raised) ? 0 : 1;
    }
    if (command == QLatin1String("slow") && argc == 6) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        QByteArray gif = file.readAll();
        const int floor = std::atoi(argv[4]);
        const int factor = std::atoi(argv[5]);
        // The controls are gathered first and patched after the walk, so that no byte changes
        // while walkGifBlocks is still reading.
        std::vector<GraphicControl> controls;
        walkGifBlocks(gif, [&](const GraphicControl& control) { controls.push_back(control); });
        for (const GraphicControl& control : controls) {
            // The floor applies before the factor, and the cap is the most two bytes can hold.
            // With FLOOR 10 and FACTOR 4, a delay of 3 becomes 10 and then 40, while 20 becomes
            // 80.
            const int delay = std::min(std::max(control.delayCentiseconds, floor) * factor, 0xffff);
            // Low byte first, as GIF stores its numbers: 300 is 0x012c and goes in as 2c 01. The
            // patch keeps the length, so the offsets still to come stay right.
            gif[control.delayOffset] = static_cast<char>(delay & 0xff);
            gif[control.delayOffset + 1] = static_cast<char>(delay >> 8);
        }
        return writeFile(QString::fromLocal8Bit(argv[3]), gif) ? 0 : 1;
    }
    if (command == QLatin1String("info") && argc > 2) {
        for (int i = 2; i < argc; ++i) {
            QFile file(QString::fromLocal8Bit(argv[i]));
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray gif = file.readAll();
            QStringList controls;
            const int frames = walkGifBlocks(gif, [&](const GraphicControl& control) {
                // One word per control: a delay of 10 with disposal 2 and transparency reads
                // "10cs/d2/t".
                controls << QStringLiteral("%1cs/d%2%3")
                                .arg(control.delayCentiseconds)
                                .arg(control.disposal)
                                .arg(control.transparent ? QStringLiteral("/t") : QString());
            });
            // The frame count is what walkGifBlocks returned, not the length of the list of
            // controls.
            std::printf("%s: %d frames, %lld bytes: %s\n", argv[i], frames,
                        static_cast<long long>(gif.size()), qPrintable(controls.join(QLatin1Char(' '))));
        }
        return 0;
    }
    // An unknown command and a wrong number of arguments both end here, with status 2 to tell them
    // from a file that failed, which gives 1.
    std::fprintf(stderr, "usage: bench_gifs write DIR | retime FROM_DIR TO_DIR CS | raise FROM TO CS | slow "
                         "FROM TO FLOOR FACTOR | "
                         "info FILE...\n");
    return 2;
}
