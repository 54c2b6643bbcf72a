// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One GIF the reader benchmark decodes, with what the comparison may rely on.
struct BenchInput {
    QString name;
    QByteArray bytes;
    // Frames identical across readers are required only where nothing is transparent and no
    // frame is disposed to the background or to the previous picture: there the readers' own
    // choices of background cannot differ.
    bool requiresIdenticalFrames = false;
};

// The generated inputs: a 500 × 500 animation of 100 frames, a 2000 × 2000 still picture, an
// interlaced picture, an animation of small transparent delta frames and a long one of 379 small
// opaque delta frames; and three tiny ones of a few hundred bytes: an interlaced frame cut short,
// an animation of clipped frames and one of transparent frames. Built with our writer at start-up, so no
// large file is kept anywhere.
std::vector<BenchInput> generatedInputs();

// The game's five pictures, those that exist: the four of resDir ("res/003.gif" …) and the
// About picture.
std::vector<BenchInput> gamePictures(const QString& resDir, const QString& aboutPicture);

// Whether the picture has a transparent colour anywhere or a frame disposed with method 2 or 3.
bool hasTransparencyOrRestoringDisposal(const QByteArray& gif);
