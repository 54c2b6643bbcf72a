// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GameFixture.h"
#include "support/SystemErrors.h"

#include <QSignalSpy>

namespace {
constexpr std::int32_t _ = cell::kEmpty;
constexpr std::int32_t Yl = cell::kYellow;
constexpr std::int32_t Rd = cell::kRed;

const QString kWaiting = QStringLiteral("Кто же начнёт первым?");
const QString kYellowStarts = QStringLiteral("Жёлтые начинают! Поехали!");
const QString kRedStarts = QStringLiteral("Красные начинают! Поехали!");
const QString kOccupied = QStringLiteral("Поле уже занято! Попробуй другое.");
const QString kWinnerPrompt = QStringLiteral("У нас есть победитель! Повторим?");
const QString kDrawPrompt = QStringLiteral("Ничья! Повторим?");
const QString kExitQuestion = QStringLiteral("Ты правда хочешь выйти?");

QString status() {
    return Form1->StatusBar1->panelText(0);
}

bool cellsEnabled() {
    for (int cell = 1; cell <= kCellCount; ++cell)
        if (!Form1->cellView(cell)->isEnabled())
            return false;
    return true;
}

bool cellsDisabled() {
    for (int cell = 1; cell <= kCellCount; ++cell)
        if (Form1->cellView(cell)->isEnabled())
            return false;
    return true;
}

void verifyWaitingForChoice() {
    QCOMPARE(GameFixture::board(), CellStates{});
    QVERIFY(cellsDisabled());
    QVERIFY(Form1->RzRadioGroup1->isEnabled());
    QCOMPARE(Form1->RzRadioGroup1->ItemIndex(), -1);
    QCOMPARE(status(), kWaiting);
    for (int cell = 1; cell <= kCellCount; ++cell)
        QVERIFY(Form1->cellView(cell)->Image().Empty());
}

QString openError(const GameFixture& game, const QString& picture) {
    return QStringLiteral("Cannot open file \"%1\". %2.")
        .arg(QDir::toNativeSeparators(QDir(game.folder()).absoluteFilePath(picture)),
             system_errors::fileNotFound());
}
} // namespace

class FlowTest : public QObject {
    Q_OBJECT
private slots:
    void startsWaitingForTheChoice();
    void cellsIgnoreClicksBeforeTheChoice();
    void startSideChoice_data();
    void startSideChoice();
    void occupiedCellKeepsBoardAndSide();
    void matchOutcome_data();
    void matchOutcome();
    void yesToReplayStartsANewMatch();
    void otherAnswersToReplayEndTheProgram_data();
    void otherAnswersToReplayEndTheProgram();
    void newGameMidMatchClearsAtOnce();
    void resetKeepsTheSideToMove();
    void exitQuestion_data();
    void exitQuestion();
    void missingPiecePictureLeavesTheCellEmpty();
    void missingWinningPictureKeepsTheLineAndRetries();
#ifdef Q_OS_UNIX
    void removedGameFolderIsReportedByThePathTried();
#endif
};

void FlowTest::startsWaitingForTheChoice() {
    // Guards against a creation handler that misses a step of the reset.
    GameFixture game;
    verifyWaitingForChoice();
    QCOMPARE(sideToMove, cell::kEmpty);
}

void FlowTest::cellsIgnoreClicksBeforeTheChoice() {
    // A disabled cell must place nothing and show no notice: the click reaches only its panel.
    GameFixture game;
    ScriptedDialogs dialogs;
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    for (int cell = 1; cell <= kCellCount; ++cell)
        QTest::mouseClick(Form1->cellView(cell), Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(GameFixture::board(), CellStates{});
    QVERIFY(dialogs.shown.empty());
    // The same click on an enabled cell does reach its handler.
    GameFixture::chooseSide(0);
    QTest::mouseClick(Form1->cellView(5), Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(GameFixture::board(), (CellStates{_, _, _, _, Yl, _, _, _, _}));
}

void FlowTest::startSideChoice_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<CellStates>("afterThreeMoves");
    QTest::addRow("Жёлтые") << 0 << kYellowStarts << CellStates{Yl, Rd, Yl, _, _, _, _, _, _};
    QTest::addRow("Красные") << 1 << kRedStarts << CellStates{Rd, Yl, Rd, _, _, _, _, _, _};
}

void FlowTest::startSideChoice() {
    // The chosen side places the first piece, the pieces alternate, and the starting text stays.
    QFETCH(int, item);
    QFETCH(QString, statusText);
    QFETCH(CellStates, afterThreeMoves);
    GameFixture game;
    ScriptedDialogs dialogs;
    GameFixture::chooseSide(item);
    QCOMPARE(status(), statusText);
    QVERIFY(cellsEnabled());
    QVERIFY(!Form1->RzRadioGroup1->isEnabled());
    QCOMPARE(Form1->RzRadioGroup1->ItemIndex(), item);
    GameFixture::play({1, 2, 3});
    QCOMPARE(GameFixture::board(), afterThreeMoves);
    QCOMPARE(status(), statusText);
    QVERIFY(dialogs.shown.empty());
}

void FlowTest::occupiedCellKeepsBoardAndSide() {
    // A click on a taken cell shows the notice and must neither overwrite it nor pass the turn.
    GameFixture game;
    ScriptedDialogs dialogs;
    GameFixture::chooseSide(0);
    GameFixture::play({5, 5});
    QCOMPARE(dialogs.texts(), QStringList{kOccupied});
    const MessageBoxRequest& notice = dialogs.shown.front().request;
    QCOMPARE(notice.caption, game.application().Title());
    QCOMPARE(notice.icon, QMessageBox::NoIcon);
    QCOMPARE(notice.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(sideToMove, cell::kRed);
    GameFixture::click(1);
    QCOMPARE(GameFixture::board(), (CellStates{Rd, _, _, _, Yl, _, _, _, _}));
}

void FlowTest::matchOutcome_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<CellStates>("boardAtPrompt");
    // Yellow's last move completes the top row and the left column at once: one win, announced.
    QTest::addRow("two lines at once")
        << 0 << QList<int>{2, 5, 3, 6, 4, 8, 7, 9, 1} << kWinnerPrompt << QStringLiteral("Жёлтые выиграли!!!")
        << CellStates{Yl, Yl, Yl, Yl, Rd, Rd, Yl, Rd, Rd};
    // Red's 9 completes 1-5-9 on the ninth move: the draw test must not run once a line matched.
    QTest::addRow("win on a full board")
        << 1 << QList<int>{1, 2, 3, 4, 5, 6, 8, 7, 9} << kWinnerPrompt
        << QStringLiteral("Красные выиграли!!!") << CellStates{Rd, Yl, Rd, Yl, Rd, Yl, Yl, Rd, Rd};
    // Yellow 1, 3, 4, 8, 9; red 2, 5, 6, 7: no line.
    QTest::addRow("draw") << 0 << QList<int>{1, 2, 3, 5, 4, 6, 8, 7, 9} << kDrawPrompt
                          << QStringLiteral("Победила дружба!!!")
                          << CellStates{Yl, Rd, Yl, Yl, Rd, Rd, Rd, Yl, Yl};
}

void FlowTest::matchOutcome() {
    // The last move's piece is placed and the result is in the status bar while the replay
    // prompt is open; the prompt is the classic confirmation, Yes by default.
    QFETCH(int, side);
    QFETCH(QList<int>, moves);
    QFETCH(QString, prompt);
    QFETCH(QString, statusText);
    QFETCH(CellStates, boardAtPrompt);
    GameFixture game;
    ScriptedDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes};
    CellStates beforePrompt{};
    dialogs.onShow = [&](const MessageBoxRequest&) { beforePrompt = GameFixture::board(); };
    GameFixture::chooseSide(side);
    for (int cell : moves)
        GameFixture::click(cell);
    QCOMPARE(dialogs.texts(), QStringList{prompt});
    QCOMPARE(dialogs.shown.front().statusText, statusText);
    QCOMPARE(beforePrompt, boardAtPrompt);
    const MessageBoxRequest& request = dialogs.shown.front().request;
    QCOMPARE(request.caption, QStringLiteral("Confirm"));
    QCOMPARE(request.icon, QMessageBox::Question);
    QCOMPARE(request.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(request.defaultButton, QMessageBox::Yes);
    QCOMPARE(request.escapeButton, QMessageBox::No);
}

void FlowTest::yesToReplayStartsANewMatch() {
    // Yes must give the full reset: empty disabled cells, the choice open again, the waiting text.
    GameFixture game;
    ScriptedDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes};
    GameFixture::chooseSide(0);
    GameFixture::play({1, 4, 2, 5, 3});
    QCOMPARE(dialogs.texts(), QStringList{kWinnerPrompt});
    verifyWaitingForChoice();
    QVERIFY(!game.application().Terminated());
    // The same side as before can be chosen again.
    GameFixture::chooseSide(0);
    QCOMPARE(status(), kYellowStarts);
}

void FlowTest::otherAnswersToReplayEndTheProgram_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addRow("No") << QMessageBox::No;
    QTest::addRow("Esc or closed") << QMessageBox::NoButton;
}

void FlowTest::otherAnswersToReplayEndTheProgram() {
    // Anything but Yes ends the program, and the exit question is not asked on the way.
    QFETCH(QMessageBox::StandardButton, answer);
    GameFixture game;
    ScriptedDialogs dialogs;
    dialogs.answers = {answer};
    GameFixture::chooseSide(1);
    GameFixture::play({1, 4, 2, 5, 3});
    QCOMPARE(dialogs.texts(), QStringList{kWinnerPrompt});
    QVERIFY(game.application().Terminated());
}

void FlowTest::newGameMidMatchClearsAtOnce() {
    GameFixture game;
    ScriptedDialogs dialogs;
    GameFixture::chooseSide(0);
    GameFixture::play({1, 5, 9});
    Form1->Button4->click();
    verifyWaitingForChoice();
    QVERIFY(dialogs.shown.empty());
}

void FlowTest::resetKeepsTheSideToMove() {
    // The reset clears the selection without reporting a choice, and keeps the side to move.
    GameFixture game;
    ScriptedDialogs dialogs;
    GameFixture::chooseSide(0);
    GameFixture::play({1});
    QCOMPARE(sideToMove, cell::kRed);
    Form1->Button4->click();
    QCOMPARE(sideToMove, cell::kRed);
    QCOMPARE(status(), kWaiting);
    QVERIFY(cellsDisabled());
}

void FlowTest::exitQuestion_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("ends");
    QTest::addRow("Yes") << QMessageBox::Yes << true;
    QTest::addRow("No") << QMessageBox::No << false;
    QTest::addRow("Esc or closed") << QMessageBox::NoButton << false;
}

void FlowTest::exitQuestion() {
    // Only Yes ends the program; otherwise the running match goes on unchanged.
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, ends);
    GameFixture game;
    ScriptedDialogs dialogs;
    dialogs.answers = {answer};
    GameFixture::chooseSide(0);
    GameFixture::play({5});
    Form1->Button3->click();
    QCOMPARE(dialogs.texts(), QStringList{kExitQuestion});
    QCOMPARE(dialogs.shown.front().request.caption, QStringLiteral("Confirm"));
    QCOMPARE(game.application().Terminated(), ends);
    QCOMPARE(GameFixture::board(), (CellStates{_, _, _, _, Yl, _, _, _, _}));
    QCOMPARE(status(), kYellowStarts);
}

void FlowTest::missingPiecePictureLeavesTheCellEmpty() {
    // A failed piece load must skip the side change, the cell state and the outcome check.
    GameFixture game;
    ScriptedDialogs dialogs;
    game.removePicture(QStringLiteral("003"));
    GameFixture::chooseSide(0);
    GameFixture::play({5, 5, 1});
    const QString error = openError(game, QStringLiteral("res/003.gif"));
    QCOMPARE(dialogs.texts(), (QStringList{error, error, error}));
    const MessageBoxRequest& report = dialogs.shown.front().request;
    QCOMPARE(report.caption, game.application().Title());
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(GameFixture::board(), CellStates{});
    QCOMPARE(sideToMove, cell::kYellow);
    QVERIFY(cellsEnabled());
}

void FlowTest::missingWinningPictureKeepsTheLineAndRetries() {
    // The move stays done, the status text and the prompt are skipped, and every later move
    // tries the announcement of the same line again.
    GameFixture game;
    ScriptedDialogs dialogs;
    game.removePicture(QStringLiteral("076"));
    GameFixture::chooseSide(0);
    GameFixture::play({1, 4, 2, 5, 3});
    const QString error = openError(game, QStringLiteral("res/076.gif"));
    QCOMPARE(dialogs.texts(), QStringList{error});
    QCOMPARE(GameFixture::board(), (CellStates{Yl, Yl, Yl, Rd, Rd, _, _, _, _}));
    QCOMPARE(status(), kYellowStarts);
    QCOMPARE(sideToMove, cell::kRed);
    GameFixture::play({9});
    QCOMPARE(dialogs.texts(), (QStringList{error, error}));
    QCOMPARE(GameFixture::board(), (CellStates{Yl, Yl, Yl, Rd, Rd, _, _, _, Rd}));
    // Once the picture is back, the next move announces the same yellow line.
    game.writePicture(QStringLiteral("076"), tinyGif());
    dialogs.answers = {QMessageBox::Yes};
    GameFixture::play({6});
    QCOMPARE(dialogs.texts().last(), kWinnerPrompt);
    QCOMPARE(dialogs.shown.back().statusText, QStringLiteral("Жёлтые выиграли!!!"));
}

#ifdef Q_OS_UNIX
// Only POSIX systems let a process's current folder be removed.
void FlowTest::removedGameFolderIsReportedByThePathTried() {
    // Guards against a report that names a file at the root ("/res/032.gif") once the game's
    // folder has gone and with it the current folder's name.
    GameFixture game;
    ScriptedDialogs dialogs;
    GameFixture::chooseSide(1);
    QVERIFY(QDir(game.folder()).removeRecursively());
    GameFixture::play({5});
    QCOMPARE(dialogs.texts(),
             QStringList{QStringLiteral("Cannot open file \"res/032.gif\". No such file or directory.")});
    QCOMPARE(GameFixture::board(), CellStates{});
    QCOMPARE(sideToMove, cell::kRed);
}
#endif

QTEST_MAIN(FlowTest)
#include "tst_ui_flow_match.moc"
