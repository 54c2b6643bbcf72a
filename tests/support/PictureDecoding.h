// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GifCompose.h"
#include "GifPicture.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <vector>

// A GIF as a viewer sees it: the logical screen and each frame composed at that size over a
// white window, with its delay as the file gives it. Decoded with our own reader.
struct DecodedPicture {
    QByteArray signature; // "GIF89a" or "GIF87a"
    QSize screen;
    std::vector<QImage> frames;
    std::vector<int> delaysMs;
};

inline DecodedPicture decodePicture(const QByteArray& bytes) {
    DecodedPicture picture;
    picture.signature = bytes.left(6);
    GifPicture image;
    image.load(bytes);
    picture.screen = QSize(image.width(), image.height());
    const GifRect screen{0, 0, image.width(), image.height()};
    GifComposer composer;
    for (int index = 0; index < image.frameCount(); ++index) {
        const GifCanvas& canvas = composer.compose(image, index, screen, qRgb(255, 255, 255));
        const QImage frame(reinterpret_cast<const uchar*>(canvas.pixels.data()), canvas.area.width,
                           canvas.area.height, canvas.area.width * 4, QImage::Format_ARGB32);
        picture.frames.push_back(frame.copy());
        picture.delaysMs.push_back(image.frame(index).delayCentiseconds * 10);
    }
    return picture;
}
