// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Readers.h"

#include <QBuffer>
#include <QImageReader>

namespace {
// The way a Qt program reads an animation frame by frame: QImageReader over the bytes.
int decode(const QByteArray& bytes, const FrameSink& sink, int maxFrames) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage image;
    int frames = 0;
    while (frames < maxFrames && reader.read(&image)) {
        // The plug-in hands out 32-bit frames for every input of the benchmark; another format
        // would be converted here, inside the timing.
        if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
        sink(frameOf(image));
        ++frames;
    }
    return frames == 0 ? -1 : frames;
}
} // namespace

GifReaderUnderTest qtImageReader() {
    return {"QImageReader",
            [](const QByteArray& bytes, const FrameSink& sink) { return decode(bytes, sink, 1 << 30); },
            [](const QByteArray& bytes, const FrameSink& sink) { return decode(bytes, sink, 1); }};
}
