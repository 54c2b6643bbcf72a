// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RxGIFAnimator.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

// What a picture view's frame timer holds once its window is first shown, read without a clock
// that depends on the machine: the view's show event comes before its own handler runs, the
// window's after all of its children's, so elapsedMs + remainingMs is how long the first frame
// stays from the showing, however long the showing itself took.
struct FirstShowing : QObject {
    FirstShowing(TRxGIFAnimator* view, QWidget* window)
        : view_(view)
        , window_(window) {
        view->installEventFilter(this);
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || seen)
            return false;
        if (watched == view_) {
            sinceViewShown_.start();
        } else if (watched == window_ && sinceViewShown_.isValid()) {
            elapsedMs = int(sinceViewShown_.elapsed());
            intervalMs = view_->FrameTimer().interval();
            remainingMs = view_->FrameTimer().remainingTime();
            frame = view_->CurrentFrame();
            seen = true;
        }
        return false;
    }
    // How long the first frame stays from the showing, within a millisecond of rounding.
    int firstFrameStaysMs() const { return elapsedMs + remainingMs; }

    bool seen = false;
    int elapsedMs = 0;
    int intervalMs = 0;
    int remainingMs = 0;
    int frame = -1;

private:
    TRxGIFAnimator* view_;
    QWidget* window_;
    QElapsedTimer sinceViewShown_;
};
