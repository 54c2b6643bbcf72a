// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <functional>
#include <optional>

class QObject;
class QWindow;

// Whether the windows are an X11 window manager's to place, size and frame.
bool x11WindowManager();

// Whether the frame the platform reports for a window is the window manager's own word. On X11
// it is only where the window manager publishes _NET_FRAME_EXTENTS; without them Qt measures the
// window the manager wrapped the form in, which some (weston's XWayland window manager) make
// larger than the frame for a shadow, and which changes as the window moves.
bool windowManagerReportsFrames();

// Where the window's client area stands on the screen as the display server has it now, where
// that can be asked (X11). Qt learns it only when the window manager's notice arrives, and a
// resize sent before that would put the window back where it was asked to go, frame ignored.
std::optional<QPoint> clientPositionOnScreen(const QWindow* window);

// The window's frame as the window manager publishes it: on X11 its _NET_FRAME_EXTENTS, read
// afresh (Qt keeps the first answer, which may be from before the frame came), or nothing where
// the window manager publishes none or has not yet; elsewhere the platform's frame.
std::optional<QMargins> publishedFrame(const QWindow* window);

// Asks the window manager to give the window's client area this size and leaves where the window
// stands to it (X11): a position sent along would be one read while the window manager may still
// be framing and placing the window (KWin reparents it into a frame at the screen's corner first),
// and would pin it there. False where the window cannot be asked so; Qt's resize is the way there.
bool requestClientSize(QWindow* window, const QSize& size);

// Calls `changed` from the event loop each time the window manager publishes a new frame for the
// window (X11's _NET_FRAME_EXTENTS). Qt turns that into no event of its own, and the frame may
// come after the last move, resize and exposure of a newly shown window. Nothing happens where
// there is no such notice. The watch lasts as long as `owner`.
void watchPublishedFrame(QObject* owner, const QWindow* window, std::function<void()> changed);
