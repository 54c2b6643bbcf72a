// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <vector>

// Turns painted frames into GIF89a animations that loop for ever, every frame left in place.

// Frames of one size. The first is written whole and opaque; each later one as the rectangle
// that changed, with its unchanged pixels transparent when that makes the file smaller.
QByteArray encodeAnimation(const std::vector<QImage>& frames, int delayCentiseconds);

// A frame that replaces one rectangle of the picture.
struct PartialFrame {
    QRect area;
    int delayCentiseconds = 0;
};

// One image per frame, each the whole picture as it should look; a frame writes only its
// rectangle of it, opaque. The colour table has 256 entries, white at index 0, the background.
QByteArray encodePartialFrames(const std::vector<QImage>& images, const std::vector<PartialFrame>& layout);
