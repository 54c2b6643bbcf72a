// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Events.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QStringList>
#include <vector>

// A general-purpose 32-bit number that every component carries, 0 when created.
struct TTagged {
    qint32 Tag = 0;
};

// Gives a control a light ground of its own that no theme changes, and the text colours of a
// light palette, so that its labels stay readable under a dark theme: the theme's light text
// would vanish on a white ground. Children inherit both; push buttons keep the theme's colours.
void setFixedLightGround(QWidget* control, const QColor& ground);

// A panel with a raised one-pixel bevel and a colour of its own.
class TPanel : public QFrame, public TTagged {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);
    void setColor(const QColor& color);
};

// A push button; a click is a press and release over it, or Space or Enter while focused.
// The arrow keys move the focus on to the next or previous tab stop of the window, Right and
// Down forward, Left and Up back.
class TButton : public QPushButton, public TTagged {
    Q_OBJECT
public:
    TButton(const QString& caption, QWidget* parent);
    TNotifyEvent OnClick;

    // A click first gives the button's form this modal result (none: 0), then runs OnClick; in a
    // form shown modally a non-zero result ends the showing.
    int ModalResult = 0;
    // setDefault(true) makes it its form's default button: drawn as one, and clicked by Enter
    // without Shift, Ctrl or Alt wherever the focus is in the form (TForm does that). Qt's own
    // rule, which also takes Enter with those keys held, never applies.

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TLabel : public QLabel, public TTagged {
    Q_OBJECT
public:
    TLabel(const QString& caption, QWidget* parent);
};

// A status bar with one field that spans the whole bar: lowered border, text on the left,
// a size grip at the right end. It keeps the system's status-bar font whatever its window uses,
// and is as high as that font needs, never lower than the classic bar. Assistive technology sees
// a status bar named by its text.
class TStatusBar : public QWidget, public TTagged {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent);
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    QLabel* panel(int index) const { return index == 0 ? field_ : nullptr; }
    QSizeGrip* sizeGrip() const { return grip_; }

    // The classic bar's height, which fits the system's usual status-bar fonts.
    static constexpr int kDefaultHeight = 19;
    // The field starts this far below the bar's top edge.
    static constexpr int kFieldTop = 2;
    // The height that shows one line of the bar's font whole inside the field's border.
    int fittingHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* field_;
    QSizeGrip* grip_;
};

// An untitled frame in the flat group style.
class TRzGroupBox : public QGroupBox, public TTagged {
    Q_OBJECT
public:
    explicit TRzGroupBox(QWidget* parent, const QString& title = QString());
};

// A titled frame of radio items, one column. It reports a click each time an unselected item
// becomes the selected one through the user (a press and release over it, or the arrow keys);
// a press on the selected item and setting ItemIndex in code report nothing. Disabled, its
// items take no input and the selected one stays shown. The items take the focus only from
// a press: the keyboard never tabs into the group.
class TRzRadioGroup : public QGroupBox, public TTagged {
    Q_OBJECT
public:
    TRzRadioGroup(const QString& title, const QStringList& items, QWidget* parent);

    // -1 while nothing is selected, else the index of the selected item. Any index outside
    // the items clears the selection.
    int ItemIndex() const;
    void setItemIndex(int index);

    QRadioButton* item(int index) const { return items_.at(static_cast<size_t>(index)); }
    int itemCount() const { return static_cast<int>(items_.size()); }

    TNotifyEvent OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutItems();

    QButtonGroup group_;
    std::vector<QRadioButton*> items_;
    bool settingInCode_ = false;
};
