// SPDX-License-Identifier: GPL-3.0-or-later
#include "SharedFrames.h"

// Groups pictures by contents, area and background so that one composer serves them all. join
// finds a live group through shows or makes one, and leave passes the lead on. The sharing keeps
// only weak pointers, so a group lasts as long as callers hold what join returned. Contents match
// by pointer, not by bytes.
bool SharedFrames::shows(const GifPicture& picture, const GifRect& shownArea, QRgb shownOn) const {
    return contents == picture.contents() && area == shownArea && background == shownOn;
}

void SharedFrames::leave(const GifPicture& picture) {
    std::erase(members, &picture);
    if (leader != &picture)
        return;
    leader = members.empty() ? nullptr : members.front();
    if (leader)
        composer.continueWith(*leader);
    else
        composer.forget();
}

std::shared_ptr<SharedFrames> PictureSharing::join(const GifPicture& picture, const GifRect& area,
                                                   QRgb background) {
    std::erase_if(groups_, [](const std::weak_ptr<SharedFrames>& group) { return group.expired(); });
    std::shared_ptr<SharedFrames> joined;
    for (const std::weak_ptr<SharedFrames>& entry : groups_) {
        std::shared_ptr<SharedFrames> group = entry.lock();
        if (group && group->shows(picture, area, background)) {
            joined = std::move(group);
            break;
        }
    }
    if (!joined) {
        joined = std::make_shared<SharedFrames>();
        joined->contents = picture.contents();
        joined->area = area;
        joined->background = background;
        groups_.push_back(joined);
    }
    // A new group has no leader, nor has one whose last member left while still held; either way
    // composing starts afresh.
    if (!joined->leader) {
        joined->leader = &picture;
        joined->composer.forget();
    }
    joined->members.push_back(&picture);
    return joined;
}
