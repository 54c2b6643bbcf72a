// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

// The X server is asked directly where libxcb is at hand and Qt has its X11 platform.
#if defined(TARVELON_HAVE_XCB) && QT_CONFIG(xcb)
#define TARVELON_ASKS_X11
#endif

#ifdef TARVELON_ASKS_X11
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {
// Asks the X server directly about window frames, positions and sizes, and gives a plain answer
// where the build or the platform has no X11. Each query sends a request and waits for its reply,
// which costs a round trip; libxcb allocates the reply and unique_ptr releases it with free.
// publishedFrame reads the frame only after the window manager has announced support for it, and
// the watch tells a caller when to read again. Sizes and positions are converted between device
// pixels and Qt's device-independent ones by the window's ratio.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    // The 1 means only if it exists: a name nobody has interned yet gives XCB_ATOM_NONE instead of
    // a new atom.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Looks for the named atom in the _NET_SUPPORTED list on the first screen's root window. A failed
// request, or an atom that doesn't exist, counts as unsupported.
bool x11WindowManagerSupports(xcb_connection_t* connection, const char* name) {
    const xcb_atom_t supported = atomNamed(connection, "_NET_SUPPORTED");
    const xcb_atom_t wanted = atomNamed(connection, name);
    if (supported == XCB_ATOM_NONE || wanted == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The length is in units of 32 bits, so up to 4096 atoms are read.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &free);
    // A property that is not set comes back as a reply with format 0, not as a null reply.
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}
} // namespace
#endif

namespace {
#ifdef TARVELON_ASKS_X11
// Null when Qt runs on another platform, even in a build with libxcb, so callers must test it
// before any request.
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
#endif
} // namespace

bool x11WindowManager() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool windowManagerReportsFrames() {
#ifdef TARVELON_ASKS_X11
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        xcb_connection_t* connection = x11Connection();
        return connection && x11WindowManagerSupports(connection, "_NET_FRAME_EXTENTS");
    }
#endif
    return true;
}

std::optional<QMargins> publishedFrame(const QWindow* window) {
    if (!window)
        return std::nullopt;
#ifdef TARVELON_ASKS_X11
    if (x11WindowManager()) {
        xcb_connection_t* connection = x11Connection();
        // The handle is tested before winId is called, because winId would create the native
        // window if there were none yet.
        if (!connection || !window->handle() || !x11WindowManagerSupports(connection, "_NET_FRAME_EXTENTS"))
            return std::nullopt;
        const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection, 0, xcb_window_t(window->winId()), extents, XCB_ATOM_CARDINAL, 0, 4);
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(connection, cookie, nullptr), &free);
        // Four 32-bit values make 16 bytes; a shorter reply would be read past its end below.
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
            return std::nullopt;
        // Left, right, top, bottom, in device pixels.
        const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        const qreal ratio = window->devicePixelRatio();
        const auto scaled = [ratio](uint32_t pixels) { return qRound(pixels / ratio); };
        // QMargins takes left, top, right, bottom, hence the order 0, 2, 1, 3. At ratio 2,
        // published values of 10, 10, 60, 10 become left 5, top 30, right 5, bottom 5.
        return QMargins(scaled(value[0]), scaled(value[2]), scaled(value[1]), scaled(value[3]));
    }
#endif
    return window->frameMargins();
}

std::optional<QPoint> clientPositionOnScreen(const QWindow* window) {
#ifdef TARVELON_ASKS_X11
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle())
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Translates the window's own origin, 0,0, into root coordinates, which gives the client
    // area's corner without the frame.
    const xcb_translate_coordinates_cookie_t cookie =
        xcb_translate_coordinates(connection, xcb_window_t(window->winId()), root, 0, 0);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> reply(
        xcb_translate_coordinates_reply(connection, cookie, nullptr), &free);
    if (!reply)
        return std::nullopt;
    // Qt's positions are in device-independent pixels.
    const qreal ratio = window->devicePixelRatio();
    return QPoint(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

bool requestClientSize(QWindow* window, const QSize& size) {
#ifdef TARVELON_ASKS_X11
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle())
        return false;
    const qreal ratio = window->devicePixelRatio();
    // The server counts device pixels: 400 x 300 at ratio 1.5 is sent as 600 x 450. The values
    // must stand in the order of the mask's bits, width before height.
    const uint32_t values[] = {uint32_t(qRound(size.width() * ratio)),
                               uint32_t(qRound(size.height() * ratio))};
    xcb_configure_window(connection, xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    // xcb buffers requests, so without the flush this one could wait unsent. True means that it
    // was sent, not that the window manager granted the size.
    xcb_flush(connection);
    return true;
#else
    Q_UNUSED(window);
    Q_UNUSED(size);
    return false;
#endif
}

namespace {
#ifdef TARVELON_ASKS_X11
// Owned by its QObject parent, so it goes when the owner does, and its destructor takes the filter
// out of the application. The QPointer turns null if the window is destroyed first, after which
// events are passed over.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    FrameWatch(QObject* owner, const QWindow* window, std::function<void()> changed, xcb_atom_t extents)
        : QObject(owner)
        , window_(const_cast<QWindow*>(window))
        , changed_(std::move(changed))
        , extents_(extents) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FrameWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !window_ || !window_->handle())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client; masking it off lets both kinds match.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // The property's deletion raises this notice too, so changed may run when publishedFrame
        // has nothing to give. With this as the timer's context, a call still pending is dropped
        // if the watch is destroyed.
        if (notice->atom == extents_ && notice->window == xcb_window_t(window_->winId()))
            // After Qt has taken the notice itself, outside its event dispatch.
            QTimer::singleShot(0, this, [this] { changed_(); });
        // False lets Qt and other filters handle the event as well.
        return false;
    }

private:
    QPointer<QWindow> window_;
    std::function<void()> changed_;
    xcb_atom_t extents_;
};
#endif
} // namespace

void watchPublishedFrame(QObject* owner, const QWindow* window, std::function<void()> changed) {
#ifdef TARVELON_ASKS_X11
    xcb_connection_t* connection = x11Connection();
    if (!connection || !owner || !window)
        return;
    const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    if (extents != XCB_ATOM_NONE)
        new FrameWatch(owner, window, std::move(changed), extents);
#else
    Q_UNUSED(owner);
    Q_UNUSED(window);
    Q_UNUSED(changed);
#endif
}
