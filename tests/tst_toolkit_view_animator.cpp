// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"
#include "Exceptions.h"
#include "RxGIFAnimator.h"
#include "support/FirstShowing.h"
#include "support/GifFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>

using namespace gif_fixtures;

namespace {
// A window with one panel and a picture view in it, as a cell of the board is built.
struct Host {
    explicit Host(QRect viewBounds = {0, 0, 100, 100}, QColor panelColour = Qt::white) {
        window.resize(220, 140);
        panel = new TPanel(&window);
        panel->setGeometry(10, 10, 100, 100);
        panel->setColor(panelColour);
        view = new TRxGIFAnimator(panel);
        view->setGeometry(viewBounds);
        view->Animate = true;
        view->Center = true;
        view->OnClick = [this](QObject*) { ++clicks; };
    }
    bool show() {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    QImage panelImage() const { return panel->grab().toImage(); }

    QWidget window;
    TPanel* panel = nullptr;
    TRxGIFAnimator* view = nullptr;
    int clicks = 0;
};

// Colour indices 0 red, 1 green, 2 blue, 3 black.
QByteArray frameDelaysGif(std::vector<int> delays) {
    std::vector<GifWriterFrame> frames;
    for (std::size_t n = 0; n < delays.size(); ++n)
        frames.push_back(solidFrame(0, 0, 20, 10, std::uint8_t(n % 4), delays[n]));
    return writeGif(pictureOf(20, 10, std::move(frames)));
}

enum class MouseStep {
    PressLeft,
    ReleaseLeft,
    DoubleLeft,
    PressRight,
    ReleaseRight,
    PressMiddle,
    ReleaseMiddle
};

void send(QWidget* view, MouseStep step, QPoint at) {
    QEvent::Type type = QEvent::MouseButtonPress;
    Qt::MouseButton button = Qt::LeftButton;
    switch (step) {
    case MouseStep::PressLeft:
        break;
    case MouseStep::ReleaseLeft:
        type = QEvent::MouseButtonRelease;
        break;
    case MouseStep::DoubleLeft:
        type = QEvent::MouseButtonDblClick;
        break;
    case MouseStep::PressRight:
        button = Qt::RightButton;
        break;
    case MouseStep::ReleaseRight:
        type = QEvent::MouseButtonRelease;
        button = Qt::RightButton;
        break;
    case MouseStep::PressMiddle:
        button = Qt::MiddleButton;
        break;
    case MouseStep::ReleaseMiddle:
        type = QEvent::MouseButtonRelease;
        button = Qt::MiddleButton;
        break;
    }
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

struct MouseAction {
    MouseStep step;
    QPoint at;
};
} // namespace

Q_DECLARE_METATYPE(std::vector<MouseAction>)

class ViewAnimatorTest : public QObject {
    Q_OBJECT
private slots:
    void sizeFollowsTheLoadedPicture();
    void centredWithTruncationTowardZero_data();
    void centredWithTruncationTowardZero();
    void transparentPixelsShowThePanel();
    void framesStepAtClampedDelays();
    void onePictureFrameStaysStill();
    void loadKeepsTheRunningPeriod();
    void pictureTakenBeforeTheWindowExistsStartsAtItsShowing_data();
    void pictureTakenBeforeTheWindowExistsStartsAtItsShowing();
    void stepping_data();
    void stepping();
    void everyStepReachesTheScreenWhole_data();
    void everyStepReachesTheScreenWhole();
    void equalPicturesComposedOnceShowEachViewsOwnFrame();
    void viewsDueTogetherStepInOneWakeUp();
    void stepsAfterAStallGoOnFromItsEnd();
    void singleRunLoopCountStillLoops();
    void animatesUnderAModalDialog();
    void failedOpenKeepsPictureSizeAndFrame();
    void clicks_data();
    void clicks();
    void realMouseClicks();
};

void ViewAnimatorTest::sizeFollowsTheLoadedPicture() {
    // A load gives the view the picture's size at the same place; emptying keeps it.
    Host host({5, 7, 30, 20});
    host.view->Image().LoadFromData(writeGif(pictureOf(100, 100, {solidFrame(0, 0, 10, 10, 1)})));
    QCOMPARE(host.view->geometry(), QRect(5, 7, 100, 100));
    QCOMPARE(host.view->CurrentFrame(), 0);
    host.view->Image().Clear();
    QCOMPARE(host.view->geometry(), QRect(5, 7, 100, 100));
    QCOMPARE(host.view->CurrentFrame(), -1);
    host.view->Image().LoadFromData(QByteArray());
    QCOMPARE(host.view->geometry(), QRect(5, 7, 100, 100));
    host.view->Image().LoadFromData(writeGif(pictureOf(40, 60, {solidFrame(0, 0, 40, 60, 1)})));
    QCOMPARE(host.view->geometry(), QRect(5, 7, 40, 60));
}

void ViewAnimatorTest::centredWithTruncationTowardZero_data() {
    QTest::addColumn<int>("pictureSize");
    QTest::addColumn<int>("origin");
    QTest::addRow("51 in 100") << 51 << 24;
    QTest::addRow("100 in 100") << 100 << 0;
    QTest::addRow("103 in 100") << 103 << -1; // floor would give -2
    QTest::addRow("105 in 100") << 105 << -2;
}

void ViewAnimatorTest::centredWithTruncationTowardZero() {
    QFETCH(int, pictureSize);
    QFETCH(int, origin);
    Host host;
    host.view->AutoSize = false;
    std::vector<std::uint8_t> pixels(std::size_t(pictureSize * pictureSize), 0);
    pixels[std::size_t(3 * pictureSize + 3)] = 2; // one blue pixel at (3, 3)
    host.view->Image().LoadFromData(
        writeGif(pictureOf(pictureSize, pictureSize, {frameOf(0, 0, pictureSize, pictureSize, pixels)})));
    QCOMPARE(host.view->size(), QSize(100, 100));
    QCOMPARE(host.view->pictureOrigin(), QPoint(origin, origin));
    QVERIFY(host.show());
    const QImage shown = host.panelImage();
    QCOMPARE(shown.pixel(origin + 3, origin + 3), kBlue);
    QCOMPARE(shown.pixel(origin + 4, origin + 3), kRed);
}

void ViewAnimatorTest::transparentPixelsShowThePanel() {
    // Transparent pixels are left undrawn so the panel shows; an emptied view shows only the panel.
    Host host({0, 0, 100, 100}, QColor(Qt::yellow));
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            pixels.push_back(x < 50 ? 0 : 3);
    GifWriterFrame frame = frameOf(0, 0, 100, 100, pixels);
    frame.transparentIndex = 3;
    // An opaque picture first: the view then paints all of itself and the panel skips it, which
    // must end with the next picture's transparency.
    host.view->Image().LoadFromData(writeGif(pictureOf(100, 100, {solidFrame(0, 0, 100, 100, 2)})));
    QVERIFY(host.show());
    QVERIFY(host.view->testAttribute(Qt::WA_OpaquePaintEvent));
    QCOMPARE(host.panelImage().pixel(75, 50), kBlue);
    // Later frames' transparent pixels leave the first frame's opaque ones: still all painted.
    GifWriterFrame later = frame;
    later.transparentIndex = 3;
    host.view->Image().LoadFromData(
        writeGif(pictureOf(100, 100, {solidFrame(0, 0, 100, 100, 2, 100), later})));
    QVERIFY(host.view->testAttribute(Qt::WA_OpaquePaintEvent));
    host.view->Image().LoadFromData(writeGif(pictureOf(100, 100, {frame})));
    QVERIFY(!host.view->testAttribute(Qt::WA_OpaquePaintEvent));
    QImage shown = host.panelImage();
    QCOMPARE(shown.pixel(25, 50), kRed);
    QCOMPARE(shown.pixel(75, 50), QColor(Qt::yellow).rgb());
    host.view->Image().Clear();
    shown = host.panelImage();
    QCOMPARE(shown.pixel(25, 50), QColor(Qt::yellow).rgb());
}

void ViewAnimatorTest::framesStepAtClampedDelays() {
    // Each frame stays up for its own delay, clamped to 50 … 10000 ms. Every step is seen, however
    // slow the machine: a watcher runs once in every round of the loop, and a round takes at most
    // one step of a view, so a frame of 50 ms cannot slip by between two looks.
    Host host;
    QVERIFY(host.show());
    QCOMPARE(host.view->FrameTimer().interval(), 1000); // until the first picture
    host.view->Image().LoadFromData(frameDelaysGif({1500, 1, 12}));
    QCOMPARE(host.view->CurrentFrame(), 0);
    std::vector<std::pair<int, int>> steps; // the frame stepped to and the timer's interval then
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
        if (host.view->CurrentFrame() != (steps.empty() ? 0 : steps.back().first))
            steps.emplace_back(host.view->CurrentFrame(), host.view->FrameTimer().interval());
    });
    watcher.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(steps.size() >= 3, 10000);
    watcher.stop();
    QCOMPARE(steps, (std::vector<std::pair<int, int>>{{1, 50}, {2, 120}, {0, 10000}}));
    QVERIFY(host.view->FrameTimer().isActive());
}

void ViewAnimatorTest::onePictureFrameStaysStill() {
    // A still picture stops the timer; an animation loaded next starts it at its first delay.
    Host host;
    QVERIFY(host.show());
    host.view->Image().LoadFromData(frameDelaysGif({5}));
    QVERIFY(!host.view->FrameTimer().isActive());
    QCOMPARE(host.view->CurrentFrame(), 0);
    host.view->Image().LoadFromData(frameDelaysGif({30, 5}));
    QVERIFY(host.view->FrameTimer().isActive());
    QCOMPARE(host.view->FrameTimer().interval(), 300);
    QTRY_COMPARE(host.view->CurrentFrame(), 1);
}

void ViewAnimatorTest::loadKeepsTheRunningPeriod() {
    // Guards against a load that restarts a running timer, or leaves it at the old interval: the
    // period under way ends when it would have, and frame 0's delay applies from the next one.
    Host host;
    QVERIFY(host.show());
    QVERIFY(host.view->FrameTimer().isActive());
    QElapsedTimer clock;
    clock.start();
    const int before = host.view->FrameTimer().remainingTime();
    host.view->Image().LoadFromData(frameDelaysGif({150, 5})); // longer than any empty period
    const int after = host.view->FrameTimer().remainingTime();
    const int elapsed = int(clock.elapsed());
    QCOMPARE(host.view->FrameTimer().interval(), 1500);
    QVERIFY2(after <= before && after >= before - elapsed - 2,
             qPrintable(QStringLiteral("%1 ms left before the load, %2 after, %3 ms apart")
                            .arg(before)
                            .arg(after)
                            .arg(elapsed)));
}

void ViewAnimatorTest::pictureTakenBeforeTheWindowExistsStartsAtItsShowing_data() {
    QTest::addColumn<bool>("afterAStep");
    QTest::addRow("shown before its timer's first step") << false;
    QTest::addRow("shown after a step found no window") << true;
}

void ViewAnimatorTest::pictureTakenBeforeTheWindowExistsStartsAtItsShowing() {
    // Guards against a first frame that stays up to the empty timer's second at the window's
    // first showing, or for less than its own delay (as the About picture at start-up).
    QFETCH(bool, afterAStep);
    Host host;
    host.view->Image().LoadFromData(frameDelaysGif({30, 5}));
    if (afterAStep) // with no window to step for, the timer rests
        QTRY_VERIFY_WITH_TIMEOUT(!host.view->FrameTimer().isActive(), 5000);
    QCOMPARE(host.view->CurrentFrame(), 0);
    FirstShowing showing(host.view, &host.window);
    QVERIFY(host.show());
    QVERIFY(showing.seen);
    QCOMPARE(showing.frame, 0);
    QCOMPARE(showing.intervalMs, 300);
    // 300 ms from the showing, and at most one step of the timers' grid of 50 ms later.
    QVERIFY2(showing.firstFrameStaysMs() >= 299 && showing.remainingMs <= 350,
             qPrintable(QStringLiteral("%1 ms after the showing, %2 ms left")
                            .arg(showing.elapsedMs)
                            .arg(showing.remainingMs)));
    QTRY_COMPARE(host.view->CurrentFrame(), 1);
}

void ViewAnimatorTest::stepping_data() {
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("steps");
    QTest::addRow("shown") << QStringLiteral("shown") << true;
    QTest::addRow("disabled") << QStringLiteral("disabled") << true;
    QTest::addRow("window hidden after showing") << QStringLiteral("hidden") << true;
    QTest::addRow("window never created") << QStringLiteral("never created") << false;
}

void ViewAnimatorTest::stepping() {
    // Frames step whatever Enabled and whether the window is on screen, but not before the
    // window exists. A shown view created later paces the wait.
    QFETCH(QString, condition);
    QFETCH(bool, steps);
    Host host;
    if (condition != QStringLiteral("never created"))
        QVERIFY(host.show());
    if (condition == QStringLiteral("hidden"))
        host.window.hide();
    if (condition == QStringLiteral("disabled"))
        host.view->setEnabled(false);
    host.view->Image().LoadFromData(frameDelaysGif({5, 5, 5, 5}));
    Host pace;
    QVERIFY(pace.show());
    pace.view->Image().LoadFromData(frameDelaysGif({5, 5, 5, 5}));
    QTRY_VERIFY(pace.view->CurrentFrame() >= 2);
    if (steps)
        QTRY_VERIFY(host.view->CurrentFrame() >= 2);
    else
        QCOMPARE(host.view->CurrentFrame(), 0);
}

void ViewAnimatorTest::everyStepReachesTheScreenWhole_data() {
    QTest::addColumn<bool>("covered");
    QTest::addRow("alone in its panel") << false;
    QTest::addRow("under a control that shows it through") << true; // only changed pixels repaint
}

void ViewAnimatorTest::everyStepReachesTheScreenWhole() {
    // A step repaints only what it changes; guards against a step that leaves part of the old
    // frame on the screen: a disposal's restored area, a moved frame, the start over at frame 0.
    QFETCH(bool, covered);
    const int delay = 30;
    std::vector<GifWriterFrame> frames = {
        solidFrame(0, 0, 20, 10, 0, delay, 1),
        solidFrame(2, 2, 6, 4, 1, delay, 2),    // gives its area back to the background
        solidFrame(10, 1, 5, 5, 2, delay, 3),   // gives back what lay beneath it
        solidFrame(0, 0, 4, 4, 3, delay, 1, 3), // all transparent: changes nothing
        frameOf(12, 5, 6, 4, std::vector<std::uint8_t>(24, 1)),
    };
    frames.back().delayCentiseconds = delay;
    frames.back().transparentIndex = 3;
    frames.back().pixels[7] = 3;
    const QByteArray gif = writeGif(pictureOf(20, 10, frames));
    Host host;
    if (covered) // a control without a background of its own, over most of the picture
        (new QWidget(host.panel))->setGeometry(1, 1, 18, 8);
    QVERIFY(host.show());
    host.view->Image().LoadFromData(gif);
    const QRgb window = host.view->palette().color(QPalette::Base).rgb();
    std::vector<int> seen;
    for (int step = 0; step < 7; ++step) {
        const int frame = host.view->CurrentFrame();
        QTest::qWait(60); // the repaint reaches the screen; the next step is 300 ms away
        const QImage screen = host.window.screen()->grabWindow(host.window.winId()).toImage();
        const QPoint origin = host.view->mapTo(&host.window, QPoint(0, 0));
        GifCanvas expected;
        composeFrame(host.view->Image().Picture(), frame, {0, 0, 20, 10}, window, expected);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                QVERIFY2(screen.pixel(origin + QPoint(x, y)) == expected.pixel(x, y),
                         qPrintable(QStringLiteral("frame %1 at (%2, %3)").arg(frame).arg(x).arg(y)));
        seen.push_back(frame);
        QTRY_VERIFY(host.view->CurrentFrame() != frame);
    }
    QCOMPARE(seen, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
}

void ViewAnimatorTest::equalPicturesComposedOnceShowEachViewsOwnFrame() {
    // Views that show equal pictures over the same part of them compose each frame once for all.
    // Each must still show its own picture at its own frame: views loaded at other moments (out
    // of step), one cut off by its panel (another part of the picture), and after the view that
    // composed for the others takes another picture, is emptied or is destroyed.
    const QByteArray gif = writeGif(pictureOf(20, 10,
                                              {
                                                  solidFrame(0, 0, 20, 10, 0, 5, 1),
                                                  solidFrame(2, 2, 6, 4, 1, 5, 2),
                                                  solidFrame(10, 1, 5, 5, 2, 5, 3),
                                                  solidFrame(12, 5, 6, 4, 3, 5, 1),
                                                  solidFrame(0, 3, 9, 2, 1, 5, 1),
                                              }));
    const QByteArray other = frameDelaysGif({5, 5, 5});
    QWidget window;
    window.resize(560, 140);
    std::vector<TRxGIFAnimator*> views;
    const auto sharing = std::make_shared<PictureSharing>();
    for (int n = 0; n < 5; ++n) {
        auto* panel = new TPanel(&window);
        panel->setGeometry(10 + 110 * n, 10, 100, 100);
        auto* view = new TRxGIFAnimator(panel, sharing);
        view->setGeometry(n == 4 ? QRect(-8, 0, 100, 100) : QRect(0, 0, 100, 100)); // the last cut off
        view->Animate = true;
        views.push_back(view);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    views[0]->Image().LoadFromData(gif);
    views[1]->Image().LoadFromData(gif);
    views[4]->Image().LoadFromData(gif);
    QTRY_VERIFY(views[0]->CurrentFrame() == 2);
    views[2]->Image().LoadFromData(gif); // out of step with the first two
    const QRgb windowColour = views[0]->palette().color(QPalette::Base).rgb();
    std::vector<std::set<int>> framesSeen(views.size()); // so that the views are seen stepping
    std::vector<int> lastFrame(views.size(), -1), stepsSeen(views.size(), 0);
    // Checks what every view shows, round after round, until each view that shows a picture has
    // been seen stepping twice more. Counted in steps, not in rounds of the clock: a view that
    // was empty steps first at its empty timer's pace (once a second, a load does not restart
    // it), which no number of rounds reaches on every machine.
    int round = 0;
    const auto checkUntilEachSteppedTwice = [&](const char* after) {
        const std::vector<int> from = stepsSeen;
        QElapsedTimer waited;
        waited.start();
        for (;; ++round) {
            bool allStepped = true;
            for (std::size_t n = 0; n < views.size(); ++n) {
                TRxGIFAnimator* view = views[n];
                if (!view || view->Image().Empty())
                    continue;
                const int frame = view->CurrentFrame();
                if (lastFrame[n] >= 0 && frame != lastFrame[n])
                    ++stepsSeen[n];
                lastFrame[n] = frame;
                framesSeen[n].insert(frame);
                allStepped = allStepped && stepsSeen[n] >= from[n] + 2;
                const QImage shown = view->grab().toImage();
                GifCanvas expected;
                composeFrame(view->Image().Picture(), frame, {0, 0, 20, 10}, windowColour, expected);
                const int left = view->x() < 0 ? -view->x() : 0;
                for (int y = 0; y < 10; ++y)
                    for (int x = left; x < 20; ++x)
                        if (shown.pixel(x, y) != expected.pixel(x, y))
                            return QStringLiteral("view %1, frame %2 at (%3, %4), round %5 after %6")
                                .arg(n)
                                .arg(frame)
                                .arg(x)
                                .arg(y)
                                .arg(round)
                                .arg(QLatin1String(after));
            }
            if (allStepped)
                return QString();
            if (waited.elapsed() > 20000)
                return QStringLiteral("not every view stepped twice after %1").arg(QLatin1String(after));
            QTest::qWait(20);
        }
    };
    const auto forget = [&](std::size_t n) { lastFrame[n] = -1; }; // a new picture, no step
    QString fault = checkUntilEachSteppedTwice("view 2's load");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    views[0]->Image().LoadFromData(other); // the view that composed for the others
    forget(0);
    fault = checkUntilEachSteppedTwice("view 0 took another picture");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    views[1]->Image().Clear();
    forget(1);
    fault = checkUntilEachSteppedTwice("view 1 was emptied");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    views[3]->Image().LoadFromData(gif); // empty until now
    fault = checkUntilEachSteppedTwice("view 3's load");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    views[1]->Image().LoadFromData(gif);
    fault = checkUntilEachSteppedTwice("view 1's second load");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    for (const std::size_t gone : {std::size_t(2), std::size_t(1)}) {
        delete views[gone];
        views[gone] = nullptr;
        fault = checkUntilEachSteppedTwice(gone == 2 ? "view 2 was destroyed" : "view 1 was destroyed");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    for (std::size_t n = 0; n < views.size(); ++n)
        QVERIFY2(framesSeen[n].size() >= 2,
                 qPrintable(QStringLiteral("view %1 showed %2 frames").arg(n).arg(framesSeen[n].size())));
}

void ViewAnimatorTest::viewsDueTogetherStepInOneWakeUp() {
    // Views whose steps fall due together step in the same round of the loop, so that their
    // repaints share one flush, and each keeps its own delays: a view of 100 ms frames steps with
    // every other step of a view of 50 ms frames, also in another window created later.
    Host fast;
    QVERIFY(fast.show());
    fast.view->Image().LoadFromData(frameDelaysGif({5, 5, 5, 5}));
    QTest::qWait(30); // created at another moment; their starts meet on the timers' grid
    Host slow;
    QVERIFY(slow.show());
    slow.view->Image().LoadFromData(frameDelaysGif({10, 10, 10}));
    int fastFrame = fast.view->CurrentFrame(), slowFrame = slow.view->CurrentFrame();
    int fastSteps = 0, slowSteps = 0, slowStepsAlone = 0;
    QTimer watcher; // runs once in every round of the loop
    connect(&watcher, &QTimer::timeout, [&] {
        const bool fastStepped = fast.view->CurrentFrame() != fastFrame;
        const bool slowStepped = slow.view->CurrentFrame() != slowFrame;
        fastFrame = fast.view->CurrentFrame();
        slowFrame = slow.view->CurrentFrame();
        if (slowStepped && slowSteps == 0)
            fastSteps = 0; // counted from the first step they share
        fastSteps += fastStepped;
        slowSteps += slowStepped;
        slowStepsAlone += slowStepped && !fastStepped;
    });
    watcher.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(slowSteps >= 8, 20000);
    QCOMPARE(slowStepsAlone, 0);
    QVERIFY2(fastSteps >= 2 * (slowSteps - 1) - 1,
             qPrintable(QStringLiteral("%1 fast steps to %2 slow ones").arg(fastSteps).arg(slowSteps)));
}

void ViewAnimatorTest::stepsAfterAStallGoOnFromItsEnd() {
    // Guards against frame timers that, after a handler kept the loop busy for many periods, step
    // in a burst to make up the steps they missed: the first step after the stall comes at once,
    // and each later one at least a period after the one before, counted from the stall's end.
    // Read on the timers' own clock inside the steps, so a slow machine only makes them later.
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> steps;
    TRxTimer timer([&] { steps.push_back(Clock::now()); });
    timer.start(50);
    QTRY_VERIFY(steps.size() >= 2);
    std::optional<Clock::time_point> stallEnd;
    QTimer::singleShot(0, [&] {
        QThread::msleep(600); // a dozen periods
        stallEnd = Clock::now();
    });
    const auto firstAfterStall = [&] {
        return std::size_t(std::find_if(steps.begin(), steps.end(),
                                        [&](Clock::time_point at) { return stallEnd && at >= *stallEnd; }) -
                           steps.begin());
    };
    QTRY_VERIFY(stallEnd && steps.size() >= firstAfterStall() + 4);
    const std::size_t first = firstAfterStall();
    for (std::size_t n = 1; n < 4; ++n) {
        const auto after =
            std::chrono::duration_cast<std::chrono::microseconds>(steps[first + n] - *stallEnd);
        QVERIFY2(after >= std::chrono::milliseconds(50 * int(n)),
                 qPrintable(QStringLiteral("step %1 after the stall came %2 µs after its end")
                                .arg(n)
                                .arg(after.count())));
    }
}

void ViewAnimatorTest::singleRunLoopCountStillLoops() {
    // A loop extension asking for one run must not stop the animation.
    GifWriterPicture picture = pictureOf(4, 4, {solidFrame(0, 0, 4, 4, 0, 5), solidFrame(0, 0, 4, 4, 1, 5)});
    picture.loopCount = 1;
    Host host;
    QVERIFY(host.show());
    host.view->Image().LoadFromData(writeGif(picture));
    QCOMPARE(host.view->Image().Picture().loopCount(), std::optional<int>(1));
    QTRY_COMPARE(host.view->CurrentFrame(), 1);
    QTRY_COMPARE(host.view->CurrentFrame(), 0);
    QTRY_COMPARE(host.view->CurrentFrame(), 1);
}

void ViewAnimatorTest::animatesUnderAModalDialog() {
    // The frame timer must be served by the nested loop of a modal prompt, not only the main loop.
    Host host;
    QVERIFY(host.show());
    host.view->Image().LoadFromData(frameDelaysGif({5, 5, 5}));
    int stepsSeen = 0;
    int lastFrame = host.view->CurrentFrame();
    bool promptWasOpen = false;
    QTimer watcher;
    watcher.setInterval(5);
    connect(&watcher, &QTimer::timeout, [&] {
        QWidget* prompt = QApplication::activeModalWidget();
        if (!prompt)
            return;
        promptWasOpen = true;
        if (host.view->CurrentFrame() != lastFrame) {
            lastFrame = host.view->CurrentFrame();
            ++stepsSeen;
        }
        if (stepsSeen >= 4)
            prompt->close();
    });
    watcher.start();
    QTimer::singleShot(10000, [] {
        if (QWidget* prompt = QApplication::activeModalWidget())
            prompt->close();
    });
    ConfirmationDlg(QStringLiteral("Ничья! Повторим?"));
    QVERIFY(promptWasOpen);
    QVERIFY(stepsSeen >= 4);
}

void ViewAnimatorTest::failedOpenKeepsPictureSizeAndFrame() {
    // A file that cannot be opened leaves the view as it was; one that opens but is no GIF
    // leaves it empty at its size.
    QTemporaryDir folder;
    Host host({3, 4, 100, 100});
    QVERIFY(host.show());
    host.view->Image().LoadFromData(frameDelaysGif({5, 5, 5}));
    QTRY_COMPARE(host.view->CurrentFrame(), 1);
    host.view->Animate = false;
    QVERIFY_THROWS_EXCEPTION(EFOpenError,
                             host.view->Image().LoadFromFile(folder.filePath(QStringLiteral("none.gif"))));
    QCOMPARE(host.view->Image().FrameCount(), 3);
    QCOMPARE(host.view->geometry(), QRect(3, 4, 20, 10));
    QCOMPARE(host.view->CurrentFrame(), 1);
    QVERIFY_THROWS_EXCEPTION(EFOpenError, host.view->Image().LoadFromFile(folder.path()));
    QCOMPARE(host.view->CurrentFrame(), 1);

    QFile corrupt(folder.filePath(QStringLiteral("corrupt.gif")));
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("GIF88a and more");
    corrupt.close();
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphicOperation, host.view->Image().LoadFromFile(corrupt.fileName()));
    QVERIFY(host.view->Image().Empty());
    QCOMPARE(host.view->CurrentFrame(), -1);
    QCOMPARE(host.view->geometry(), QRect(3, 4, 20, 10));
}

void ViewAnimatorTest::clicks_data() {
    // What the view gets from the mouse while grabbed, and how many clicks it must raise.
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<std::vector<MouseAction>>("actions");
    QTest::addColumn<int>("clicks");
    const QPoint in(50, 50);
    const QPoint out(150, 50);
    using S = MouseStep;
    const QRect whole(0, 0, 100, 100);
    QTest::addRow("left press and release")
        << whole << true << std::vector<MouseAction>{{S::PressLeft, in}, {S::ReleaseLeft, in}} << 1;
    QTest::addRow("double click") << whole << true
                                  << std::vector<MouseAction>{{S::PressLeft, in},
                                                              {S::ReleaseLeft, in},
                                                              {S::DoubleLeft, in},
                                                              {S::ReleaseLeft, in}}
                                  << 1;
    QTest::addRow("released outside")
        << whole << true << std::vector<MouseAction>{{S::PressLeft, in}, {S::ReleaseLeft, out}} << 0;
    QTest::addRow("release without press")
        << whole << true << std::vector<MouseAction>{{S::ReleaseLeft, in}} << 0;
    QTest::addRow("right button") << whole << true
                                  << std::vector<MouseAction>{{S::PressRight, in}, {S::ReleaseRight, in}}
                                  << 0;
    QTest::addRow("middle button") << whole << true
                                   << std::vector<MouseAction>{{S::PressMiddle, in}, {S::ReleaseMiddle, in}}
                                   << 0;
    QTest::addRow("disabled") << whole << false
                              << std::vector<MouseAction>{{S::PressLeft, in}, {S::ReleaseLeft, in}} << 0;
    // Cell 4's view starts 8 pixels left of its panel: its first 8 columns take no clicks.
    QTest::addRow("released where the panel hides the view")
        << QRect(-8, 0, 107, 97) << true
        << std::vector<MouseAction>{{S::PressLeft, in}, {S::ReleaseLeft, {3, 50}}} << 0;
    QTest::addRow("released just inside the panel")
        << QRect(-8, 0, 107, 97) << true
        << std::vector<MouseAction>{{S::PressLeft, in}, {S::ReleaseLeft, {8, 50}}} << 1;
}

void ViewAnimatorTest::clicks() {
    QFETCH(QRect, bounds);
    QFETCH(bool, enabled);
    QFETCH(std::vector<MouseAction>, actions);
    QFETCH(int, clicks);
    Host host(bounds);
    host.view->setEnabled(enabled);
    QVERIFY(host.show());
    for (const MouseAction& action : actions)
        send(host.view, action.step, action.at);
    QCOMPARE(host.clicks, clicks);
}

void ViewAnimatorTest::realMouseClicks() {
    // Through the window system: a click, a right click, and a press carried off the view.
    // (QTest's double click sends no presses, so the double click is covered by clicks().)
    Host host;
    QVERIFY(host.show());
    QTest::mouseClick(host.view, Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(host.clicks, 1);
    QTest::mouseClick(host.view, Qt::RightButton, {}, QPoint(50, 50));
    QCOMPARE(host.clicks, 1);
    QTest::mousePress(&host.window, Qt::LeftButton, {}, QPoint(60, 60));
    QTest::mouseRelease(&host.window, Qt::LeftButton, {}, QPoint(180, 60));
    QCOMPARE(host.clicks, 1);
}

QTEST_MAIN(ViewAnimatorTest)
#include "tst_toolkit_view_animator.moc"
