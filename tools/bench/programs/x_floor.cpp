// SPDX-License-Identifier: GPL-3.0-or-later
// Below the animation floor: what the same repaints cost without Qt, with Xlib alone on one
// thread. Two windows as the game's (590 × 416 and a borderless 298 × 213), ten 100 × 100 views
// (nine on the board, one in the second window), a fixed image copied into each window's
// backing store and put on the screen every 50 ms, one put per window clipped to its views, as
// Qt's xcb backing store flushes. Nothing but the timer wakes the program up, so what it costs
// is the wake-up, the copy and the X requests, and the kernel's and the X connection's share.
//
//   --idle        the timer only: wakes up every 50 ms and does nothing (no copy, no request)
//   (no option)   each window put from shared memory (MIT-SHM), then a round trip that waits
//                 until the server has read it, as Qt does before it paints into the memory again
//   --async       shared memory, but the server's completion event is read at the next tick
//                 instead of waited for: no round trip
//   --no-shm      the pixels sent through the socket (XPutImage), no round trip
//   --one-window  the board only, nine views
//   --one-view    the board only, one view: the least an animating window does
//   --interval MS the interval instead of 50 ms
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {
enum class Mode { Idle, Sync, Async, NoShm };

struct Surface {
    Window window = 0;
    int width = 0, height = 0;
    std::vector<XRectangle> views;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool pending = false; // a put whose completion has not been read
};

void copyViews(Surface& surface, const std::vector<unsigned>& picture) {
    for (const XRectangle& view : surface.views)
        for (int y = 0; y < view.height; ++y)
            std::memcpy(surface.image->data + (view.y + y) * surface.image->bytes_per_line + view.x * 4,
                        picture.data() + y * 100, std::size_t(view.width) * 4);
}

timespec after(timespec time, long ms) {
    time.tv_nsec += ms * 1000000L;
    time.tv_sec += time.tv_nsec / 1000000000L;
    time.tv_nsec %= 1000000000L;
    return time;
}
} // namespace

int main(int argc, char** argv) {
    Mode mode = Mode::Sync;
    bool oneWindow = false, oneView = false;
    long interval = 50;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--idle") == 0)
            mode = Mode::Idle;
        else if (std::strcmp(argv[i], "--async") == 0)
            mode = Mode::Async;
        else if (std::strcmp(argv[i], "--no-shm") == 0)
            mode = Mode::NoShm;
        else if (std::strcmp(argv[i], "--one-window") == 0)
            oneWindow = true;
        else if (std::strcmp(argv[i], "--one-view") == 0)
            oneWindow = oneView = true;
        else if (std::strcmp(argv[i], "--interval") == 0 && i + 1 < argc)
            interval = std::atol(argv[++i]);
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_floor: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    const bool shm = mode == Mode::Sync || mode == Mode::Async;
    if (shm && !XShmQueryExtension(display)) {
        std::fprintf(stderr, "x_floor: the server has no MIT-SHM\n");
        return 1;
    }
    const int completionEvent = shm ? XShmGetEventBase(display) + ShmCompletion : -1;

    std::vector<unsigned> picture(100 * 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            picture[std::size_t(y * 100 + x)] =
                unsigned(x * 2) << 16 | unsigned(y * 2) << 8 | unsigned((x ^ y) & 0xff);

    std::vector<Surface> surfaces(oneWindow ? 1 : 2);
    surfaces[0].width = 590;
    surfaces[0].height = 416;
    for (int cell = 0; cell < (oneView ? 1 : 9); ++cell)
        surfaces[0].views.push_back({short(24 + (cell % 3) * 112), short(24 + (cell / 3) * 112), 100, 100});
    if (!oneWindow) {
        surfaces[1].width = 298;
        surfaces[1].height = 213;
        surfaces[1].views.push_back({16, 16, 100, 90});
    }
    for (Surface& surface : surfaces) {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(display, screen);
        attributes.event_mask = ExposureMask;
        // The second window is borderless as the About box: without a window manager, an
        // ordinary top-level window is all it takes.
        surface.window = XCreateWindow(display, RootWindow(display, screen), 0, 0, unsigned(surface.width),
                                       unsigned(surface.height), 0, depth, InputOutput, visual,
                                       CWBackPixel | CWEventMask, &attributes);
        XStoreName(display, surface.window, "X floor");
        if (shm) {
            surface.image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &surface.shm,
                                            unsigned(surface.width), unsigned(surface.height));
            surface.shm.shmid = shmget(
                IPC_PRIVATE, std::size_t(surface.image->bytes_per_line * surface.height), IPC_CREAT | 0600);
            surface.shm.shmaddr = surface.image->data =
                static_cast<char*>(shmat(surface.shm.shmid, nullptr, 0));
            surface.shm.readOnly = False;
            XShmAttach(display, &surface.shm);
            XSync(display, False);
            shmctl(surface.shm.shmid, IPC_RMID, nullptr); // gone once both sides detach
        } else {
            char* data = static_cast<char*>(std::calloc(std::size_t(surface.width * surface.height), 4));
            surface.image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, data,
                                         unsigned(surface.width), unsigned(surface.height), 32, 0);
        }
        XMapWindow(display, surface.window);
    }
    GC gc = XCreateGC(display, surfaces[0].window, 0, nullptr);
    XSync(display, False);

    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        next = after(next, interval);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        // Whatever the server sent meanwhile (exposures, completions) is read without waiting.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == completionEvent)
                for (Surface& surface : surfaces)
                    if (surface.window == reinterpret_cast<XShmCompletionEvent&>(event).drawable)
                        surface.pending = false;
        }
        if (mode == Mode::Idle)
            continue;
        for (Surface& surface : surfaces) {
            if (surface.pending)
                continue; // the server has not read the last one yet: skip this tick
            copyViews(surface, picture);
            XSetClipRectangles(display, gc, 0, 0, surface.views.data(), int(surface.views.size()), Unsorted);
            int left = surface.width, top = surface.height, right = 0, bottom = 0;
            for (const XRectangle& view : surface.views) {
                left = std::min<int>(left, view.x);
                top = std::min<int>(top, view.y);
                right = std::max<int>(right, view.x + view.width);
                bottom = std::max<int>(bottom, view.y + view.height);
            }
            if (shm) {
                XShmPutImage(display, surface.window, gc, surface.image, left, top, left, top,
                             unsigned(right - left), unsigned(bottom - top), mode == Mode::Async);
                surface.pending = mode == Mode::Async;
            } else {
                XPutImage(display, surface.window, gc, surface.image, left, top, left, top,
                          unsigned(right - left), unsigned(bottom - top));
            }
            if (mode == Mode::Sync)
                XSync(display, False); // as Qt's GetInputFocus before the memory is painted again
        }
        XFlush(display);
    }
}
