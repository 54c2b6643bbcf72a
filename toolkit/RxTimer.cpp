// SPDX-License-Identifier: GPL-3.0-or-later
#include "RxTimer.h"

#include "GifReader.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

namespace {
// Starts are put on a grid so that views started at different moments step together. A frame's
// delay is at least 50 ms (frameDelayMs), so views whose delays are multiples of it start on a
// grid of 50 ms and stay in step for good. Any other delay is still a whole number of
// hundredths of a second, a GIF's unit: it goes on a grid of one hundredth, which puts off its
// first step by at most 9 ms where a grid of 50 ms would put it off by up to 49 ms.
constexpr std::int64_t kStepGridMs = kMinFrameDelayMs;
constexpr std::int64_t kFineStepGridMs = 10;
} // namespace

// Serves every view's frame timer from one Qt timer, set for the earliest step due. A Qt timer
// fires on the user-interface thread, also inside the nested loop of a modal dialog, so the
// pictures keep animating under the prompts.
class FrameClock : public QObject {
public:
    // Made with the first view; it goes with the application object.
    static FrameClock* instance() {
        if (!instance_)
            new FrameClock(QCoreApplication::instance());
        return instance_;
    }
    static FrameClock* existing() { return instance_; }

    static std::int64_t nowUs() {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
    // The first moment on the grid at least interval ms after now.
    static std::int64_t gridAfter(std::int64_t nowUs, int interval) {
        const std::int64_t grid = interval % kStepGridMs == 0 ? kStepGridMs : kFineStepGridMs;
        const std::int64_t earliest = (nowUs + 999) / 1000 + interval;
        return (earliest + grid - 1) / grid * grid;
    }

    void add(TRxTimer* timer) { timers_.push_back(timer); }
    void remove(TRxTimer* timer) {
        std::replace(timers_.begin(), timers_.end(), timer, static_cast<TRxTimer*>(nullptr));
        if (stepping_ == timer)
            stepping_ = nullptr;
        if (!dispatching_)
            std::erase(timers_, nullptr);
    }
    bool isStepping(const TRxTimer* timer) const { return stepping_ == timer; }
    // A timer that restarts in its own step takes the moment it is given.
    void restarted(const TRxTimer* timer) {
        if (stepping_ == timer)
            stepping_ = nullptr;
        reschedule();
    }
    void reschedule() {
        if (dispatching_)
            return; // done once the round of steps is over
        std::int64_t earliest = INT64_MAX;
        for (const TRxTimer* timer : timers_)
            if (timer && timer->active_)
                earliest = std::min(earliest, timer->dueMs_);
        if (earliest == INT64_MAX) {
            tick_.stop();
            return;
        }
        const std::int64_t waitUs = earliest * 1000 - nowUs();
        tick_.start(int(std::max<std::int64_t>(0, (waitUs + 999) / 1000)));
    }

private:
    explicit FrameClock(QObject* parent)
        : QObject(parent) {
        instance_ = this;
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setSingleShot(true);
        connect(&tick_, &QTimer::timeout, this, &FrameClock::serve);
    }
    ~FrameClock() override { instance_ = nullptr; }

    void serve() {
        const std::int64_t now = nowUs();
        dispatching_ = true;
        // Timers added by a step (a view made by it) wait for the next round.
        const std::size_t count = timers_.size();
        for (std::size_t i = 0; i < count; ++i) {
            TRxTimer* timer = timers_[i];
            if (!timer || !timer->active_ || timer->dueMs_ * 1000 > now)
                continue;
            const std::int64_t due = timer->dueMs_;
            stepping_ = timer;
            timer->step_();
            if (stepping_ != timer || !timer->active_)
                continue; // destroyed, stopped or restarted by its step
            stepping_ = nullptr;
            // The next period follows on from this one; after a stall it starts from now.
            timer->dueMs_ = due + timer->interval_;
            if (timer->dueMs_ * 1000 <= now)
                timer->dueMs_ = gridAfter(now, timer->interval_);
        }
        stepping_ = nullptr;
        dispatching_ = false;
        std::erase(timers_, nullptr);
        reschedule();
    }

    static inline FrameClock* instance_ = nullptr;
    QTimer tick_;
    std::vector<TRxTimer*> timers_;
    TRxTimer* stepping_ = nullptr;
    bool dispatching_ = false;
};

TRxTimer::TRxTimer(std::function<void()> step)
    : step_(std::move(step)) {
    FrameClock::instance()->add(this);
}

TRxTimer::~TRxTimer() {
    if (FrameClock* clock = FrameClock::existing())
        clock->remove(this);
}

void TRxTimer::start(int interval) {
    interval_ = interval;
    active_ = true;
    dueMs_ = FrameClock::gridAfter(FrameClock::nowUs(), interval);
    if (FrameClock* clock = FrameClock::existing())
        clock->restarted(this);
}

void TRxTimer::stop() {
    active_ = false;
    if (FrameClock* clock = FrameClock::existing())
        clock->reschedule();
}

void TRxTimer::setInterval(int interval) {
    FrameClock* clock = FrameClock::existing();
    if (active_ && !(clock && clock->isStepping(this)))
        start(interval);
    else
        interval_ = interval;
}

int TRxTimer::remainingTime() const {
    if (!active_)
        return -1;
    const std::int64_t leftUs = dueMs_ * 1000 - FrameClock::nowUs();
    return int(std::max<std::int64_t>(0, (leftUs + 999) / 1000));
}
