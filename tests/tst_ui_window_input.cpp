// SPDX-License-Identifier: GPL-3.0-or-later
// What the game flow relies on from the main window's controls: when the radio group reports a
// choice, what counts as a click on a cell, and where the keyboard focus goes.
#include "support/GameFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {
const QString kExitQuestion = QStringLiteral("Ты правда хочешь выйти?");

// A radio group on a window of its own that records ItemIndex at every reported click.
struct RadioFixture {
    RadioFixture()
        : group(QStringLiteral("Кто начинает?"), {QStringLiteral("Жёлтые"), QStringLiteral("Красные")},
                &window) {
        window.resize(300, 150);
        group.setGeometry(8, 8, 193, 57);
        group.OnClick = [this](QObject* sender) {
            QCOMPARE(sender, &group);
            // The other item is no longer selected when the handler runs.
            const int index = group.ItemIndex();
            for (int i = 0; i < group.itemCount(); ++i)
                QCOMPARE(group.item(i)->isChecked(), i == index);
            reported << index;
        };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    TRzRadioGroup group;
    QList<int> reported;
};

// Mouse events go through the window, as the platform delivers them: to whatever control lies
// under the point, with the pressed control keeping the mouse until the release, and a second
// press soon after the first becoming a double-click.
QPoint inWindowOf(QWidget* widget, QPoint position) {
    return widget->mapTo(widget->window(), position);
}
void pressAt(QWidget* widget, QPoint position) {
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindowOf(widget, position));
}
void releaseAt(QWidget* widget, QPoint position) {
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindowOf(widget, position));
}
void clickAt(QWidget* widget, QPoint position) {
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindowOf(widget, position));
}

void perform(RadioFixture& radio, const QString& step) {
    const QStringList words = step.split(u' ');
    const QString action = words[0];
    const int index = words.size() > 1 ? words[1].toInt() : -1;
    QRadioButton* item = index >= 0 ? radio.group.item(index) : nullptr;
    const QPoint centre = item ? item->rect().center() : QPoint();
    if (action == QLatin1String("click")) {
        clickAt(item, centre);
    } else if (action == QLatin1String("releaseOutside")) {
        pressAt(item, centre);
        releaseAt(item, QPoint(centre.x(), -30));
    } else if (action == QLatin1String("code")) {
        radio.group.setItemIndex(index);
    } else if (action == QLatin1String("disable")) {
        radio.group.setEnabled(false);
    } else if (action == QLatin1String("enable")) {
        radio.group.setEnabled(true);
    } else if (action == QLatin1String("down")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    } else if (action == QLatin1String("space")) {
        QTest::keyClick(item, Qt::Key_Space);
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

QWidget* focused() {
    return QApplication::focusWidget();
}

void showAndActivate() {
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

// Answers the real message boxes as the user would, with their buttons: the first ones with the
// given answers, every later one with its escape button, and keeps each box's text.
struct AnsweredBoxes {
    explicit AnsweredBoxes(std::deque<QMessageBox::StandardButton> givenAnswers)
        : answers(std::move(givenAnswers)) {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            texts << box->text();
            QAbstractButton* button = box->escapeButton();
            if (!answers.empty()) {
                button = box->button(answers.front());
                answers.pop_front();
            }
            button->click();
        });
        poll.start(5);
    }
    std::deque<QMessageBox::StandardButton> answers;
    QStringList texts;
    QTimer poll;
};

// A key as the platform delivers it: to whatever has the focus in the active window.
void pressKey(Qt::Key key) {
    QTest::keyClick(Form1->windowHandle(), key);
}

// No control has the focus: nowhere, or the window itself.
bool noControlFocused() {
    return focused() == nullptr || focused() == Form1;
}

} // namespace

class WindowInputTest : public QObject {
    Q_OBJECT
private slots:
    void radioGroupReportsOnlyNewSelectionsByTheUser_data();
    void radioGroupReportsOnlyNewSelectionsByTheUser();
    void disabledRadioGroupKeepsTheSelectionShown();
    void disablingTheRadioGroupLeavesTheFocusOnTheWindow();
    void e2ePointsHitTheRadioItems();
    void focusStartsOnTheExitButton();
    void keysCycleTheThreeButtons_data();
    void keysCycleTheThreeButtons();
    void nothingElseIsReachedByTheKeyboard_data();
    void nothingElseIsReachedByTheKeyboard();
    void messageBoxLeavesTheFocusWhereItWas_data();
    void messageBoxLeavesTheFocusWhereItWas();
    void buttonKeys_data();
    void buttonKeys();
    void cellClickIsAPressAndReleaseInside_data();
    void cellClickIsAPressAndReleaseInside();
    void doubleClickIsOneClick();
    void deadStripsOfCells1And4_data();
    void deadStripsOfCells1And4();
    void disabledCellLooksLikeAnEnabledOne();
};

void WindowInputTest::radioGroupReportsOnlyNewSelectionsByTheUser_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<int>("itemIndex");
    QTest::addRow("click on an unselected item") << QStringList{"click 0"} << QList<int>{0} << 0;
    QTest::addRow("click on the other item") << QStringList{"click 1"} << QList<int>{1} << 1;
    QTest::addRow("release outside selects nothing") << QStringList{"releaseOutside 0"} << QList<int>{} << -1;
    QTest::addRow("press on the selected item") << QStringList{"click 0", "click 0"} << QList<int>{0} << 0;
    QTest::addRow("switch to the other item") << QStringList{"click 0", "click 1"} << QList<int>{0, 1} << 1;
    QTest::addRow("cleared in code, not reported")
        << QStringList{"click 1", "code -1"} << QList<int>{1} << -1;
    QTest::addRow("same item again after clearing")
        << QStringList{"click 1", "code -1", "click 1"} << QList<int>{1, 1} << 1;
    QTest::addRow("selected in code, not reported") << QStringList{"code 1"} << QList<int>{} << 1;
    QTest::addRow("disabled ignores the mouse") << QStringList{"disable", "click 0"} << QList<int>{} << -1;
    QTest::addRow("disabled ignores the keyboard")
        << QStringList{"click 0", "disable", "space 1", "down"} << QList<int>{0} << 0;
    QTest::addRow("enabled again takes the mouse")
        << QStringList{"disable", "enable", "click 0"} << QList<int>{0} << 0;
    QTest::addRow("arrow key moves the selection") << QStringList{"click 0", "down"} << QList<int>{0, 1} << 1;
}

void WindowInputTest::radioGroupReportsOnlyNewSelectionsByTheUser() {
    // Guards against a start-side choice reported twice, reported for a reset, or not at all.
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, reported);
    QFETCH(int, itemIndex);
    RadioFixture radio;
    for (const QString& step : steps)
        perform(radio, step);
    QCOMPARE(radio.reported, reported);
    QCOMPARE(radio.group.ItemIndex(), itemIndex);
    for (int i = 0; i < radio.group.itemCount(); ++i)
        QCOMPARE(radio.group.item(i)->isChecked(), i == itemIndex);
}

void WindowInputTest::disabledRadioGroupKeepsTheSelectionShown() {
    // Guards against a disabled group that loses or hides the chosen side.
    GameFixture game;
    ScriptedDialogs dialogs;
    showAndActivate();
    clickAt(Form1->RzRadioGroup1->item(1), QPoint(30, 8));
    QVERIFY(!Form1->RzRadioGroup1->isEnabled());
    QVERIFY(!Form1->RzRadioGroup1->item(0)->isEnabled());
    QVERIFY(Form1->RzRadioGroup1->item(1)->isChecked());
    QCOMPARE(Form1->StatusBar1->panelText(0), QStringLiteral("Красные начинают! Поехали!"));
    // A reset clears the selection without a report: the status text stays the waiting one.
    Form1->Button4->click();
    QCOMPARE(Form1->RzRadioGroup1->ItemIndex(), -1);
    QCOMPARE(Form1->StatusBar1->panelText(0), QStringLiteral("Кто же начнёт первым?"));
    QVERIFY(!Form1->cellView(1)->isEnabled());
}

void WindowInputTest::disablingTheRadioGroupLeavesTheFocusOnTheWindow() {
    // Guards against the focus jumping to a button when the group is disabled after a press.
    GameFixture game;
    showAndActivate();
    clickAt(Form1->RzRadioGroup1->item(0), QPoint(30, 8));
    QVERIFY(!Form1->RzRadioGroup1->isEnabled());
    QCOMPARE(focused(), nullptr);
    QVERIFY(Form1->isActiveWindow());
    // Tab from there goes to the exit button.
    QTest::keyClick(Form1, Qt::Key_Tab);
    QCOMPARE(focused(), Form1->Button3);
}

void WindowInputTest::e2ePointsHitTheRadioItems() {
    // The end-to-end test clicks the items at these window points; guards against drift.
    GameFixture game;
    showAndActivate();
    QCOMPARE(Form1->childAt(416, 43), Form1->RzRadioGroup1->item(0));
    QCOMPARE(Form1->childAt(416, 62), Form1->RzRadioGroup1->item(1));
    QCOMPARE(Form1->childAt(472, 316), Form1->Button3);
}

void WindowInputTest::focusStartsOnTheExitButton() {
    // Guards against Enter after start-up doing nothing, or starting a new game.
    GameFixture game;
    ScriptedDialogs dialogs;
    showAndActivate();
    QCOMPARE(focused(), Form1->Button3);
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(dialogs.texts(), QStringList{kExitQuestion});
}

void WindowInputTest::keysCycleTheThreeButtons_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("order");
    const QStringList forward = {"Button4", "Button1", "Button3", "Button4"};
    const QStringList backward = {"Button1", "Button4", "Button3", "Button1"};
    QTest::addRow("Tab") << int(Qt::Key_Tab) << forward;
    QTest::addRow("Shift+Tab") << int(Qt::Key_Backtab) << backward;
    QTest::addRow("Right") << int(Qt::Key_Right) << forward;
    QTest::addRow("Down") << int(Qt::Key_Down) << forward;
    QTest::addRow("Left") << int(Qt::Key_Left) << backward;
    QTest::addRow("Up") << int(Qt::Key_Up) << backward;
}

void WindowInputTest::keysCycleTheThreeButtons() {
    // Guards against a tab order other than exit, new game, About, or arrows that stop at an end.
    QFETCH(int, key);
    QFETCH(QStringList, order);
    GameFixture game;
    showAndActivate();
    QCOMPARE(focused(), Form1->Button3);
    for (const QString& next : order) {
        QTest::keyClick(focused(), Qt::Key(key));
        QVERIFY(focused());
        QCOMPARE(focused()->objectName(), next);
    }
}

void WindowInputTest::nothingElseIsReachedByTheKeyboard_data() {
    // The items the player chose with the mouse, one match each, every match ended by a click on
    // "Начать новую игру".
    QTest::addColumn<QList<int>>("chosen");
    QTest::addRow("before any match") << QList<int>{};
    QTest::addRow("after a match as yellow") << QList<int>{0};
    QTest::addRow("after a match as red") << QList<int>{1};
    QTest::addRow("after three matches") << QList<int>{0, 1, 0};
}

void WindowInputTest::nothingElseIsReachedByTheKeyboard() {
    // Guards against the radio items, the cells or the scroll area becoming tab stops, also the
    // item a press once focused: Tab would reach it, and Down + Space would choose the other side.
    QFETCH(QList<int>, chosen);
    GameFixture game;
    ScriptedDialogs dialogs;
    showAndActivate();
    for (int item : chosen) {
        clickAt(Form1->RzRadioGroup1->item(item), QPoint(30, 8));
        QVERIFY(!Form1->RzRadioGroup1->isEnabled());
        clickAt(Form1->Button4, Form1->Button4->rect().center());
        QVERIFY(Form1->RzRadioGroup1->isEnabled());
    }
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QSet<QWidget*> reached;
        for (int i = 0; i < 12; ++i) {
            pressKey(key);
            reached.insert(focused());
        }
        QCOMPARE(reached, (QSet<QWidget*>{Form1->Button3, Form1->Button4, Form1->Button1}));
    }
    QCOMPARE(Form1->RzRadioGroup1->ItemIndex(), -1);
    QVERIFY(dialogs.shown.empty());
}

void WindowInputTest::messageBoxLeavesTheFocusWhereItWas_data() {
    QTest::addColumn<QString>("box");
    QTest::addRow("error report") << "error report";
    QTest::addRow("occupied-cell notice") << "occupied-cell notice";
    QTest::addRow("Yes to the replay prompt") << "replay prompt";
}

void WindowInputTest::messageBoxLeavesTheFocusWhereItWas() {
    // Guards against a real message box that, answered while no control had the focus, hands
    // it to the exit button: Space would then ask "Ты правда хочешь выйти?".
    QFETCH(QString, box);
    GameFixture game;
    showAndActivate();
    clickAt(Form1->RzRadioGroup1->item(0), QPoint(30, 8));
    QCOMPARE(focused(), nullptr);
    // A view takes its picture's size: the middle of a placed piece is its only pixel.
    const auto clickCell = [](int cell) {
        clickAt(Form1->cellView(cell), Form1->cellView(cell)->rect().center());
    };
    QStringList asked;
    {
        AnsweredBoxes boxes({box == QLatin1String("replay prompt") ? QMessageBox::Yes : QMessageBox::Ok});
        if (box == QLatin1String("error report")) {
            game.removePicture(QStringLiteral("003"));
            clickCell(5);
        } else if (box == QLatin1String("occupied-cell notice")) {
            // A cell between the two presses on cell 5, so that the second is no double-click.
            for (int cell : {5, 1, 5})
                clickCell(cell);
        } else {
            for (int cell : {1, 4, 2, 5, 3})
                clickCell(cell);
        }
        QCOMPARE(boxes.texts.size(), 1);
        // Qt hands the focus on in the same step that activates the window.
        QTRY_VERIFY(Form1->isActiveWindow());
        QVERIFY2(noControlFocused(), qPrintable(focused() ? focused()->objectName() : QString()));
        pressKey(Qt::Key_Space);
        pressKey(Qt::Key_Return);
        asked = boxes.texts.mid(1);
    }
    QCOMPARE(asked, QStringList{});
    QVERIFY(!game.application().Terminated());
    // Tab from there goes to the exit button.
    pressKey(Qt::Key_Tab);
    QCOMPARE(focused(), Form1->Button3);
}

void WindowInputTest::buttonKeys_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("asked");
    QTest::addRow("Enter on the exit button")
        << "Button3" << int(Qt::Key_Return) << QStringList{kExitQuestion};
    QTest::addRow("keypad Enter") << "Button3" << int(Qt::Key_Enter) << QStringList{kExitQuestion};
    QTest::addRow("Space on the exit button")
        << "Button3" << int(Qt::Key_Space) << QStringList{kExitQuestion};
    QTest::addRow("Esc is no cancel button") << "Button3" << int(Qt::Key_Escape) << QStringList{};
    QTest::addRow("Enter on new game asks nothing") << "Button4" << int(Qt::Key_Return) << QStringList{};
    QTest::addRow("Enter with no focused button") << "" << int(Qt::Key_Return) << QStringList{};
}

void WindowInputTest::buttonKeys() {
    // Guards against a default or cancel button, or a focused button deaf to Enter.
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QStringList, asked);
    GameFixture game;
    ScriptedDialogs dialogs;
    showAndActivate();
    GameFixture::chooseSide(0);
    GameFixture::play({5});
    if (button.isEmpty()) {
        Form1->setFocus();
        QCOMPARE(focused(), static_cast<QWidget*>(Form1));
    } else {
        Form1->findChild<QWidget*>(button)->setFocus();
    }
    QTest::keyClick(focused(), Qt::Key(key));
    QCOMPARE(dialogs.texts(), asked);
    // Enter on "Начать новую игру" clears the board; no other key touches it.
    const bool newGame = button == QLatin1String("Button4");
    QCOMPARE(Form1->cellView(5)->Tag, newGame ? cell::kEmpty : cell::kYellow);
}

void WindowInputTest::cellClickIsAPressAndReleaseInside_data() {
    QTest::addColumn<QPoint>("release"); // in the view
    QTest::addColumn<std::int32_t>("state");
    QTest::addRow("release inside") << QPoint(60, 60) << cell::kYellow;
    QTest::addRow("release at the far corner") << QPoint(99, 99) << cell::kYellow;
    QTest::addRow("release outside, right") << QPoint(130, 50) << cell::kEmpty;
    QTest::addRow("release outside, above") << QPoint(50, -1) << cell::kEmpty;
}

void WindowInputTest::cellClickIsAPressAndReleaseInside() {
    // Guards against a piece placed by a press that the player dragged away from the cell.
    QFETCH(QPoint, release);
    QFETCH(std::int32_t, state);
    GameFixture game;
    ScriptedDialogs dialogs;
    showAndActivate();
    GameFixture::chooseSide(0);
    TRxGIFAnimator* view = Form1->cellView(5);
    pressAt(view, QPoint(50, 50));
    releaseAt(view, release);
    QCOMPARE(view->Tag, state);
    QVERIFY(dialogs.shown.empty());
}

void WindowInputTest::doubleClickIsOneClick() {
    // Guards against a fast double-click placing a piece and then reporting the cell occupied.
    GameFixture game;
    ScriptedDialogs dialogs;
    showAndActivate();
    GameFixture::chooseSide(0);
    TRxGIFAnimator* view = Form1->cellView(5);
    QTest::mouseDClick(Form1->windowHandle(), Qt::LeftButton, {}, inWindowOf(view, QPoint(50, 50)));
    QCOMPARE(view->Tag, cell::kYellow);
    QCOMPARE(sideToMove, cell::kRed);
    QVERIFY(dialogs.shown.empty());
}

void WindowInputTest::deadStripsOfCells1And4_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<QPoint>("inPanel");
    QTest::addColumn<bool>("reacts");
    for (int row : {97, 98, 99}) {
        QTest::addRow("cell 1, row %d", row) << 1 << QPoint(50, row) << false;
        QTest::addRow("cell 4, row %d", row) << 4 << QPoint(50, row) << false;
    }
    QTest::addRow("cell 4, rightmost column") << 4 << QPoint(99, 50) << false;
    QTest::addRow("cell 1, last live row") << 1 << QPoint(50, 96) << true;
    QTest::addRow("cell 1, rightmost column") << 1 << QPoint(99, 50) << true;
    QTest::addRow("cell 4, last live column") << 4 << QPoint(98, 50) << true;
    QTest::addRow("cell 4, leftmost column") << 4 << QPoint(0, 50) << true;
    QTest::addRow("cell 2, bottom-right corner") << 2 << QPoint(99, 99) << true;
    QTest::addRow("cell 7, bottom row") << 7 << QPoint(50, 99) << true;
}

void WindowInputTest::deadStripsOfCells1And4() {
    // Guards against cell views sized to their panels instead of their designed bounds.
    QFETCH(int, cell);
    QFETCH(QPoint, inPanel);
    QFETCH(bool, reacts);
    GameFixture game;
    ScriptedDialogs dialogs;
    showAndActivate();
    GameFixture::chooseSide(0);
    clickAt(Form1->cellPanel(cell), inPanel);
    QCOMPARE(Form1->cellView(cell)->Tag, reacts ? cell::kYellow : cell::kEmpty);
    QVERIFY(dialogs.shown.empty());
}

void WindowInputTest::disabledCellLooksLikeAnEnabledOne() {
    // Guards against disabled cells drawn greyed: only their reaction to the mouse may change.
    GameFixture game;
    showAndActivate();
    QVERIFY(!Form1->cellView(5)->isEnabled());
    const QImage disabled = Form1->cellPanel(5)->grab().toImage();
    GameFixture::chooseSide(0);
    QVERIFY(Form1->cellView(5)->isEnabled());
    QCOMPARE(Form1->cellPanel(5)->grab().toImage(), disabled);
}

QTEST_MAIN(WindowInputTest)
#include "tst_ui_window_input.moc"
