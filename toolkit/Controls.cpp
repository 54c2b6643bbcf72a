// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"

#include "ModalResult.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>
#include <algorithm>

void setFixedLightGround(QWidget* control, const QColor& ground) {
    // A palette made from a light colour has dark text, whatever the theme's palette is.
    const QPalette light(ground);
    QPalette colours = control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Window, ground);
        // Only the roles that text on the ground itself is drawn in: a push button's caption
        // (ButtonText) stays on the theme's button face.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::PlaceholderText})
            colours.setColor(group, role, light.color(group, role));
    }
    control->setPalette(colours);
    control->setAutoFillBackground(true);
}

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
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (auto* form = dynamic_cast<TModalWindow*>(window()); form && ModalResult != 0)
            form->setModalResult(ModalResult);
        fireEvent(OnClick, this);
    });
}

void TButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused push button clicks on Enter, as on Space. With Shift, Ctrl or Alt held it
        // does not, even as the default button, which is where Qt's own button would.
        if (!event->isAutoRepeat() && event->modifiers() == Qt::NoModifier) {
            event->accept();
            click();
        } else {
            event->ignore();
        }
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        event->accept();
        focusNextPrevChild(true);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        event->accept();
        focusNextPrevChild(false);
        return;
    default:
        break;
    }
    QPushButton::keyPressEvent(event);
}

TLabel::TLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent) {}

TStatusBar::TStatusBar(QWidget* parent)
    : QWidget(parent)
    , field_(new QLabel(this))
    , grip_(new QSizeGrip(this)) {
    // Every property set, so the window's own font never reaches the bar.
    QFont barFont = QApplication::font("QStatusBar");
    barFont.setResolveMask(QFont::AllPropertiesResolved);
    setFont(barFont);
    field_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field_->setLineWidth(1);
    field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field_->setTextFormat(Qt::PlainText);
    field_->setIndent(2);
    resize(width(), fittingHeight());
}

int TStatusBar::fittingHeight() const {
    // A large system font would otherwise lose its descenders and run over the border.
    return std::max(kDefaultHeight, kFieldTop + 2 * field_->frameWidth() + field_->fontMetrics().height());
}

void TStatusBar::resizeEvent(QResizeEvent*) {
    // The field reaches to the bar's right end; the grip sits in its bottom-right corner.
    field_->setGeometry(0, kFieldTop, width(), height() - kFieldTop);
    const QSize gripSize = grip_->sizeHint().boundedTo(QSize(height() - kFieldTop, height() - kFieldTop));
    grip_->setGeometry(width() - gripSize.width(), height() - gripSize.height(), gripSize.width(),
                       gripSize.height());
    grip_->raise();
}

QString TStatusBar::panelText(int index) const {
    return index == 0 ? field_->text() : QString();
}

void TStatusBar::setPanelText(int index, const QString& text) {
    if (index != 0 || text == field_->text())
        return;
    field_->setText(text);
    // The bar is named by its text: a screen reader learns of every new status.
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
}

namespace {
// Fusion draws a group box's frame from a small PNG in Qt's own resources, read through QPixmap
// at the first paint and kept in Qt's pixmap cache. Qt's image reader, given a file whose format
// no plugin claims (PNG, which Qt reads itself), loads every image format plugin to ask each one
// first: the SVG and JPEG plugins with their libraries, about 0.4 MB that the game never uses.
// Read once here with the plugin folders out of sight, the picture is read by Qt's own PNG
// reader and goes into the cache where the style finds it; the folders are then given back, so
// the plugins are there for anything that needs them (the application icon's ICO). Under another
// style the picture is only a few hundred bytes that nothing paints.
void readGroupFramePictureWithoutPlugins() {
    static bool read = false;
    if (read)
        return;
    read = true;
    const QString frame = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    if (!QFile::exists(frame))
        return;
    const QStringList pluginFolders = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    QPixmap picture;
    picture.load(frame);
    QCoreApplication::setLibraryPaths(pluginFolders);
}
} // namespace

TRzGroupBox::TRzGroupBox(QWidget* parent, const QString& title)
    : QGroupBox(title, parent) {
    readGroupFramePictureWithoutPlugins();
    setFlat(false);
}

namespace {
// A radio item reacts over its whole width, not only over its circle and its text. It takes the
// focus only from a press, never from Tab.
class TRzRadioItem : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

    void focusInEvent(QFocusEvent* event) override {
        // Qt makes a focused item of a group its group's tab stop, and once the group is enabled
        // again Tab would reach that item: every item stays a press-only focus target.
        QRadioButton::focusInEvent(event);
        if (QButtonGroup* items = group())
            for (QAbstractButton* item : items->buttons())
                item->setFocusPolicy(Qt::ClickFocus);
    }
};
} // namespace

TRzRadioGroup::TRzRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent) {
    readGroupFramePictureWithoutPlugins();
    group_.setExclusive(true);
    for (const QString& text : items) {
        auto* button = new TRzRadioItem(text, this);
        button->setFocusPolicy(Qt::ClickFocus);
        group_.addButton(button, static_cast<int>(items_.size()));
        items_.push_back(button);
        // Only a change to selected is a choice: a press on the selected item toggles nothing.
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
    // The items share the room below the title in one column, each as high as a row.
    const QRect area = contentsRect().adjusted(8, 0, -8, -2);
    const int rowHeight = area.height() / itemCount();
    for (int i = 0; i < itemCount(); ++i)
        item(i)->setGeometry(area.left(), area.top() + i * rowHeight, area.width(), rowHeight);
}
