// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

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
