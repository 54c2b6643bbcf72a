#include "toolkit/Controls.h"

#include <QPalette>

TPanel::TPanel(QWidget* parent)
    : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
}

void TPanel::setColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
}

TButton::TButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    connect(this, &QPushButton::clicked, this, [this] { fireEvent(OnClick, this); });
}

TLabel::TLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent) {}

TStatusBar::TStatusBar(QWidget* parent)
    : QStatusBar(parent)
    , field_(new QLabel(this)) {
    field_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    addWidget(field_, 1);
}

QString TStatusBar::panelText(int index) const {
    return index == 0 ? field_->text() : QString();
}

void TStatusBar::setPanelText(int index, const QString& text) {
    if (index == 0)
        field_->setText(text);
}

TRzGroupBox::TRzGroupBox(QWidget* parent, const QString& title)
    : QGroupBox(title, parent) {
    setFlat(false);
}

TRzRadioGroup::TRzRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent) {
    group_.setExclusive(true);
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        group_.addButton(button, static_cast<int>(items_.size()));
        items_.push_back(button);
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked && !settingInCode_)
                fireEvent(OnClick, this);
        });
    }
    layoutItems();
}

int TRzRadioGroup::ItemIndex() const {
    return group_.checkedId();
}

void TRzRadioGroup::setItemIndex(int index) {
    settingInCode_ = true;
    if (index < 0 || index >= itemCount()) {
        // An exclusive group refuses to uncheck its last item.
        group_.setExclusive(false);
        for (QRadioButton* button : items_)
            button->setChecked(false);
        group_.setExclusive(true);
    } else {
        item(index)->setChecked(true);
    }
    settingInCode_ = false;
}

void TRzRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    layoutItems();
}

void TRzRadioGroup::layoutItems() {
    if (items_.empty())
        return;
    const QRect area = contentsRect().adjusted(8, 14, -8, -2);
    const int rowHeight = area.height() / itemCount();
    for (int i = 0; i < itemCount(); ++i)
        item(i)->setGeometry(area.left(), area.top() + i * rowHeight, area.width(), rowHeight);
}
