// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QTimer;

// Keeps a window that cannot be maximized at the place and size it last had in the normal state,
// and puts it back there after any maximizing by the window manager: one with a maximized state
// (the state is unset, then the place restored), and one seen only in the geometry (fluxbox,
// weston's XWayland window manager), which is undone once the window manager's reports of it
// have stopped. A maximizing the program asked for at start-up stays until the window is restored.
class MaximizeUndo : public QObject {
public:
    // What the undo needs of its window.
    class Window {
    public:
        virtual ~Window() = default;
        virtual bool shown() const = 0;
        virtual Qt::WindowStates state() const = 0;
        // The client area's place and size on the screen, as the display server has them.
        virtual QRect place() const = 0;
        // The window's size with its frame, and the size of its screen's work area (empty when
        // there is no screen).
        virtual QSize outerSize() const = 0;
        virtual QSize workArea() const = 0;
        virtual void unmaximize() = 0;
        virtual void moveTo(const QRect& place) = 0;
        // The undo is over: the frame now reported is the normal one again.
        virtual void undone() = 0;
    };

    // Where the windows are an X11 window manager's (which may maximize in the geometry alone),
    // and where a compositor places them itself (which only lets a window ask to be unmaximized).
    struct Platform {
        bool x11WindowManager = false;
        bool compositorPlaces = false;
    };

    MaximizeUndo(Window& window, Platform platform, QObject* parent = nullptr);

    // The program shows the window maximized at start-up.
    void maximizedByStartUp() { maximizedByStartUp_ = true; }
    bool undoing() const { return undoing_; }

    // The window's state changed from `old`.
    void stateChanged(Qt::WindowStates old);
    // The window moved or was resized; called before the window looks at its frame again (a
    // maximized window's frame is not its own), and frameFollowed after it has.
    void geometryChanged();
    void frameFollowed();

    // Timings and limits, for the tests.
    static constexpr int kSettleMs = 400;
    static constexpr int kMaxCorrections = 6;

private:
    bool spansWorkArea() const;
    bool maximizedWithoutSaying() const;
    void rememberNormalGeometry();
    void start();
    void correct(bool quiet);
    void settled();
    void stop();

    Window& window_;
    Platform platform_;
    bool maximizedByStartUp_ = false;
    QRect normal_;                  // the client area on the screen, in the normal state
    QRect previousNormal_;          // the one before it
    bool jumpedJustBefore_ = false; // normal_ came from a jump of the window's place
    bool undoing_ = false;
    bool inGeometryOnly_ = false; // the maximizing had no maximized state
    int corrections_ = 0;
    QTimer* correction_;
    QTimer* settle_;
};
