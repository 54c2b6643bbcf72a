// SPDX-License-Identifier: GPL-3.0-or-later
// How long a hostile picture keeps the window from answering, and what it costs while it shows.
// Cells of 100 × 100 show frames of 4096 × 4096 interlaced pixels (about 12 KB each, 50 ms each):
// the window animates, is hidden, and is shown again, as a minimised game is restored. A 1 ms
// timer on the user-interface thread stands for the window manager's pings: the longest gap
// between its ticks is how long the window did not answer. Uses only the views' public face,
// so that the same file measures any version of the toolkit.
//
// Usage: bench_catch_up [VIEWS=9] [FRAMES=2000] [SHOWN_S=5] [HIDDEN_S=60] [AFTER_S=5]
//   QT_QPA_PLATFORM=offscreen for no display.
#include "RxGIFAnimator.h"
#include "tests/fuzz/HostileGifs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Gaps {
    double longestMs = 0;
    double endedAtMs = 0; // after the start
    int over5Ms = 0;
};

// Runs the loop for seconds and gives the longest gap between the ticks of a 1 ms timer.
Gaps longestGap(double seconds) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    Gaps gaps;
    const auto tickAt = [&](qint64 now) {
        const double gap = double(now - last) / 1e6;
        if (gap > gaps.longestMs) {
            gaps.longestMs = gap;
            gaps.endedAtMs = double(now) / 1e6;
        }
        gaps.over5Ms += gap > 5 ? 1 : 0;
        last = now;
    };
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] { tickAt(clock.nsecsElapsed()); });
    tick.start(1);
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    tickAt(clock.nsecsElapsed());
    return gaps;
}

double argument(int argc, char** argv, int at, double fallback) {
    return argc > at ? std::atof(argv[at]) : fallback;
}
} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int views = int(argument(argc, argv, 1, 9));
    const int frames = int(argument(argc, argv, 2, 2000));
    const double shown = argument(argc, argv, 3, 5);
    const double hidden = argument(argc, argv, 4, 60);
    const double after = argument(argc, argv, 5, 5);

    const QByteArray picture = hostile_gifs::interlacedGiants(frames);
    std::printf("picture: %d frames, %.1f MB; %d views\n", frames, double(picture.size()) / 1e6, views);
    QWidget window;
    window.resize(110 * 3, 110 * ((views + 2) / 3));
    std::vector<TRxGIFAnimator*> cells;
    for (int n = 0; n < views; ++n) {
        auto* panel = new QWidget(&window);
        panel->setGeometry(110 * (n % 3), 110 * (n / 3), 100, 100);
        panel->setAutoFillBackground(true);
        auto* view = new TRxGIFAnimator(panel);
        view->Animate = true;
        view->Center = true;
        cells.push_back(view);
    }
    window.show();
    // Each cell a picture of its own (the header's background index differs), so that none
    // shares another's frames: nine such files, as nine cells of different pictures would be.
    for (std::size_t n = 0; n < cells.size(); ++n) {
        QByteArray own = picture;
        own[11] = char(n);
        cells[n]->Image().LoadFromData(own);
    }

    double cpu = cpuSeconds();
    const Gaps gapShown = longestGap(shown);
    std::printf("shown %.0f s: %.1f %% of a core, longest gap %.1f ms\n", shown,
                100 * (cpuSeconds() - cpu) / shown, gapShown.longestMs);
    window.hide();
    cpu = cpuSeconds();
    longestGap(hidden);
    std::printf("hidden %.0f s: %.1f %% of a core\n", hidden, 100 * (cpuSeconds() - cpu) / hidden);
    window.show();
    cpu = cpuSeconds();
    const Gaps gapAfter = longestGap(after);
    std::printf("after showing again, %.0f s: longest gap %.1f ms (ending %.0f ms after), %d gaps over 5 ms, "
                "%.2f s of CPU\n",
                after, gapAfter.longestMs, gapAfter.endedAtMs, gapAfter.over5Ms, cpuSeconds() - cpu);
    return 0;
}
