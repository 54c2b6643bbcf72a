// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the animation figures: the least any animating Qt window does. A 50 ms timer
// repaints a 100 × 100 opaque widget with a fixed image, so what it costs is Qt's event loop,
// painting and flushing, the X connection and the kernel, and nothing of decoding or composing.
//
//   (no option)   one widget in one window, one timer
//   --ten         ten widgets as the game lays them out: nine on a board, one in a second,
//                 borderless window; one timer repaints all ten at each tick
//   --timers      with --ten: a timer of its own for each widget (all started together)
//   --apart       with --ten --timers: the second window's timer started half an interval later,
//                 so that its repaints never share a wake-up with the first window's
//   --interval MS the timers' interval instead of 50 ms (the benchmark slows it down ten times
//                 to count instructions under callgrind)
//   --coarse      Qt::CoarseTimer instead of Qt::PreciseTimer
//   --paint-now   the repaints asked for at a tick are painted and flushed in that tick's own
//                 timer event (the posted update requests sent at once), not in a later round
//                 of the event loop
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
class FixedPicture : public QWidget {
public:
    FixedPicture(QWidget* parent, const QRect& geometry, const QImage& image)
        : QWidget(parent)
        , image_(image) {
        setGeometry(geometry);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};
} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    bool ten = false, timers = false, apart = false, coarse = false, paintNow = false;
    int interval = 50;
    for (int i = 1; i < argc; ++i) {
        ten = ten || std::strcmp(argv[i], "--ten") == 0;
        timers = timers || std::strcmp(argv[i], "--timers") == 0;
        apart = apart || std::strcmp(argv[i], "--apart") == 0;
        coarse = coarse || std::strcmp(argv[i], "--coarse") == 0;
        paintNow = paintNow || std::strcmp(argv[i], "--paint-now") == 0;
        if (std::strcmp(argv[i], "--interval") == 0 && i + 1 < argc)
            interval = std::atoi(argv[++i]);
    }
    QImage image(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 2, (x ^ y) & 0xff));

    QWidget board;
    board.setWindowTitle(QStringLiteral("Animation floor"));
    board.resize(590, 416);
    std::vector<QWidget*> views;
    const int onBoard = ten ? 9 : 1;
    for (int cell = 0; cell < onBoard; ++cell)
        views.push_back(
            new FixedPicture(&board, QRect(24 + (cell % 3) * 112, 24 + (cell / 3) * 112, 100, 100), image));
    QWidget about;
    about.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    about.resize(298, 213);
    if (ten)
        views.push_back(new FixedPicture(&about, QRect(16, 16, 100, 90), image));

    std::vector<QTimer*> ticks;
    for (std::size_t i = 0; i < (timers ? views.size() : 1); ++i) {
        auto* tick = new QTimer(&board);
        tick->setTimerType(coarse ? Qt::CoarseTimer : Qt::PreciseTimer);
        tick->setInterval(interval);
        if (timers)
            QObject::connect(tick, &QTimer::timeout, views[i], [view = views[i], paintNow] {
                view->update();
                if (paintNow)
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            });
        else
            QObject::connect(tick, &QTimer::timeout, &board, [&views, paintNow] {
                for (QWidget* view : views)
                    view->update();
                if (paintNow)
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            });
        ticks.push_back(tick);
    }
    for (QTimer* tick : ticks)
        tick->start();
    if (apart && timers && ten) {
        ticks.back()->stop();
        QTimer::singleShot(interval / 2, ticks.back(), qOverload<>(&QTimer::start));
    }

    board.move(board.screen()->geometry().center() - board.rect().center());
    board.show();
    if (ten) {
        about.move(about.screen()->geometry().center() - about.rect().center());
        about.show();
    }
    return application.exec();
}
