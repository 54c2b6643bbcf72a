#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <vector>

// A GIF as a viewer sees it: the logical screen and each frame composed at that size, with its
// delay. The one place the tests decode pictures, so the decoder behind it can be exchanged.
struct DecodedPicture {
    QByteArray signature; // "GIF89a" or "GIF87a"
    QSize screen;
    std::vector<QImage> frames;
    std::vector<int> delaysMs;
};

inline DecodedPicture decodePicture(const QByteArray& bytes) {
    DecodedPicture picture;
    picture.signature = bytes.left(6);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    picture.screen = reader.size();
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        picture.frames.push_back(frame.convertToFormat(QImage::Format_ARGB32));
        picture.delaysMs.push_back(reader.nextImageDelay());
    }
    return picture;
}
