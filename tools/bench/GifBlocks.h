// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <functional>

// A walk over a GIF file's blocks, enough to read and patch graphic control extensions. It
// stops quietly at the first damaged block.
struct GraphicControl {
    int disposal = 0;
    bool transparent = false;
    int delayCentiseconds = 0;
    qsizetype delayOffset = 0; // where the 16-bit delay lies in the file
};

// Calls onControl for every graphic control extension, in file order; returns the frame count.
int walkGifBlocks(const QByteArray& gif, const std::function<void(const GraphicControl&)>& onControl);

enum class DelayChange {
    SetAll,       // every frame gets the delay: the animation runs at one known frame rate
    RaiseShorter, // shorter delays become the delay: what the game's 50 ms floor does at run time
};

// The same file with the delays of its graphic control extensions changed; frames without one
// keep none.
QByteArray withFrameDelays(QByteArray gif, int delayCentiseconds, DelayChange change);
