// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Events.h"
#include "MaximizeUndo.h"
#include "ModalResult.h"

#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

class QEventLoop;
class QScrollArea;
class QWindow;

// Where a form goes the first time it is shown.
enum TPosition {
    poDesigned,      // where it was put
    poDesktopCenter, // centred on the rectangle that covers all monitors
    poScreenCenter,  // centred on the primary screen
};

// The classic toolkit's form font, "MS Sans Serif" 8 pt: on Windows that font's outline face,
// elsewhere a sans font with Cyrillic letters that every install brings. Every form starts with it.
QFont classicFont();

// Whether the display server alone places and sizes the windows (Wayland): a window can neither
// move itself nor choose its size while the compositor holds it maximized.
bool compositorPlacesWindows();

// Keeps a modal box above the program's main window for as long as the guard lives: Wayland
// compositors and XWayland stack a box above a window only when it names that window as its
// transient parent. Owning and destroying the box stay with its owner.
class TransientForMainForm {
public:
    explicit TransientForMainForm(QWidget* box);
    ~TransientForMainForm();
    TransientForMainForm(const TransientForMainForm&) = delete;
    TransientForMainForm& operator=(const TransientForMainForm&) = delete;

private:
    QPointer<QWindow> box_;
};

// Centres a box on the primary screen by its outer size, frame included: at once by the
// classic frame, and again to the pixel once it is shown with its real size and the window
// manager's frame. Once that has settled, the box is left where the user puts it.
void centreOnScreenWhenShown(QWidget* box);

// How the program was told to show its main window when it was started.
enum class TShowCommand { Normal, Maximized, Minimized };

// A top-level window of the program. Closing the main form ends the program; closing a form
// shown modally ends its modal run; any other form is hidden.
class TForm : public QWidget, public TModalWindow, private MaximizeUndo::Window {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Runs after the whole form is built, before it is first shown.
    TNotifyEvent OnCreate;
    void DoCreate() noexcept { fireEvent(OnCreate, this); }

    // Maximized is honoured even for a form that has nothing to maximize it with; once restored,
    // such a form is never maximized again, whatever the window manager offers: a maximizing it
    // did not ask for is undone at once, and the form is back at its place and size.
    void Show(TShowCommand command = TShowCommand::Normal);
    bool canMaximize() const;
    void Close();

    // Shows the form modally and returns its ModalResult once it is closed. The other windows
    // take no input meanwhile.
    int ShowModal();
    bool IsShownModal() const { return modalLoop_ != nullptr; }

    // Setting a non-zero result while the form is shown modally closes it.
    int ModalResult() const { return modalResult_; }
    void setModalResult(int result) override;

    // The size of the window with the window manager's frame. Until the window manager reports
    // its frame, a classic frame is assumed; once it does, the client area of a form whose outer
    // size was set is adjusted so that the outer size stays, unless that would hide some of the
    // form's content (clientSizeFor).
    void setOuterSize(int width, int height);
    QSize OuterSize() const;
    // A frameless form has none.
    QMargins frameAssumed() const;

    // The frame a window has before the window manager says otherwise: a 4-pixel sizing border
    // and a 19-pixel title bar.
    static constexpr QMargins kClassicFrame{4, 23, 4, 4};

    // Where the form goes the first time it is shown; it stays there at later showings.
    TPosition Position = poDesigned;

    // Takes the focus every time the form is shown.
    QWidget* ActiveControl = nullptr;

    // Where a window of the given outer size goes when centred in an area: half the free space,
    // rounded down, never below 0.
    static QPoint centredOrigin(const QSize& area, const QSize& outer);

    // The client area of a window that keeps its outer size under a frame. Where the frame would
    // leave less than the content (a tall title bar, a status bar grown for a large font), the
    // window grows instead: in that direction the client area is what the classic frame leaves,
    // or the content where that is larger, so nothing of it scrolls out of sight.
    static QSize clientSizeFor(const QSize& outer, const QMargins& frame, const QSize& content);

    // Gives the form a client area that scrolls: the controls live on Client(), which is never
    // smaller than contentSize; a larger window stretches it. Without this the form itself is
    // the client area.
    void setScrollingClient(const QSize& contentSize);
    QWidget* Client() const { return client_ ? client_ : const_cast<TForm*>(this); }
    QScrollArea* scrollArea() const { return scroller_; }

    // Keeps a control along the bottom edge of the client area, stretched over its full width,
    // with its own height.
    void alignBottom(QWidget* control);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOnFirstShow();
    void keepTheFocusNowhere();
    void followWindowManagerFrame();
    // Resizes a form that keeps its outer size to what the frame leaves for its content.
    void fitClientToFrame(const QSize& outer);
    QSize contentSize() const;
    void placeBottomAligned();

    // What the maximizing's undo asks of the form.
    bool shown() const override { return isVisible(); }
    Qt::WindowStates state() const override { return windowState(); }
    QRect place() const override { return placeOnScreen(); }
    QSize outerSize() const override { return OuterSize(); }
    QSize workArea() const override;
    void unmaximize() override { setWindowState(windowState() & ~Qt::WindowMaximized); }
    void moveTo(const QRect& place) override { setGeometry(place); }
    void undone() override { followWindowManagerFrame(); }
    // The client area's place and size on the screen, as the display server has them.
    QRect placeOnScreen() const;

    QEventLoop* modalLoop_ = nullptr;
    int modalResult_ = 0;
    QMargins frame_ = kClassicFrame;
    bool shownBefore_ = false;
    bool activatedBefore_ = false;
    bool watchingFrame_ = false;
    bool frameAdopted_ = false;   // the window manager's frame has replaced the classic one
    bool keepsOuterSize_ = false; // set by setOuterSize; otherwise the client size is the form's
    QSize designedOuterSize_;
    // A form that cannot be maximized keeps the place and size it last had in the normal state,
    // and puts itself back there after any maximizing by the window manager.
    MaximizeUndo* maximizeUndo_;
    QScrollArea* scroller_ = nullptr;
    QWidget* client_ = nullptr;
    std::vector<QPointer<QWidget>> bottomAligned_;
};
