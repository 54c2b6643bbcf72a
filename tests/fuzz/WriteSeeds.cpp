// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the writer-made seeds into a folder for the fuzzer: gif_fuzz_seeds FOLDER.

#include "fuzz/FuzzSeeds.h"

#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    for (const auto& [name, bytes] : fuzz_seeds::writerSeeds()) {
        QFile file(folder.filePath(name + QStringLiteral(".gif")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}
