#pragma once

#include "toolkit/Controls.h"
#include "toolkit/gif/GIFImage.h"

#include <QWidget>

// The animated picture view: shows a GIF animation, raises OnClick, and carries a Tag that
// it never looks at itself.
class TRxGIFAnimator : public QWidget, public TTagged {
    Q_OBJECT
public:
    explicit TRxGIFAnimator(QWidget* parent);

    TGIFImage& Image() { return image_; }
    const TGIFImage& Image() const { return image_; }

    TNotifyEvent OnClick;

    bool Animate = false;
    bool Center = false;
    bool AutoSize = true;
    bool Loop = true;
    bool Stretch = false;
    bool Transparent = true;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pictureChanged();

    TGIFImage image_;
    bool pressed_ = false;
};
