// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Controls.h"
#include "GIFImage.h"
#include "GifCompose.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The frame timer of a picture view. One Qt timer on the user-interface thread serves the timers
// of all views, so that steps that fall due together are taken in one wake-up, and each view's
// repaint joins the others' in its window's one flush. A running timer's periods follow on from
// the moment its last step fell due, not from when it was served, so views never drift apart;
// and a start is put on a grid of 50 ms (10 ms for an interval that is not a multiple of 50), so
// views whose delays are multiples of 50 ms step together whenever each was started.
class TRxTimer {
public:
    explicit TRxTimer(std::function<void()> step);
    ~TRxTimer();
    TRxTimer(const TRxTimer&) = delete;
    TRxTimer& operator=(const TRxTimer&) = delete;

    int interval() const { return interval_; }
    bool isActive() const { return active_; }
    // Starts or restarts: the first step at least interval ms from now, on the grid.
    void start(int interval);
    void start() { start(interval_); }
    void stop();
    // A running timer restarts from now, as a QTimer does; but in its own step the new interval
    // counts from the moment that step fell due.
    void setInterval(int interval);
    // Leaves the period under way as it is: the new interval applies from the next one.
    void setIntervalFromNextPeriod(int interval) { interval_ = interval; }
    // Milliseconds until the next step falls due, 0 when overdue, -1 when stopped (as a QTimer's).
    int remainingTime() const;

private:
    friend class FrameClock;
    std::function<void()> step_;
    int interval_ = 0;
    bool active_ = false;
    std::int64_t dueMs_ = 0; // when the next step falls due, on the clock
};

// The animated picture view: shows a GIF animation, raises OnClick, and carries a Tag that
// it never looks at itself.
class TRxGIFAnimator : public QWidget, public TTagged {
    Q_OBJECT
public:
    explicit TRxGIFAnimator(QWidget* parent);
    ~TRxGIFAnimator() override;

    TGIFImage& Image() { return image_; }
    const TGIFImage& Image() const { return image_; }

    TNotifyEvent OnClick;

    bool Animate = false;    // step through the frames of a picture with two or more
    bool Center = false;     // centre the picture in the view
    bool AutoSize = true;    // a load gives the view the picture's logical screen size
    bool Loop = true;        // after the last frame start again at the first, for ever
    bool Stretch = false;    // scale the picture to the view
    bool Transparent = true; // leave transparent pixels undrawn so the panel shows through

    // The frame shown: an index into the picture's frames, -1 while the picture is empty.
    int CurrentFrame() const { return currentFrame_; }
    // The frame its last repaint showed (-1: none): behind CurrentFrame() while the view catches
    // up on frames it skipped.
    int ShownFrame() const { return paintedFrame_; }
    // Paces the frames; its interval is the current frame's delay, 1000 ms until the first picture.
    const TRxTimer& FrameTimer() const { return frameTimer_; }
    // Where the picture's top left corner lies in the view.
    QPoint pictureOrigin() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void pictureChanged();
    // Grows the view to its panel's right and bottom edges; never shrinks it.
    void reachPanelEdges();
    void frameStep();
    // Starts the frame steps of a picture that waited for its window: the current frame (the
    // first) stays for its own delay from now.
    void beginSteps();
    // The part of the view that its panel shows.
    QRect visibleInParent() const;
    QPoint originIn(QSize viewSize, int pictureWidth, int pictureHeight) const;
    // The part of a picture's logical screen that a view of that size shows inside its panel.
    GifRect shownArea(QSize viewSize, int pictureWidth, int pictureHeight) const;
    QColor viewColour() const;
    // Whether the panel beneath shows: while the picture is empty or has transparent pixels.
    bool paintsPanelThrough() const;
    // Whether every pixel of the view is painted by the view itself.
    bool coversItself() const;
    void updateOpaqueness();
    // The part of the view that the step from frame previous to the current one changes; composes
    // the current frame.
    QRect changedByStep(int previous);
    // Whether a control that lies over the view covers part of area (in the view).
    bool coveredByLaterSibling(const QRect& area) const;
    // The frame composed over the part of the picture the view shows; null when nothing shows.
    // A long way to index is gone in bounded steps (kComposeWorkPerTurn): reached, when given,
    // says which frame the canvas holds, index or one on the way to it.
    const GifCanvas* composedFrame(int index, int* reached = nullptr);
    // Goes on toward the current frame, one bounded step in each turn of the event loop, until
    // it is reached; then repaints.
    void postCatchUp();
    void catchUp();
    // Leaves the views it composed together with, as when the picture changes.
    void leaveSharedFrames();
    void joinSharedFrames(const GifRect& area, QRgb background);

    // The composed frame of all views that show the same contents over the same part of them on
    // the same background (RxGIFAnimator.cpp).
    struct SharedFrames;
    static std::vector<std::weak_ptr<SharedFrames>>& liveSharedFrames();

    TGIFImage image_;
    TRxTimer frameTimer_;
    int currentFrame_ = -1;
    GifComposer composer_;                 // for a view out of step with the others
    std::shared_ptr<SharedFrames> shared_; // with the views that show what this one does
    int paintedFrame_ = -1;                // what the last repaint drew
    bool inStepWithGroup_ = false;         // the last frame came from the group's composer
    bool catchUpPosted_ = false;
    bool pressed_ = false;
    bool hasShownPicture_ = false;
    bool waitsForWindow_ = false; // took its picture before its window existed, not stepped yet
    bool coversItself_ = false;
    std::vector<QRgb> beforeStep_; // what the kept frame had where the next one may change it
};
