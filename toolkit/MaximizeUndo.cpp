// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaximizeUndo.h"

#include <QTimer>
#include <cstdlib>

namespace {
constexpr Qt::WindowStates kNotNormal = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
constexpr int kWorkAreaSlack = 32;
// A change of size or place at least this large in one step is a window manager's, not a drag's.
constexpr int kJump = 100;
} // namespace

MaximizeUndo::MaximizeUndo(Window& window, Platform platform, QObject* parent)
    : QObject(parent)
    , window_(window)
    , platform_(platform)
    , correction_(new QTimer(this))
    , settle_(new QTimer(this)) {
    // Every report of the window manager during the undo asks for one more look, once the
    // reports in the queue have been taken; the undo ends when they have stopped coming.
    correction_->setSingleShot(true);
    correction_->setInterval(0);
    connect(correction_, &QTimer::timeout, this, [this] { correct(false); });
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &MaximizeUndo::settled);
}

void MaximizeUndo::stateChanged(Qt::WindowStates old) {
    if (!(window_.state() & Qt::WindowMaximized)) {
        // Only a restore from maximized ends the start-up's maximizing; the platform may report
        // the normal state once more before the maximized one arrives.
        if (old & Qt::WindowMaximized)
            maximizedByStartUp_ = false;
        if (undoing_)
            correction_->start();
        return;
    }
    // Some window managers offer to maximize whatever the hints say; the window is put back.
    if (!maximizedByStartUp_)
        start();
}

void MaximizeUndo::geometryChanged() {
    if (undoing_ || !maximizedWithoutSaying())
        return;
    // The window manager may have moved the window to the corner in a step of its own just
    // before it grew it (fluxbox): that was no place of the player's.
    if (jumpedJustBefore_)
        normal_ = previousNormal_;
    start();
    inGeometryOnly_ = true;
}

void MaximizeUndo::frameFollowed() {
    if (undoing_)
        correction_->start();
    else
        rememberNormalGeometry();
}

bool MaximizeUndo::spansWorkArea() const {
    // A window nearly as wide or as high as the work area is taken for maximized. The slack is for
    // a frame the window does not know, or a panel the window manager keeps out of its maximizing
    // without saying so (fluxbox's toolbar).
    const QSize work = window_.workArea();
    if (work.isEmpty())
        return false;
    const QSize outer = window_.outerSize();
    return outer.width() >= work.width() - kWorkAreaSlack || outer.height() >= work.height() - kWorkAreaSlack;
}

bool MaximizeUndo::maximizedWithoutSaying() const {
    // fluxbox, and weston's XWayland window manager for its maximize key, resize the window to
    // the work area and set no maximized state: only the geometry tells. It comes in one jump,
    // where a player's drag of the border comes in small steps, each of them remembered.
    if (!platform_.x11WindowManager || maximizedByStartUp_ || !window_.shown() ||
        (window_.state() & kNotNormal) || !normal_.isValid())
        return false;
    const QSize jump = window_.place().size() - normal_.size();
    return (std::abs(jump.width()) >= kJump || std::abs(jump.height()) >= kJump) && spansWorkArea();
}

void MaximizeUndo::rememberNormalGeometry() {
    if (!window_.shown() || (window_.state() & kNotNormal) || spansWorkArea())
        return;
    const QRect now = window_.place();
    if (now == normal_)
        return;
    const QPoint step = now.topLeft() - normal_.topLeft();
    jumpedJustBefore_ = normal_.isValid() && now.size() == normal_.size() &&
                        (std::abs(step.x()) >= kJump || std::abs(step.y()) >= kJump);
    previousNormal_ = normal_;
    normal_ = now;
}

void MaximizeUndo::start() {
    if (!undoing_) {
        corrections_ = 0;
        inGeometryOnly_ = false;
    }
    undoing_ = true;
    correction_->start();
}

void MaximizeUndo::stop() {
    undoing_ = false;
    settle_->stop();
}

void MaximizeUndo::correct(bool quiet) {
    // Maximized by the start-up since the undo was asked for: that one stays.
    if (maximizedByStartUp_) {
        stop();
        return;
    }
    settle_->start();
    // Window managers that ignore the hints also restore as they please: the window is put back
    // where it was, with its own size, however many attempts came before.
    const bool maximized = window_.state() & Qt::WindowMaximized;
    const bool displaced = !maximized && normal_.isValid() && window_.place() != normal_;
    if (!maximized && !displaced)
        return;
    // A window manager that maximizes in the geometry alone does it in several steps (fluxbox:
    // the width, the height, the place), and a correction between them is undone by the next:
    // the undo waits until its reports have stopped.
    if (!maximized && inGeometryOnly_ && !quiet)
        return;
    // A window manager that keeps overriding the window is left alone after a few corrections.
    if (corrections_ >= kMaxCorrections) {
        stop();
        return;
    }
    // A Wayland compositor places windows itself and gives a maximized window its size: a client
    // that draws another size there is cut off as a protocol error. All the window may do there
    // is ask at once to be unmaximized; the platform then restores the size it had.
    if (!maximized && platform_.compositorPlaces) {
        stop();
        return;
    }
    ++corrections_;
    // The window manager's answer to either brings the next look.
    if (maximized)
        window_.unmaximize();
    else
        window_.moveTo(normal_);
}

void MaximizeUndo::settled() {
    const bool displaced = normal_.isValid() && window_.place() != normal_;
    if ((window_.state() & Qt::WindowMaximized) || (inGeometryOnly_ && displaced)) {
        correct(true);
        if (undoing_ && corrections_ < kMaxCorrections)
            return;
    }
    undoing_ = false;
    window_.undone();
    rememberNormalGeometry();
}
