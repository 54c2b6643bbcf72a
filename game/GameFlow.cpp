// The game flow: the main window's reactions to the user, from the start-side choice to the
// announced result.
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

// The board lives in the cells' Tags and the turn in sideToMove, and the handlers here work on
// those two. FormCreate empties and disables the cells; RzRadioGroup1Click then sets the side and
// enables them. A click on a cell goes to cellClick, which places a piece and calls winner, and
// winner returns while the game is open, or else announces the result and either starts again
// through FormCreate or closes the window.
std::int32_t sideToMove = kEmpty;

namespace {
const QString kYellowPiecePicture = QStringLiteral("res/003.gif");
const QString kRedPiecePicture = QStringLiteral("res/032.gif");
const QString kYellowWinningPicture = QStringLiteral("res/076.gif");
const QString kRedWinningPicture = QStringLiteral("res/034.gif");
} // namespace

CellStates TForm1::cellStates() const {
    CellStates cells{};
    for (int cell = 1; cell <= kCellCount; ++cell)
        cells[static_cast<size_t>(cell - 1)] = cellView(cell)->Tag;
    return cells;
}

void TForm1::setCellsEnabled(bool enabled) {
    for (int cell = 1; cell <= kCellCount; ++cell)
        cellView(cell)->setEnabled(enabled);
}

void TForm1::FormCreate(QObject*) {
    for (int cell = 1; cell <= kCellCount; ++cell)
        cellView(cell)->Tag = kEmpty;
    // sideToMove keeps its value from the last game; with the cells disabled it isn't used until a
    // side is chosen.
    setCellsEnabled(false);
    for (int cell = 1; cell <= kCellCount; ++cell)
        cellView(cell)->Image().Clear();
    RzRadioGroup1->setEnabled(true);
    StatusBar1->setPanelText(0, QStringLiteral("Кто же начнёт первым?"));
    // Index -1 matches neither test in RzRadioGroup1Click, so clearing the choice starts no game.
    RzRadioGroup1->setItemIndex(-1);
}

void TForm1::RzRadioGroup1Click(QObject*) {
    // Two separate tests, as the choice was first written; only one can match.
    if (RzRadioGroup1->ItemIndex() == 0) {
        sideToMove = kYellow;
        StatusBar1->setPanelText(0, QStringLiteral("Жёлтые начинают! Поехали!"));
        setCellsEnabled(true);
        // The choice stays locked until FormCreate, so the turn can't be changed in mid-game.
        RzRadioGroup1->setEnabled(false);
    }
    if (RzRadioGroup1->ItemIndex() == 1) {
        sideToMove = kRed;
        StatusBar1->setPanelText(0, QStringLiteral("Красные начинают! Поехали!"));
        setCellsEnabled(true);
        RzRadioGroup1->setEnabled(false);
    }
}

void TForm1::cellClick(int cell) {
    TRxGIFAnimator* view = cellView(cell);
    // Occupied cells stay enabled, so a click on one arrives here and leaves the turn unchanged.
    if (view->Tag != kEmpty) {
        ShowMessage(QStringLiteral("Поле уже занято! Попробуй другое."));
        return;
    }
    // The picture is loaded first: if it fails, the board and the side to move stay as they were.
    const std::int32_t piece = pieceOf(sideToMove);
    view->Image().LoadFromFile(piece == kYellow ? kYellowPiecePicture : kRedPiecePicture);
    sideToMove = sideAfter(piece);
    // Set before winner is called, because winner reads the board back from the Tags.
    view->Tag = piece;
    winner(view);
}

void TForm1::winner(QObject*) {
    const Outcome outcome = outcomeOf(cellStates());
    QString prompt;
    switch (outcome.kind) {
    case Outcome::Kind::None:
        return;
    case Outcome::Kind::Win: {
        const bool yellow = outcome.side == kYellow;
        // Only the pictures change: for the line {1, 5, 9} those three cells get the winning
        // picture and keep their Tags.
        for (int cell : outcome.line)
            cellView(cell)->Image().LoadFromFile(yellow ? kYellowWinningPicture : kRedWinningPicture);
        StatusBar1->setPanelText(0, yellow ? QStringLiteral("Жёлтые выиграли!!!")
                                           : QStringLiteral("Красные выиграли!!!"));
        prompt = QStringLiteral("У нас есть победитель! Повторим?");
        break;
    }
    case Outcome::Kind::Draw:
        StatusBar1->setPanelText(0, QStringLiteral("Победила дружба!!!"));
        prompt = QStringLiteral("Ничья! Повторим?");
        break;
    }
    // FormCreate empties the board and waits for a new choice of side; any answer but yes closes
    // the window.
    if (ConfirmationDlg(prompt) == mrYes)
        FormCreate(this);
    else
        Close();
}

void TForm1::Button4Click(QObject* Sender) {
    // Starts again without asking, even in mid-game.
    FormCreate(Sender);
}

void TForm1::Button3Click(QObject*) {
    if (ConfirmationDlg(QStringLiteral("Ты правда хочешь выйти?")) == mrYes)
        Close();
}

void TForm1::Button1Click(QObject*) {
    // Start-up creates AboutBox before it runs the message loop.
    AboutBox->ShowModal();
}

void TForm1::RxGIFAnimator1Click(QObject*) {
    cellClick(1);
}
void TForm1::RxGIFAnimator2Click(QObject*) {
    cellClick(2);
}
void TForm1::RxGIFAnimator3Click(QObject*) {
    cellClick(3);
}
void TForm1::RxGIFAnimator4Click(QObject*) {
    cellClick(4);
}
void TForm1::RxGIFAnimator5Click(QObject*) {
    cellClick(5);
}
void TForm1::RxGIFAnimator6Click(QObject*) {
    cellClick(6);
}
void TForm1::RxGIFAnimator7Click(QObject*) {
    cellClick(7);
}
void TForm1::RxGIFAnimator8Click(QObject*) {
    cellClick(8);
}
void TForm1::RxGIFAnimator9Click(QObject*) {
    cellClick(9);
}
