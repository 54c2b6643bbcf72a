// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GifCompose.h"

#include <QRgb>
#include <memory>
#include <vector>

// The frames composed once for all the views that show the same contents over the same part of
// them on the same background: nine cells showing one piece compose each of its frames once.
// They come from the picture of one of the views, the leader.
struct SharedFrames {
    std::shared_ptr<const GifPicture::Contents> contents;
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

// What the views given one sharing have in common: the equal pictures they load hold their bytes
// and frame list once, and those that show the same contents over the same part of them on the
// same background compose each frame once for all. Whoever makes the views makes one and hands it
// to each (the main form, to its nine cells); the views keep it. A view given none shares with no
// other. Used on the user-interface thread, as the views are.
class PictureSharing {
public:
    GifContentsCache& contentsCache() { return contentsCache_; }
    // The group of the views that show picture over area on background, with picture among its
    // members; a new one, led by picture, where there is none.
    std::shared_ptr<SharedFrames> join(const GifPicture& picture, const GifRect& area, QRgb background);

private:
    GifContentsCache contentsCache_;
    std::vector<std::weak_ptr<SharedFrames>> groups_; // one for each different picture shown
};
