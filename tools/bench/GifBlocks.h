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

// The same file with every graphic control's delay set to delayCentiseconds, so that an animation
// runs at one known frame rate in every program that shows it.
QByteArray withFastestDelays(QByteArray gif, int delayCentiseconds);
