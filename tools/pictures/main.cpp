// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the game's pictures and the About box picture under a project root:
//     make_pictures ROOT
// The outputs are committed; the pictures test checks that they match what this writes.

#include "tools/pictures/Pictures.h"

#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures ROOT\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const GeneratedPicture& picture : generatedPictures()) {
        const QString path = root.filePath(picture.path);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        const QByteArray bytes = picture.make();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s: %lld bytes\n", qPrintable(picture.path), static_cast<long long>(bytes.size()));
    }
    return 0;
}
