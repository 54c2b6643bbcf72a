// SPDX-License-Identifier: GPL-3.0-or-later
#include "RxGIFAnimator.h"

#include "GifFormat.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
constexpr int kIntervalBeforeFirstPicture = 1000;
} // namespace

TRxGIFAnimator::TRxGIFAnimator(QWidget* parent, std::shared_ptr<PictureSharing> sharing)
    : QWidget(parent)
    , sharing_(sharing ? std::move(sharing) : std::make_shared<PictureSharing>())
    , frameTimer_([this] { frameStep(); }) {
    image_.shareContentsThrough(&sharing_->contentsCache());
    setFocusPolicy(Qt::NoFocus);
    image_.OnChange = [this] { pictureChanged(); };
    // A view that took a tiny picture's size would stay a dead spot in its cell for every later
    // game, so emptying a view that has shown a picture grows it, never shrinks it, to reach its
    // panel's right and bottom edges from where it stands: a view of its panel's size keeps it,
    // one of 1 × 1 or 0 × 0 fills the cell again. A view that never showed one keeps its bounds.
    image_.OnClear = [this] {
        if (hasShownPicture_)
            reachPanelEdges();
    };
    // Only what the view can show of a picture is decoded; a load gives it the picture's size.
    image_.Picture().decodeAreaFor = [this](int width, int height) {
        return shownArea(AutoSize ? QSize(width, height) : size(), width, height);
    };
    frameTimer_.start(kIntervalBeforeFirstPicture);
}

TRxGIFAnimator::~TRxGIFAnimator() {
    leaveSharedFrames();
}

void TRxGIFAnimator::leaveSharedFrames() {
    if (!shared_)
        return;
    shared_->leave(image_.Picture());
    shared_.reset();
}

void TRxGIFAnimator::pictureChanged() {
    composer_.forget();
    leaveSharedFrames();
    paintedFrame_ = -1;
    if (image_.Empty()) {
        // Emptying and a failed load keep the size and the timer.
        currentFrame_ = -1;
    } else {
        currentFrame_ = 0;
        hasShownPicture_ = true;
        if (image_.FrameCount() < 2)
            frameTimer_.stop();
        else if (!frameTimer_.isActive())
            frameTimer_.start(image_.FrameDelayMs(0));
        else // a running timer is not restarted: frame 0's delay applies from its next period
            frameTimer_.setIntervalFromNextPeriod(image_.FrameDelayMs(0));
        // Taken before the window exists (the About box's picture at start-up), the picture
        // starts stepping when the window is first shown.
        waitsForWindow_ = image_.FrameCount() >= 2 && !window()->windowHandle();
        if (AutoSize)
            resize(image_.Width(), image_.Height());
    }
    updateOpaqueness();
    update();
}

void TRxGIFAnimator::reachPanelEdges() {
    if (!parentWidget())
        return;
    const QSize panel = parentWidget()->size();
    resize(std::max(width(), panel.width() - x()), std::max(height(), panel.height() - y()));
}

void TRxGIFAnimator::updateOpaqueness() {
    // A view that paints every pixel of itself spares its panel a repaint at every frame step.
    coversItself_ = coversItself();
    setAttribute(Qt::WA_OpaquePaintEvent, coversItself_);
}

bool TRxGIFAnimator::coversItself() const {
    if (!paintsPanelThrough())
        return true;
    // The composed frames are opaque wherever the picture lies when its first frame has no
    // transparent colour: later frames' transparent pixels leave what lies beneath them.
    if (image_.Empty() || image_.Width() == 0 || image_.Height() == 0 || Stretch ||
        image_.Picture().frame(0).transparentIndex >= 0)
        return false;
    return QRect(pictureOrigin(), QSize(image_.Width(), image_.Height())).contains(rect());
}

void TRxGIFAnimator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateOpaqueness();
}

void TRxGIFAnimator::frameStep() {
    if (!Animate || image_.FrameCount() < 2)
        return;
    // Before the window exists there is nothing to step for; hidden is fine. The timer rests
    // until the window's first showing, which starts the steps afresh.
    if (!window()->windowHandle()) {
        waitsForWindow_ = true;
        frameTimer_.stop();
        return;
    }
    // A window made without being shown: the first frame stays its own delay from now.
    if (waitsForWindow_) {
        beginSteps();
        return;
    }
    const int previous = currentFrame_;
    if (currentFrame_ + 1 >= image_.FrameCount()) {
        if (!Loop)
            return;
        currentFrame_ = 0;
    } else {
        ++currentFrame_;
    }
    // Set in the step, the new interval counts from the moment the step fell due: the views that
    // step together stay together, whatever each step takes, and share one repaint.
    frameTimer_.setInterval(image_.FrameDelayMs(currentFrame_));
    // A hidden window is not painted: the step itself is what counts, the frame is composed when
    // the window is next shown.
    if (isVisible())
        update(repaintForStep(previous));
}

void TRxGIFAnimator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window exists once it is shown. Later showings find the picture wherever it got to.
    if (waitsForWindow_ && window()->windowHandle())
        beginSteps();
}

void TRxGIFAnimator::beginSteps() {
    waitsForWindow_ = false;
    if (image_.FrameCount() >= 2)
        frameTimer_.start(image_.FrameDelayMs(currentFrame_));
}

namespace {
// The most a view composes in one go, in pixels decoded and drawn: about a millisecond. A view
// whose frames were skipped for minutes (a hidden window, a frame of 4096 × 4096 interlaced
// rows for each step) would otherwise keep the window from answering for seconds; it catches
// up in steps of this, at least one frame each, between the window's other events.
constexpr std::size_t kComposeWorkPerTurn = std::size_t(1) << 20;
} // namespace

const GifCanvas* TRxGIFAnimator::composedFrame(int index, int* reached) {
    if (image_.Empty() || image_.Width() == 0 || image_.Height() == 0 || index < 0)
        return nullptr;
    // Only the part of the logical screen that the panel can show is decoded and composed.
    const GifRect area = shownArea(size(), image_.Width(), image_.Height());
    if (area.isEmpty())
        return nullptr;
    GifPicture& picture = image_.Picture();
    picture.setDecodeArea(area);
    const QRgb background = palette().color(QPalette::Base).rgb();
    if (!shared_ || !shared_->shows(picture, area, background))
        joinSharedFrames(area, background);
    SharedFrames& shared = *shared_;
    // Views that show the same picture step together: the first of them to draw the next frame
    // composes it for all, and after frames skipped together (in a hidden window) the first to
    // draw again leads the group's way there. A view out of step with them composes its own
    // frames.
    const int kept = shared.composer.keptFrame();
    inStepWithGroup_ = kept < 0 || index == kept || index == (kept + 1) % image_.FrameCount() ||
                       (inStepWithGroup_ && index > kept);
    GifComposer& composer = inStepWithGroup_ ? shared.composer : composer_;
    const GifCanvas& canvas = composer.composeToward(inStepWithGroup_ ? *shared.leader : picture, index, area,
                                                     background, kComposeWorkPerTurn);
    if (reached)
        *reached = composer.keptFrame();
    return &canvas;
}

void TRxGIFAnimator::postCatchUp() {
    if (catchUpPosted_)
        return;
    catchUpPosted_ = true;
    // Posted, so that the window's other events, and the answer to the window manager, come
    // between the steps.
    QMetaObject::invokeMethod(
        this, [this] { catchUp(); }, Qt::QueuedConnection);
}

void TRxGIFAnimator::catchUp() {
    catchUpPosted_ = false;
    // Nothing is shown in a hidden window: its next repaint goes on from where this stopped.
    if (!isVisible() || paintedFrame_ < 0 || paintedFrame_ == currentFrame_)
        return;
    int reached = -1;
    if (!composedFrame(currentFrame_, &reached))
        return;
    // Meanwhile the view shows the frame reached at its last repaint, its frame steps repaint it
    // with the frame reached by then; once there, it shows the current frame at once.
    if (reached == currentFrame_)
        update();
    else
        postCatchUp();
}

void TRxGIFAnimator::joinSharedFrames(const GifRect& area, QRgb background) {
    leaveSharedFrames();
    shared_ = sharing_->join(image_.Picture(), area, background);
    inStepWithGroup_ = false;
}

namespace {
QRect toQRect(const GifRect& rect) {
    return QRect(rect.left, rect.top, rect.width, rect.height);
}

// Copies the pixels of part (on the logical screen, inside the canvas's area) row by row.
void copyPart(const GifCanvas& canvas, const QRect& part, std::vector<QRgb>& into) {
    const auto width = std::size_t(part.width());
    into.resize(width * std::size_t(part.height()));
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::copy_n(canvas.row(y) + (part.left() - canvas.area.left), width,
                    into.data() + std::size_t(y - part.top()) * width);
}

// The smallest rectangle that holds every pixel of part in which the canvas differs from was, a
// copy of part (copyPart); empty where none does.
QRect differingPart(const std::vector<QRgb>& was, const GifCanvas& canvas, const QRect& part) {
    const auto width = std::size_t(part.width());
    int left = part.right() + 1, right = part.left() - 1, top = -1, bottom = -1;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const QRgb* before = was.data() + std::size_t(y - part.top()) * width;
        const QRgb* now = canvas.row(y) + (part.left() - canvas.area.left);
        if (std::equal(before, before + width, now))
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        std::size_t first = 0, last = width - 1;
        while (before[first] == now[first])
            ++first;
        while (before[last] == now[last])
            --last;
        left = std::min(left, part.left() + int(first));
        right = std::max(right, part.left() + int(last));
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}
} // namespace

std::optional<QRect> TRxGIFAnimator::mayChangeInStep(int previous) const {
    // Starting over recomposes the whole picture.
    if (Stretch || previous < 0 || currentFrame_ != previous + 1 || paintedFrame_ != previous)
        return std::nullopt;
    // Going on to the next frame can change only what that frame covers and what the one before
    // it gave back by its disposal.
    const GifFrameInfo& before = image_.Picture().frame(previous);
    QRect part = toQRect(image_.Picture().frame(currentFrame_).visible);
    if (before.disposal == gif_format::kDisposalRestoreBackground ||
        before.disposal == gif_format::kDisposalRestorePrevious)
        part |= toQRect(before.visible);
    return part;
}

QRect TRxGIFAnimator::repaintForStep(int previous) {
    const std::optional<QRect> mayChange = mayChangeInStep(previous);
    if (!mayChange)
        return rect();
    const QRect inView = mayChange->translated(pictureOrigin()).intersected(rect());
    // Where a control lies over that part, such as a label over the About picture, it would be
    // drawn again with its text; so there only the pixels that really change are repainted: the
    // kept frame's part is set aside, the next frame composed over it, and the two compared.
    if (!coveredByLaterSibling(inView))
        return inView;
    int keptIndex = -1;
    const GifCanvas* kept = composedFrame(previous, &keptIndex); // the kept frame itself, nothing is composed
    if (!kept || keptIndex != previous)
        return rect();
    const GifRect area = kept->area;
    const QRect compared = *mayChange & toQRect(area);
    if (compared.isEmpty())
        return {};
    copyPart(*kept, compared, beforeStep_);
    int nowIndex = -1;
    const GifCanvas* now = composedFrame(currentFrame_, &nowIndex);
    if (!now || !(now->area == area) || nowIndex != currentFrame_)
        return rect();
    const QRect changed = differingPart(beforeStep_, *now, compared);
    return changed.isEmpty() ? QRect() : changed.translated(pictureOrigin()).intersected(rect());
}

bool TRxGIFAnimator::coveredByLaterSibling(const QRect& area) const {
    QWidget* parent = parentWidget();
    if (!parent || area.isEmpty())
        return false;
    const QRect inParent = area.translated(pos());
    const QObjectList& siblings = parent->children();
    // Children are stacked in the order of the list: those after the view lie over it.
    for (qsizetype i = siblings.indexOf(const_cast<TRxGIFAnimator*>(this)) + 1; i < siblings.size(); ++i) {
        const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
        if (sibling && !sibling->isWindow() && sibling->isVisible() &&
            sibling->geometry().intersects(inParent))
            return true;
    }
    return false;
}

QPoint TRxGIFAnimator::pictureOrigin() const {
    return originIn(size(), image_.Width(), image_.Height());
}

QPoint TRxGIFAnimator::originIn(QSize viewSize, int pictureWidth, int pictureHeight) const {
    if (!Center || Stretch)
        return {0, 0};
    // Integer division truncates toward zero, as the placement rule wants for larger pictures.
    return {(viewSize.width() - pictureWidth) / 2, (viewSize.height() - pictureHeight) / 2};
}

GifRect TRxGIFAnimator::shownArea(QSize viewSize, int pictureWidth, int pictureHeight) const {
    const GifRect screen{0, 0, pictureWidth, pictureHeight};
    if (Stretch)
        return screen;
    const QRect visible =
        visibleInParent(viewSize).translated(-originIn(viewSize, pictureWidth, pictureHeight));
    return screen.intersected({visible.x(), visible.y(), visible.width(), visible.height()});
}

QRect TRxGIFAnimator::visibleInParent(QSize viewSize) const {
    const QRect view(QPoint(0, 0), viewSize);
    return parentWidget() ? view.intersected(parentWidget()->rect().translated(-pos())) : view;
}

bool TRxGIFAnimator::paintsPanelThrough() const {
    return Transparent && (image_.Empty() || image_.Picture().hasTransparentFrame());
}

QColor TRxGIFAnimator::viewColour() const {
    return parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
}

void TRxGIFAnimator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Where the picture is empty or has transparent pixels, nothing is painted and the panel
    // beneath shows through; otherwise the view starts in its panel's colour, unless the picture
    // covers all of it anyway.
    if (!paintsPanelThrough() && !coversItself_)
        painter.fillRect(rect(), viewColour());
    int reached = -1;
    const GifCanvas* frame = composedFrame(currentFrame_, &reached);
    paintedFrame_ = frame ? reached : -1;
    if (!frame)
        return;
    if (reached != currentFrame_)
        postCatchUp();
    const GifCanvas& canvas = *frame;
    const QPoint origin = pictureOrigin();
    // The composed frame is copied to the screen in one step. Composed over an opaque first
    // frame, every pixel is opaque, and an opaque image is copied rather than blended.
    const QImage::Format format = image_.Picture().frame(0).transparentIndex < 0
                                      ? QImage::Format_RGB32
                                      : QImage::Format_ARGB32_Premultiplied;
    const QImage composed(reinterpret_cast<const uchar*>(canvas.pixels.data()), canvas.area.width,
                          canvas.area.height, canvas.area.width * 4, format);
    if (Stretch)
        painter.drawImage(rect(), composed);
    else
        painter.drawImage(origin + QPoint(canvas.area.left, canvas.area.top), composed);
}

void TRxGIFAnimator::mousePressEvent(QMouseEvent* event) {
    // Qt grabs the mouse for the pressed widget until the release.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TRxGIFAnimator::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    // Only the part of the view inside its panel takes the mouse.
    if (visibleInParent(size()).contains(event->position().toPoint()))
        fireEvent(OnClick, this);
}

void TRxGIFAnimator::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click is not a click, so a fast double-click places one piece.
    pressed_ = false;
    event->accept();
}
