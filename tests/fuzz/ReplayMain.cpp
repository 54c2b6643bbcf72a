// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the fuzz target over the writer-made seeds and over every file or folder given: the kept
// crash inputs in tests/fuzz/regressions, the program's own pictures. A fault aborts.

#include "fuzz/FuzzSeeds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

// Declared here with C linkage and the standard libFuzzer signature, so the linker finds the same
// entry point that the fuzzer calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
void replay(const QString& name, const QByteArray& bytes) {
    std::printf("%s (%lld bytes)\n", qPrintable(name), static_cast<long long>(bytes.size()));
    // abort() does not flush stdio, so without this the name of the faulting input could be lost
    // when output goes to a pipe or file.
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
}

// Returns 1 for a replayed file and -1 for one that could not be opened, so main can add the
// result to its total.
int replayFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return -1;
    }
    replay(path, file.readAll());
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (const auto& [name, bytes] : fuzz_seeds::writerSeeds()) {
        replay(QStringLiteral("seed ") + name, bytes);
        ++replayed;
    }
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        if (QFileInfo(path).isDir()) {
            // Takes only the files directly in the folder, sorted by name so that runs go in the
            // same order; subfolders are not entered.
            for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files, QDir::Name))
                files << entry.filePath();
        } else {
            // A path that does not exist also lands here and fails to open, so a mistyped argument
            // ends the run with 1.
            files << path;
        }
        for (const QString& file : files) {
            const int done = replayFile(file);
            if (done < 0)
                return 1;
            replayed += done;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return 0;
}
