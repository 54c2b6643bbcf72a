#include "toolkit/RxGIFAnimator.h"

#include <QMouseEvent>
#include <QPainter>

TRxGIFAnimator::TRxGIFAnimator(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    image_.OnChange = [this] { pictureChanged(); };
}

void TRxGIFAnimator::pictureChanged() {
    update();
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
    if (rect().contains(event->position().toPoint()))
        fireEvent(OnClick, this);
}

void TRxGIFAnimator::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click is not a click, so a fast double-click places one piece.
    pressed_ = false;
    event->accept();
}

void TRxGIFAnimator::paintEvent(QPaintEvent*) {}
