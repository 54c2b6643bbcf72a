// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Controls.h"
#include "GIFImage.h"
#include "GifCompose.h"
#include "RxTimer.h"
#include "SharedFrames.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The animated picture view: shows a GIF animation, raises OnClick, and carries a Tag that
// it never looks at itself.
class TRxGIFAnimator : public QWidget, public TTagged {
    Q_OBJECT
public:
    // Views given one sharing hold equal pictures once and compose their frames together.
    explicit TRxGIFAnimator(QWidget* parent, std::shared_ptr<PictureSharing> sharing = nullptr);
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
    // The part of a view of that size that its panel shows.
    QRect visibleInParent(QSize viewSize) const;
    QPoint originIn(QSize viewSize, int pictureWidth, int pictureHeight) const;
    // The part of a picture's logical screen that a view of that size shows inside its panel.
    GifRect shownArea(QSize viewSize, int pictureWidth, int pictureHeight) const;
    QColor viewColour() const;
    // Whether the panel beneath shows: while the picture is empty or has transparent pixels.
    bool paintsPanelThrough() const;
    // Whether every pixel of the view is painted by the view itself.
    bool coversItself() const;
    void updateOpaqueness();
    // The part of the logical screen that the step from frame previous to the current one may
    // change; none where the step starts over, so that the whole view is repainted.
    std::optional<QRect> mayChangeInStep(int previous) const;
    // The part of the view to repaint for the step from frame previous to the current one.
    QRect repaintForStep(int previous);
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

    std::shared_ptr<PictureSharing> sharing_; // before the picture, which loads through it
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
