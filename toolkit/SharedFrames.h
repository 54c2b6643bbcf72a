// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GifCompose.h"

#include <QByteArray>
#include <QRgb>
#include <memory>
#include <vector>

// The frames composed once for all the views that show the same contents over the same part of
// them on the same background: nine cells showing one piece compose each of its frames once.
// They come from the picture of one of the views, the leader.
struct SharedFrames {
    // Holding the bytes keeps their address, which names the contents, for the group's life.
    QByteArray bytes;
    GifRect area;
    QRgb background = 0;
    const GifPicture* leader = nullptr;
    GifComposer composer;
    std::vector<const GifPicture*> members; // the pictures of the views in the group

    // Whether a view that shows picture over area on background belongs here.
    bool shows(const GifPicture& picture, const GifRect& area, QRgb background) const;
    // Takes a view's picture out of the group, as when the view shows another one. A leader that
    // leaves hands the kept frame to another member, whose picture has the same contents: a
    // winning picture in one cell must not make the others compose again from the first frame,
    // minutes of frames in one go.
    void leave(const GifPicture& picture);
};

// The groups that views have formed, one for each different picture shown.
class SharedFramesRegistry {
public:
    // The group of the views that show picture over area on background, with picture among its
    // members; a new one, led by picture, where there is none.
    std::shared_ptr<SharedFrames> join(const GifPicture& picture, const GifRect& area, QRgb background);

private:
    std::vector<std::weak_ptr<SharedFrames>> groups_;
};
