// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include "Controls.h"
#include "MaximizeUndo.h"
#include "Program.h"
#include "WindowManager.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>

namespace {
constexpr Qt::WindowStates kNotNormal = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;

// The content of a scrolling client area: never smaller than its designed size, so a smaller
// window scrolls it, while a larger one stretches it.
class ScrollingClient : public QWidget {
public:
    ScrollingClient(const QSize& contentSize, std::function<void()> resized)
        : resized_(std::move(resized)) {
        setMinimumSize(contentSize);
    }

protected:
    void resizeEvent(QResizeEvent*) override { resized_(); }

private:
    std::function<void()> resized_;
};
} // namespace

bool compositorPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

TransientForMainForm::TransientForMainForm(QWidget* box) {
    TForm* main = TProgram::current() ? TProgram::current()->MainForm() : nullptr;
    if (!box || !main || main == box || !main->isVisible())
        return;
    box->winId(); // the native window exists from here on
    QWindow* parent = main->windowHandle();
    box_ = box->windowHandle();
    if (box_ && parent)
        box_->setTransientParent(parent);
}

TransientForMainForm::~TransientForMainForm() {
    if (box_)
        box_->setTransientParent(nullptr);
}

namespace {
class ScreenCentring : public QObject {
public:
    explicit ScreenCentring(QWidget* box)
        : QObject(box)
        , box_(box) {
        box->installEventFilter(this);
        // The box may still grow once shown (its layout for a large font) and the window manager
        // frames it in steps: once nothing has come for a while after the frame, it is the user's.
        settled_.setSingleShot(true);
        settled_.setInterval(kSettleMs);
        connect(&settled_, &QTimer::timeout, this, &QObject::deleteLater);
        centre();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && box_->isVisible()) {
            if (event->type() == QEvent::Show && !watchingFrame_) {
                // The frame may be published after the last event of the showing.
                watchingFrame_ = true;
                watchPublishedFrame(this, box_->windowHandle(), [this] {
                    if (box_->isVisible())
                        centre();
                });
            }
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Expose:
            case QEvent::WindowActivate:
                centre();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void centre() {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || compositorPlacesWindows())
            return;
        const QWindow* window = box_->windowHandle();
        // Before the window manager frames the box, and where it does not say, a classic frame.
        const std::optional<QMargins> reported = box_->isVisible() ? publishedFrame(window) : std::nullopt;
        const bool published = windowManagerReportsFrames();
        const bool known = reported && !reported->isNull();
        const QMargins frame = known ? *reported : TForm::kClassicFrame;
        // The settling is counted from the frame's arrival, or from the showing where none comes.
        if (known || (box_->isVisible() && !published))
            settled_.start();
        const QRect area = screen->geometry();
        const QPoint place = area.topLeft() + TForm::centredOrigin(area.size(), box_->size().grownBy(frame));
        const QPoint client = place + QPoint(frame.left(), frame.top());
        // Where the box really is: Qt may not have heard yet where the window manager put it.
        const QPoint now = (box_->isVisible() ? clientPositionOnScreen(window) : std::nullopt)
                               .value_or(box_->geometry().topLeft());
        if (now != client && moves_ < kMaxMoves) {
            // Placed by its client area: the platform takes off the frame as the window manager
            // publishes it, whatever Qt last heard of the position.
            ++moves_;
            box_->setGeometry(QRect(client, box_->size()));
            return;
        }
    }

    // A window manager that places the box its own way is left to it after a few tries.
    static constexpr int kMaxMoves = 8;
    static constexpr int kSettleMs = 400;
    QWidget* box_;
    bool watchingFrame_ = false;
    int moves_ = 0;
    QTimer settled_;
};
} // namespace

void centreOnScreenWhenShown(QWidget* box) {
    new ScreenCentring(box);
}

QFont classicFont() {
#ifdef Q_OS_WIN
    // Microsoft Sans Serif is the outline face of MS Sans Serif with the same metrics and Cyrillic
    // letters, on every Windows; MS Sans Serif itself is a bitmap font that has Cyrillic only on a
    // Russian system (Wine's is an outline font with it), and Tahoma is the dialogs' font.
    QFont font;
    font.setFamilies(
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma")});
    // Anything not found falls back to a sans font, never to the serif default.
    font.setStyleHint(QFont::SansSerif);
#else
    QFont font(QStringLiteral("DejaVu Sans"));
#endif
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

TForm::TForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , maximizeUndo_(new MaximizeUndo(*this, {x11WindowManager(), compositorPlacesWindows()}, this)) {
    setFont(classicFont());
}

QMargins TForm::frameAssumed() const {
    return windowFlags().testFlag(Qt::FramelessWindowHint) ? QMargins() : frame_;
}

void TForm::showEvent(QShowEvent* event) {
    if (!watchingFrame_ && windowHandle()) {
        // The first frame may be published after the last event of the showing. Later changes
        // come with a change of geometry, and are looked at then: the frame of a maximizing
        // may be published before the maximized size arrives (fluxbox drops its borders).
        watchingFrame_ = true;
        watchPublishedFrame(this, windowHandle(), [this] {
            if (!frameAdopted_)
                followWindowManagerFrame();
        });
    }
    if (ActiveControl)
        ActiveControl->setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Enter that no control took goes to the form's default button, unless Shift, Ctrl or Alt
    // is held; the keypad's Enter counts.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (enter && !(event->modifiers() & held) && !event->isAutoRepeat()) {
        for (TButton* button : findChildren<TButton*>()) {
            if (button->isDefault() && button->isEnabled() && button->isVisible()) {
                event->accept();
                button->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

TForm::~TForm() {
    if (modalLoop_)
        modalLoop_->exit(mrCancel);
}

void TForm::setOuterSize(int width, int height) {
    keepsOuterSize_ = true;
    designedOuterSize_ = QSize(width, height);
    fitClientToFrame(designedOuterSize_);
}

QSize TForm::clientSizeFor(const QSize& outer, const QMargins& frame, const QSize& content) {
    const QSize framed = outer.shrunkBy(frame);
    const QSize classic = outer.shrunkBy(kClassicFrame).expandedTo(content);
    return {framed.width() < content.width() ? classic.width() : framed.width(),
            framed.height() < content.height() ? classic.height() : framed.height()};
}

QSize TForm::contentSize() const {
    return client_ ? client_->minimumSize() : QSize(0, 0);
}

void TForm::fitClientToFrame(const QSize& outer) {
    const QSize client = clientSizeFor(outer, frameAssumed(), contentSize());
    if (client == size())
        return;
    // A shown window is being framed and placed by the window manager: Qt's idea of where it
    // stands may be old (a resize from it moved the window by the frame under fluxbox and KWin),
    // and so may the server's (KWin frames the window at the corner first). Only the size is
    // asked for; Qt hears of it from the window manager.
    if (isVisible() && requestClientSize(windowHandle(), client))
        return;
    resize(client);
}

QSize TForm::OuterSize() const {
    return size().grownBy(frameAssumed());
}

QPoint TForm::centredOrigin(const QSize& area, const QSize& outer) {
    // Halves rounded down; a window larger than the area starts at its top-left corner.
    const auto half = [](int space) { return space < 0 ? 0 : space / 2; };
    return {half(area.width() - outer.width()), half(area.height() - outer.height())};
}

void TForm::setScrollingClient(const QSize& contentSize) {
    if (scroller_)
        return;
    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(true);
    // The scroll area is only the form's client area: no tab stop, no menus of its own.
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setContextMenuPolicy(Qt::NoContextMenu);
    for (QScrollBar* bar : {scroller_->horizontalScrollBar(), scroller_->verticalScrollBar()}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setContextMenuPolicy(Qt::NoContextMenu);
    }
    scroller_->viewport()->setBackgroundRole(QPalette::Window);
    scroller_->viewport()->setAutoFillBackground(true);
    client_ = new ScrollingClient(contentSize, [this] { placeBottomAligned(); });
    client_->setBackgroundRole(QPalette::Window);
    client_->setAutoFillBackground(true);
    scroller_->setWidget(client_);
    scroller_->setGeometry(rect());
}

void TForm::alignBottom(QWidget* control) {
    bottomAligned_.push_back(control);
    placeBottomAligned();
}

void TForm::placeBottomAligned() {
    QWidget* area = Client();
    int bottom = area->height();
    for (const QPointer<QWidget>& control : bottomAligned_) {
        if (!control)
            continue;
        const int height = control->height();
        control->setGeometry(0, bottom - height, area->width(), height);
        bottom -= height;
    }
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout: the scroll area simply covers the window, so the form gets no minimum size.
    if (scroller_)
        scroller_->setGeometry(rect());
    else
        placeBottomAligned();
}

void TForm::placeOnFirstShow() {
    if (shownBefore_)
        return;
    shownBefore_ = true;
    // The content may have grown since the outer size was set (a status bar for a large font).
    if (keepsOuterSize_)
        fitClientToFrame(OuterSize());
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || Position == poDesigned)
        return;
    const QRect area = Position == poDesktopCenter ? screen->virtualGeometry() : screen->geometry();
    // A top-level widget's position is that of its frame. A window grown to hold its content
    // still takes the place of its designed size, and grows to the right and downwards.
    move(area.topLeft() + centredOrigin(area.size(), keepsOuterSize_ ? designedOuterSize_ : OuterSize()));
}

void TForm::followWindowManagerFrame() {
    // The window manager reports its frame only once the window is on the screen; the outer size
    // is what the form keeps, so the client area takes up the difference.
    const QWindow* window = windowHandle();
    if (!window || !isVisible())
        return;
    // A maximized or minimized window's frame and size are the window manager's, not the form's
    // (openbox drops the borders of a maximized window); nor is the frame reported while a
    // maximizing is being undone, which may still be the maximized one.
    if ((windowState() & kNotNormal) || maximizeUndo_->undoing())
        return;
    // A frame the window manager does not publish is a guess: the classic frame stays assumed.
    const QMargins reported = publishedFrame(window).value_or(QMargins());
    if (reported.isNull() || reported == frame_)
        return;
    const QSize outer = OuterSize();
    frame_ = reported;
    // The outer size is kept where the window manager's frame replaces the classic one; a later
    // change of the frame (fluxbox drops its borders on maximizing) leaves the client as it is.
    const bool first = !frameAdopted_;
    frameAdopted_ = true;
    if (keepsOuterSize_ && first)
        fitClientToFrame(outer);
}

bool TForm::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::Expose:
        if (isWindow()) {
            const bool geometry = event->type() == QEvent::Move || event->type() == QEvent::Resize;
            // A form that cannot be maximized is put back after a maximizing.
            const bool undoes = geometry && !canMaximize();
            if (undoes)
                maximizeUndo_->geometryChanged();
            followWindowManagerFrame();
            if (undoes)
                maximizeUndo_->frameFollowed();
            if (event->type() == QEvent::WindowActivate)
                keepTheFocusNowhere();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TForm::keepTheFocusNowhere() {
    // Qt hands an activated window without a focused control to its first tab stop, right after
    // this event. At the first activation that is the form's first control, as it should be;
    // later, the focus was nowhere when the form lost the activation (a disabled control gave it
    // up), and there it stays: on the form itself, where Space and Enter do nothing and Tab goes
    // to the first tab stop.
    if (activatedBefore_ && !focusWidget())
        setFocus(Qt::ActiveWindowFocusReason);
    activatedBefore_ = true;
}

void TForm::Show(TShowCommand command) {
    placeOnFirstShow();
    switch (command) {
    case TShowCommand::Normal:
        show();
        break;
    case TShowCommand::Maximized:
        maximizeUndo_->maximizedByStartUp();
        showMaximized();
        break;
    case TShowCommand::Minimized:
        showMinimized();
        break;
    }
    if (command != TShowCommand::Minimized) {
        raise();
        activateWindow();
    }
}

bool TForm::canMaximize() const {
    // Without CustomizeWindowHint a window has the platform's full set of title-bar buttons.
    const Qt::WindowFlags flags = windowFlags();
    return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowMaximizeButtonHint);
}

void TForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !canMaximize())
        maximizeUndo_->stateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState());
}

QRect TForm::placeOnScreen() const {
    // Qt takes the client's place from the window manager's notices, which some get wrong by the
    // frame's own X border (fluxbox: one pixel up and left); the X server knows it exactly.
    return {
        (isVisible() ? clientPositionOnScreen(windowHandle()) : std::nullopt).value_or(geometry().topLeft()),
        size()};
}

QSize TForm::workArea() const {
    const QScreen* area = QWidget::screen();
    return area ? area->availableGeometry().size() : QSize();
}

void TForm::Close() {
    if (modalLoop_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        modalLoop_->exit(modalResult_);
        return;
    }
    // The main form stays on screen until shutdown destroys it, as the platform leaves it.
    if (TProgram* program = TProgram::current(); program && program->MainForm() == this) {
        program->Terminate();
        return;
    }
    hide();
}

int TForm::ShowModal() {
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    const TransientForMainForm above(this);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::setModalResult(int result) {
    modalResult_ = result;
    if (modalLoop_ && result != mrNone)
        modalLoop_->exit(result);
}

void TForm::closeEvent(QCloseEvent* event) {
    // The form decides for itself what closing means; Qt must not hide it on its own.
    event->ignore();
    Close();
}
