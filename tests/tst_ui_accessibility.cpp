// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the windows, through Qt's accessibility interface: the nine
// cells named by number and content, the status bar as a status bar, the About picture named.
#include "support/GameFixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <map>
#include <set>

namespace {
// The names of cells 1 to 9, in order.
using CellNames = QStringList;

QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return interface;
}

QString cellName(int cell) {
    return accessible(Form1->cellView(cell))->text(QAccessible::Name);
}

CellNames allCellNames() {
    CellNames names;
    for (int cell = 1; cell <= kCellCount; ++cell)
        names << cellName(cell);
    return names;
}

// Every cell empty but those given.
CellNames boardNames(const std::map<int, QString>& shown) {
    CellNames names;
    for (int cell = 1; cell <= kCellCount; ++cell)
        names << QStringLiteral("Клетка %1: пусто").arg(cell);
    for (const auto& [cell, name] : shown)
        names[cell - 1] = name;
    return names;
}

// Walks the tree of accessible objects below an interface, as a screen reader's review does.
void collect(QAccessibleInterface* interface, std::set<QObject*>& found, int depth = 0) {
    if (!interface || depth > 20)
        return;
    found.insert(interface->object());
    for (int i = 0; i < interface->childCount(); ++i)
        collect(interface->child(i), found, depth + 1);
}
} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void cellsAreNamedByNumberAndContent_data();
    void cellsAreNamedByNumberAndContent();
    void cellsArePicturesInTheWindowsTreeAndSayWhetherTheyArePlayable();
    void statusBarIsAStatusBarNamedByItsText();
    void aboutPictureHasAName();
};

void AccessibilityTest::cellsAreNamedByNumberAndContent_data() {
    QTest::addColumn<int>("startingItem"); // 0: yellow starts, 1: red
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<CellNames>("atPrompt"); // the names once the moves are made
    QTest::addRow("nothing played") << 0 << QList<int>{} << boardNames({});
    QTest::addRow("one yellow piece")
        << 0 << QList<int>{5} << boardNames({{5, QStringLiteral("Клетка 5: жёлтые")}});
    QTest::addRow("red starts, then yellow")
        << 1 << QList<int>{1, 9}
        << boardNames({{1, QStringLiteral("Клетка 1: красные")}, {9, QStringLiteral("Клетка 9: жёлтые")}});
    QTest::addRow("yellow wins the top row")
        << 0 << QList<int>{1, 4, 2, 5, 3}
        << boardNames({{1, QStringLiteral("Клетка 1: жёлтые, выигрышная линия")},
                       {2, QStringLiteral("Клетка 2: жёлтые, выигрышная линия")},
                       {3, QStringLiteral("Клетка 3: жёлтые, выигрышная линия")},
                       {4, QStringLiteral("Клетка 4: красные")},
                       {5, QStringLiteral("Клетка 5: красные")}});
    QTest::addRow("red wins a diagonal")
        << 1 << QList<int>{3, 1, 5, 2, 7}
        << boardNames({{1, QStringLiteral("Клетка 1: жёлтые")},
                       {2, QStringLiteral("Клетка 2: жёлтые")},
                       {3, QStringLiteral("Клетка 3: красные, выигрышная линия")},
                       {5, QStringLiteral("Клетка 5: красные, выигрышная линия")},
                       {7, QStringLiteral("Клетка 7: красные, выигрышная линия")}});
    QTest::addRow("a draw") << 0 << QList<int>{1, 2, 3, 5, 4, 6, 8, 7, 9}
                            << boardNames({{1, QStringLiteral("Клетка 1: жёлтые")},
                                           {2, QStringLiteral("Клетка 2: красные")},
                                           {3, QStringLiteral("Клетка 3: жёлтые")},
                                           {4, QStringLiteral("Клетка 4: жёлтые")},
                                           {5, QStringLiteral("Клетка 5: красные")},
                                           {6, QStringLiteral("Клетка 6: красные")},
                                           {7, QStringLiteral("Клетка 7: красные")},
                                           {8, QStringLiteral("Клетка 8: жёлтые")},
                                           {9, QStringLiteral("Клетка 9: жёлтые")}});
}

void AccessibilityTest::cellsAreNamedByNumberAndContent() {
    // Guards against cells a screen reader cannot tell apart (each name starts with its number),
    // names that lag behind the board, a winning line that is not told, and names that outlive
    // the match.
    QFETCH(int, startingItem);
    QFETCH(QList<int>, moves);
    QFETCH(CellNames, atPrompt);
    GameFixture game;
    ScriptedDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes};
    CellNames namesAtPrompt;
    dialogs.onShow = [&](const MessageBoxRequest&) { namesAtPrompt = allCellNames(); };
    QCOMPARE(allCellNames(), boardNames({}));

    GameFixture::chooseSide(startingItem);
    CellNames expected = boardNames({});
    for (int cell : moves) {
        GameFixture::click(cell);
        if (!dialogs.shown.empty())
            break;
        // Each move renames its own cell and leaves the others alone; only the result tells
        // the winning line.
        expected[cell - 1] = atPrompt.at(cell - 1).section(u',', 0, 0);
        QCOMPARE(allCellNames(), expected);
    }
    if (dialogs.shown.empty()) {
        QCOMPARE(allCellNames(), atPrompt);
        return;
    }
    // The result is named while its prompt is open; Yes empties the board and its names.
    QCOMPARE(namesAtPrompt, atPrompt);
    QCOMPARE(allCellNames(), boardNames({}));
}

void AccessibilityTest::cellsArePicturesInTheWindowsTreeAndSayWhetherTheyArePlayable() {
    // Guards against cells that a screen reader cannot reach from the window, or that claim to
    // be playable before the start-side choice.
    GameFixture game;
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    std::set<QObject*> found;
    collect(accessible(Form1), found);
    for (int cell = 1; cell <= kCellCount; ++cell) {
        QVERIFY2(found.count(Form1->cellView(cell)), qPrintable(QString::number(cell)));
        QAccessibleInterface* view = accessible(Form1->cellView(cell));
        QCOMPARE(view->role(), QAccessible::Graphic);
        QVERIFY(view->state().disabled);
        // Mouse only: the keyboard plays with the buttons and the choice, never the cells.
        QVERIFY(!view->state().focusable);
    }
    QVERIFY(found.count(Form1->StatusBar1));
    // The windows are windows, and a cell's panel is no window of its own.
    QCOMPARE(accessible(Form1)->role(), QAccessible::Window);
    QCOMPARE(accessible(Form1)->text(QAccessible::Name), QStringLiteral("Тарвелон 1.1"));
    QCOMPARE(accessible(AboutBox)->role(), QAccessible::Dialog);
    for (int cell = 1; cell <= kCellCount; ++cell)
        QCOMPARE(accessible(Form1->cellPanel(cell))->role(), QAccessible::Pane);
    QCOMPARE(accessible(Form1->RzGroupBox1)->text(QAccessible::Name), QStringLiteral("Игровое поле"));
    GameFixture::chooseSide(0);
    for (int cell = 1; cell <= kCellCount; ++cell)
        QVERIFY(!accessible(Form1->cellView(cell))->state().disabled);
}

void AccessibilityTest::statusBarIsAStatusBarNamedByItsText() {
    // Guards against a status bar that a screen reader sees as a plain pane, or whose name
    // keeps an old status.
    GameFixture game;
    QAccessibleInterface* bar = accessible(Form1->StatusBar1);
    QCOMPARE(bar->role(), QAccessible::StatusBar);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Кто же начнёт первым?"));
    GameFixture::chooseSide(1);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Красные начинают! Поехали!"));
    ScriptedDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes};
    GameFixture::play({1, 4, 2, 5, 3});
    QCOMPARE(dialogs.shown.at(0).statusText, QStringLiteral("Красные выиграли!!!"));
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Кто же начнёт первым?"));
}

void AccessibilityTest::aboutPictureHasAName() {
    // Guards against an unnamed picture, which a screen reader can only call "image".
    GameFixture game;
    QAccessibleInterface* picture = accessible(AboutBox->RxGIFAnimator1);
    QCOMPARE(picture->role(), QAccessible::Graphic);
    QVERIFY(picture->text(QAccessible::Name).contains(QStringLiteral("шлем")));
    for (QLabel* label :
         {static_cast<QLabel*>(AboutBox->ProductName), static_cast<QLabel*>(AboutBox->Copyright),
          static_cast<QLabel*>(AboutBox->Comments)})
        QCOMPARE(accessible(label)->text(QAccessible::Name), label->text());
}

QTEST_MAIN(AccessibilityTest)
#include "tst_ui_accessibility.moc"
