// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes the same GIFs with our reader, giflib, stb_image and Qt's QImageReader, side by side in
// one run: the time of a full decode (every frame composed to 32-bit colour) and the time to the
// first frame, per input and in total, with our ratio against each; and a checksum of every
// composed frame, so that the times compare equal work.
//
// Usage: gif_reader_bench [--res DIR] [--about FILE] [--readers ours,giflib,...] [--inputs PART,...]
//        [Google Benchmark options]   (--readers: only those readers, ours first when it is among
//        them; --inputs: only the inputs whose names contain one of the parts)
//        gif_reader_bench --profile READER full|first FILE COUNT
//            decodes FILE COUNT times and nothing else, for perf or callgrind; READER is ours,
//            giflib, stb_image or QImageReader.

#include "tools/bench/BenchInputs.h"
#include "tools/bench/Readers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace {
// Milliseconds for one input, or sums over all inputs in printSummary, which adds to freshly made
// map entries and so relies on both fields starting at 0.
struct Timing {
    double fullMs = 0;
    double firstMs = 0;
};

// Keeps the median of every benchmark's repetitions while the console shows them as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved run reads plainly.
    CollectingReporter()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    // Keyed by the text keyOf builds. printSummary reads it with at(), which throws on a missing
    // key, so the full and first benchmarks of every reader and input must have reported before it
    // is called.
    std::map<std::string, double> medianMs;

    // With several repetitions only the median aggregate is kept; a benchmark run once has no
    // aggregates, so its single run stands in. The multiplier is the number of units in a second,
    // so the value passes through seconds: 1500 us / 1000000 * 1000 = 1.5 ms.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median" || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                medianMs[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
    }
};

// The speed-up over giflib each input must reach: 4x on the long run of small delta frames, 2.5x on
// the other animations, on the game's own pictures and on the tiny inputs, 2x on the rest.
double readerTargetAgainstGiflib(const BenchInput& input) {
    if (input.name.startsWith(QStringLiteral("small-deltas")))
        return 4.0;
    if (input.name.startsWith(QStringLiteral("anim-")) ||
        input.name.startsWith(QStringLiteral("transparent-deltas")) ||
        input.name.startsWith(QStringLiteral("res/")) || input.name.startsWith(QStringLiteral("ui/")) ||
        input.name.startsWith(QStringLiteral("tiny-")))
        return 2.5;
    return 2.0;
}

// The one place that forms a benchmark's name, such as "full/giflib/" and then the input's name.
// Registration and every lookup of a median go through it, so the two can't drift apart. Each
// kind, reader and input must give a different key, or one median would overwrite another.
std::string keyOf(const char* kind, const GifReaderUnderTest& reader, const BenchInput& input) {
    return std::string(kind) + "/" + reader.name + "/" + input.name.toStdString();
}

void registerBenchmarks(const std::vector<BenchInput>& inputs,
                        const std::vector<GifReaderUnderTest>& readers) {
    // This only registers; nothing is decoded until main calls RunSpecifiedBenchmarks.
    for (const BenchInput& input : inputs)
        for (const GifReaderUnderTest& reader : readers)
            for (const bool full : {true, false}) {
                // A copy, which the lambda below captures together with the input's bytes, as it
                // runs long after this loop has ended.
                auto decode = full ? reader.decodeAll : reader.decodeFirst;
                // Five repetitions reported as aggregates give CollectingReporter one median per
                // name. Wall-clock time is used, so work a reader might do on other threads counts
                // too.
                benchmark::RegisterBenchmark(keyOf(full ? "full" : "first", reader, input).c_str(),
                                             [decode, bytes = input.bytes](benchmark::State& state) {
                                                 // The sink does next to nothing, so the time is the
                                                 // reader's; handing the pointer to DoNotOptimize
                                                 // keeps the compiler from dropping the frame as
                                                 // unused. It is built outside the timed loop.
                                                 const FrameSink sink = [](const ComposedFrame& frame) {
                                                     benchmark::DoNotOptimize(frame.pixels);
                                                 };
                                                 for (auto _ : state)
                                                     benchmark::DoNotOptimize(decode(bytes, sink));
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Repetitions(5)
                    ->ReportAggregatesOnly(true);
            }
}

// A reader that gives no frame of an input refuses it (stb_image does so for a frame that reaches
// past the screen): it is named as such and left out of that input's comparisons, since neither its
// frames nor the time it takes to give up say anything of how it decodes.
using Refusals = std::set<std::string>; // keyOf("full", reader, input) of each refusal

// Prints every frame's checksum per reader and whether they agree; returns false where identical
// frames are required and the readers that decode the input differ. Adds the refusals to refused.
bool printChecksums(const std::vector<BenchInput>& inputs, const std::vector<GifReaderUnderTest>& readers,
                    Refusals& refused) {
    bool allRequiredIdentical = true;
    std::printf("\n== Composed frames: FNV-1a of each frame's RGBA bytes ==\n");
    for (const BenchInput& input : inputs) {
        std::vector<std::vector<std::uint32_t>> sums;
        for (const GifReaderUnderTest& reader : readers) {
            std::vector<std::uint32_t> frameSums;
            reader.decodeAll(input.bytes,
                             [&](const ComposedFrame& frame) { frameSums.push_back(frameChecksum(frame)); });
            sums.push_back(std::move(frameSums));
        }
        size_t frames = 0;
        for (const auto& readerSums : sums)
            frames = std::max(frames, readerSums.size());
        std::vector<bool> refuses(readers.size(), false);
        for (size_t r = 1; r < readers.size(); ++r)
            if (sums[r].empty() && !sums[0].empty()) {
                refuses[r] = true;
                refused.insert(keyOf("full", readers[r], input));
            }
        int differing = 0;
        std::printf(
            "\n%s (%lld bytes, %s)\n%5s", qPrintable(input.name), static_cast<long long>(input.bytes.size()),
            input.requiresIdenticalFrames ? "identical frames required"
                                          : "transparent, disposal 2/3 or cut short: identity not required",
            "frame");
        for (const GifReaderUnderTest& reader : readers)
            std::printf(" %13s", reader.name);
        std::printf("\n");
        for (size_t frame = 0; frame < frames; ++frame) {
            std::printf("%5zu", frame);
            bool same = true;
            for (size_t r = 0; r < readers.size(); ++r) {
                if (frame < sums[r].size())
                    std::printf("      %08x", sums[r][frame]);
                else
                    std::printf(" %13s", "-");
                same = same && (refuses[r] || (frame < sums[r].size() && sums[r][frame] == sums[0][frame]));
            }
            std::printf("%s\n", same ? "" : "  differ");
            differing += same ? 0 : 1;
        }
        std::printf(
            "%s: %s\n", qPrintable(input.name),
            differing == 0
                ? "all readers compose identical frames"
                : qPrintable(
                      QStringLiteral("%1 of %2 frames differ between readers").arg(differing).arg(frames)));
        for (size_t r = 0; r < readers.size(); ++r)
            if (refuses[r])
                std::printf("%s: %s refuses it (no frames): left out of its comparisons\n",
                            qPrintable(input.name), readers[r].name);
        if (differing && input.requiresIdenticalFrames)
            allRequiredIdentical = false;
    }
    return allRequiredIdentical;
}

void printSummary(const std::vector<BenchInput>& inputs, const std::vector<GifReaderUnderTest>& readers,
                  const std::map<std::string, double>& medianMs, bool framesIdentical,
                  const Refusals& refused) {
    const GifReaderUnderTest& ours = readers.front();
    const bool haveOurs = std::string(ours.name) == "ours";
    std::printf("\n== Median times (ms) and ratios: the other reader's time / %s's ==\n", ours.name);
    std::printf("%-32s %-13s %11s %11s %10s %10s\n", "input", "reader", "full", "first", "full x", "first x");
    std::map<std::string, Timing> totals;
    std::map<std::string, double> worstFullRatio;
    std::map<std::string, std::string> worstInput;
    for (const BenchInput& input : inputs) {
        const auto timingOf = [&](const GifReaderUnderTest& reader) {
            return Timing{medianMs.at(keyOf("full", reader, input)),
                          medianMs.at(keyOf("first", reader, input))};
        };
        const Timing base = timingOf(ours);
        for (const GifReaderUnderTest& reader : readers) {
            const Timing timing = timingOf(reader);
            if (refused.count(keyOf("full", reader, input))) {
                std::printf("%-32s %-13s %11s\n", qPrintable(input.name), reader.name, "refuses it");
                continue;
            }
            totals[reader.name].fullMs += timing.fullMs;
            totals[reader.name].firstMs += timing.firstMs;
            const double fullRatio = timing.fullMs / base.fullMs;
            std::printf("%-32s %-13s %11.3f %11.3f %9.2fx %9.2fx\n", qPrintable(input.name), reader.name,
                        timing.fullMs, timing.firstMs, fullRatio, timing.firstMs / base.firstMs);
            if (!worstFullRatio.count(reader.name) || fullRatio < worstFullRatio[reader.name]) {
                worstFullRatio[reader.name] = fullRatio;
                worstInput[reader.name] = input.name.toStdString();
            }
        }
        std::printf("%-32s %-13s first frame / full decode = 1/%.1f\n", "", ours.name,
                    base.fullMs / base.firstMs);
    }
    std::printf("%-32s\n", "");
    for (const GifReaderUnderTest& reader : readers) {
        const Timing& total = totals[reader.name];
        std::printf("%-32s %-13s %11.3f %11.3f %9.2fx %9.2fx\n", "TOTAL", reader.name, total.fullMs,
                    total.firstMs, total.fullMs / totals[ours.name].fullMs,
                    total.firstMs / totals[ours.name].firstMs);
    }
    if (!refused.empty())
        std::printf("(a reader's total leaves out the inputs it refuses)\n");

    std::printf("\n== Targets ==\n");
    if (!haveOurs) {
        std::printf("our reader is not in this build: the ratios above are against %s\n", ours.name);
        return;
    }
    const auto verdict = [](bool met) { return met ? "MET    " : "NOT MET"; };
    for (const BenchInput& input : inputs) {
        const GifReaderUnderTest* giflib = nullptr;
        for (const GifReaderUnderTest& reader : readers)
            if (std::string(reader.name) == "giflib")
                giflib = &reader;
        if (!giflib)
            break;
        const double ratio =
            medianMs.at(keyOf("full", *giflib, input)) / medianMs.at(keyOf("full", ours, input));
        const double needed = readerTargetAgainstGiflib(input);
        std::printf("%s full decode of %s at least %.1fx as fast as giflib: %.2fx\n",
                    verdict(ratio >= needed), qPrintable(input.name), needed, ratio);
    }
    for (const GifReaderUnderTest& reader : readers) {
        const std::string name = reader.name;
        if (name == "ours")
            continue;
        if (!worstFullRatio.count(name)) {
            std::printf("        %s refuses every input: nothing to compare\n", name.c_str());
            continue;
        }
        const double needed = name == "giflib" ? 2.0 : 1.0;
        const double worst = worstFullRatio[name];
        std::printf("%s full decode %s %s on every input: worst %.2fx (%s)\n", verdict(worst >= needed),
                    needed > 1 ? "at least 2x as fast as" : "faster than", name.c_str(), worst,
                    worstInput[name].c_str());
    }
    for (const BenchInput& input : inputs)
        if (input.name.startsWith(QStringLiteral("anim-")) && medianMs.count(keyOf("full", ours, input)) &&
            medianMs.count(keyOf("first", ours, input))) {
            const double full = medianMs.at(keyOf("full", ours, input)),
                         first = medianMs.at(keyOf("first", ours, input));
            std::printf("%s first frame of %s within 1/20 of a full decode: 1/%.1f\n",
                        verdict(first * 20 <= full), qPrintable(input.name), full / first);
        }
    std::printf("%s composed frames identical across readers where required\n", verdict(framesIdentical));
}

// Nothing but decodes of one file, so that a profile shows the reader alone.
int profile(const std::vector<GifReaderUnderTest>& readers, const std::string& readerName, bool full,
            const QString& path, int count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    // Read once, before the loop, so that file access isn't repeated with every decode.
    const QByteArray bytes = file.readAll();
    for (const GifReaderUnderTest& reader : readers)
        if (reader.name == readerName) {
            const FrameSink sink = [](const ComposedFrame& frame) { benchmark::DoNotOptimize(frame.pixels); };
            // A count of 0, which atoi also gives for text that isn't a number, decodes nothing
            // and still returns 0.
            for (int i = 0; i < count; ++i)
                (full ? reader.decodeAll : reader.decodeFirst)(bytes, sink);
            return 0;
        }
    std::fprintf(stderr, "no reader named %s\n", readerName.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv); // Qt's image plug-ins are found through it
    benchmark::Initialize(&argc, argv);
    QString resDir = QStringLiteral(TARVELON_SOURCE_DIR "/res");
    QString aboutPicture = QStringLiteral(TARVELON_SOURCE_DIR "/ui/about.gif");
    QStringList onlyReaders;
    QStringList onlyInputs;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--inputs")
            onlyInputs = QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char(','));
        if (std::string(argv[i]) == "--readers")
            onlyReaders = QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char(','));
        if (std::string(argv[i]) == "--res")
            resDir = QString::fromLocal8Bit(argv[i + 1]);
        if (std::string(argv[i]) == "--about")
            aboutPicture = QString::fromLocal8Bit(argv[i + 1]);
    }

    std::vector<GifReaderUnderTest> readers;
    if (auto ours = ourReader())
        readers.push_back(*ours);
    readers.push_back(giflibReader());
    readers.push_back(stbImageReader());
    readers.push_back(qtImageReader());
    if (!onlyReaders.isEmpty())
        std::erase_if(readers, [&](const GifReaderUnderTest& reader) {
            return !onlyReaders.contains(QString::fromLatin1(reader.name));
        });

    if (argc == 6 && std::string(argv[1]) == "--profile")
        return profile(readers, argv[2], std::string(argv[3]) == "full", QString::fromLocal8Bit(argv[4]),
                       std::atoi(argv[5]));

    std::vector<BenchInput> inputs = gamePictures(resDir, aboutPicture);
    if (inputs.empty())
        std::printf("no game pictures in %s: only the generated inputs are decoded\n", qPrintable(resDir));
    for (BenchInput& input : generatedInputs())
        inputs.push_back(std::move(input));
    if (!onlyInputs.isEmpty())
        std::erase_if(inputs, [&](const BenchInput& input) {
            return std::none_of(onlyInputs.begin(), onlyInputs.end(),
                                [&](const QString& part) { return input.name.contains(part); });
        });

    std::printf("machine: %s, %s, %d logical CPUs\n", qPrintable(QSysInfo::prettyProductName()),
                qPrintable(QSysInfo::currentCpuArchitecture()), QThread::idealThreadCount());
    Refusals refused;
    const bool framesIdentical = printChecksums(inputs, readers, refused);

    registerBenchmarks(inputs, readers);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(inputs, readers, reporter.medianMs, framesIdentical, refused);
    return 0;
}
