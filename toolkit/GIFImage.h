// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GifPicture.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The picture of an animated-GIF view, as the toolkit's users see it: loads from a file or from
// memory, raises the toolkit's exceptions with their exact messages, and tells its view of every
// change. The frames themselves, decoded and kept, are the codec's GifPicture.
class TGIFImage {
public:
    // Reads the file anew, whole, and closes it. Raises EFOpenError when it cannot be opened;
    // the picture is then unchanged. Once the file is open the previous picture is gone: a file
    // that is no readable GIF leaves the picture empty and raises EInvalidGraphicOperation
    // ("Unknown GIF version", "Unrecognized extension block: xx", "Stream read error") or, for
    // data that ends inside a block, EReadError "Stream read error". 0 bytes give an empty picture.
    void LoadFromFile(const QString& path);
    // The same for a picture already in memory, such as one built into the program.
    void LoadFromData(const QByteArray& contents);
    void Clear();
    bool Empty() const { return picture_.isEmpty(); }

    // The logical screen.
    int Width() const { return picture_.width(); }
    int Height() const { return picture_.height(); }
    int FrameCount() const { return picture_.frameCount(); }
    // The frame's delay in ms, clamped to 50 … 10000.
    int FrameDelayMs(int index) const { return picture_.frameDelay(index); }

    // Loads take the contents that a picture loaded through the cache holds, where they are
    // equal; null, the default: the picture keeps its own. The cache must outlive the loads.
    void shareContentsThrough(GifContentsCache* cache) { contentsCache_ = cache; }

    const GifPicture& Picture() const { return picture_; }
    GifPicture& Picture() { return picture_; }

    // Called after every change of the picture, for the view that shows it.
    std::function<void()> OnChange;
    // Called by Clear once the picture is dropped, before OnChange: emptying, not a failed load.
    std::function<void()> OnClear;

private:
    void take(QByteArray contents);
    void changed() {
        if (OnChange)
            OnChange();
    }

    GifPicture picture_;
    GifContentsCache* contentsCache_ = nullptr;
};
