// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "Application.h"
#include "Dialogs.h"
#include "IconFiles.h"
#include "Unit2.h"

#include <QIcon>

TForm1* Form1 = nullptr;

namespace {
// Where each cell's view starts inside its 100 × 100 panel, as the form was designed:
// cells 1 and 4 are three pixels short, cell 4 starts 8 pixels left of its panel's edge.
constexpr std::array<QRect, kCellCount> kCellViewBounds = {{
    {0, 0, 100, 97},
    {0, 0, 105, 105},
    {0, 0, 105, 105},
    {-8, 0, 107, 97},
    {0, 0, 100, 100},
    {0, 0, 100, 100},
    {0, 0, 100, 100},
    {0, 0, 100, 100},
    {0, 0, 100, 100},
}};

constexpr int kCellPitch = 112; // panels at 16, 128 and 240 in the board frame
constexpr int kBoardMargin = 16;
constexpr int kCellSize = 100;
} // namespace

QIcon TForm1::icon() {
    // Read when the title bar first needs it, not while the window is being built.
    std::vector<std::pair<QString, QSize>> files;
    for (int size : {16, 24, 32, 48, 72, 128})
        files.emplace_back(QStringLiteral(":/icons/tarvelon-%1.png").arg(size), QSize(size, size));
    return iconFromFiles(std::move(files));
}

TForm1::TForm1() {
    // Sizable, with system menu, minimize and close, but nothing to maximize it with.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Тарвелон " TARVELON_VERSION));
    setWindowIcon(icon());
    setContextMenuPolicy(Qt::NoContextMenu);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setOuterSize(kOuterSize.width(), kOuterSize.height());
    Position = poDesktopCenter;
    setScrollingClient(kContentSize);
    QWidget* client = Client();

    StatusBar1 = new TStatusBar(client);
    StatusBar1->setPanelText(0, QStringLiteral("Кто же начнёт первым?"));

    RzGroupBox1 = new TRzGroupBox(client);
    RzGroupBox1->setGeometry(8, 8, 353, 353);
    RzGroupBox1->setAccessibleName(QStringLiteral("Игровое поле"));

    std::array<TPanel**, kCellCount> panels = {&Panel1, &Panel2, &Panel3, &Panel4, &Panel5,
                                               &Panel6, &Panel7, &Panel8, &Panel9};
    std::array<TRxGIFAnimator**, kCellCount> views = {&RxGIFAnimator1, &RxGIFAnimator2, &RxGIFAnimator3,
                                                      &RxGIFAnimator4, &RxGIFAnimator5, &RxGIFAnimator6,
                                                      &RxGIFAnimator7, &RxGIFAnimator8, &RxGIFAnimator9};
    using CellHandler = void (TForm1::*)(QObject*);
    constexpr std::array<CellHandler, kCellCount> handlers = {
        &TForm1::RxGIFAnimator1Click, &TForm1::RxGIFAnimator2Click, &TForm1::RxGIFAnimator3Click,
        &TForm1::RxGIFAnimator4Click, &TForm1::RxGIFAnimator5Click, &TForm1::RxGIFAnimator6Click,
        &TForm1::RxGIFAnimator7Click, &TForm1::RxGIFAnimator8Click, &TForm1::RxGIFAnimator9Click};
    for (size_t i = 0; i < kCellCount; ++i) {
        auto* panel = new TPanel(RzGroupBox1);
        const int column = static_cast<int>(i % 3);
        const int row = static_cast<int>(i / 3);
        panel->setGeometry(kBoardMargin + column * kCellPitch, kBoardMargin + row * kCellPitch, kCellSize,
                           kCellSize);
        panel->setColor(Qt::white);
        auto* view = new TRxGIFAnimator(panel, cellPictures_);
        view->setGeometry(kCellViewBounds[i]);
        view->Animate = true;
        view->Center = true;
        view->OnClick = bindHandler(this, handlers[i]);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        view->setObjectName(QStringLiteral("RxGIFAnimator%1").arg(i + 1));
        *panels[i] = panel;
        *views[i] = view;
        cellPanels_[i] = panel;
        cellViews_[i] = view;
    }

    RzGroupBox2 = new TRzGroupBox(client);
    RzGroupBox2->setGeometry(368, 8, 209, 73);
    RzRadioGroup1 = new TRzRadioGroup(QStringLiteral("Кто начинает?"),
                                      {QStringLiteral("Жёлтые"), QStringLiteral("Красные")}, RzGroupBox2);
    RzRadioGroup1->setGeometry(8, 8, 193, 57);
    RzRadioGroup1->OnClick = bindHandler(this, &TForm1::RzRadioGroup1Click);

    RzGroupBox3 = new TRzGroupBox(client);
    RzGroupBox3->setGeometry(368, 88, 209, 273);
    Button3 = new TButton(QStringLiteral("Выход из игры"), RzGroupBox3);
    Button3->setGeometry(16, 200, 177, 57);
    Button3->OnClick = bindHandler(this, &TForm1::Button3Click);
    Button4 = new TButton(QStringLiteral("Начать новую игру"), RzGroupBox3);
    Button4->setGeometry(16, 24, 177, 57);
    Button4->OnClick = bindHandler(this, &TForm1::Button4Click);
    Button1 = new TButton(QStringLiteral("О программе"), RzGroupBox3);
    Button1->setGeometry(16, 112, 177, 57);
    Button1->OnClick = bindHandler(this, &TForm1::Button1Click);
    // The only tab stops, in this order; the focus starts on the exit button.
    QWidget::setTabOrder(Button3, Button4);
    QWidget::setTabOrder(Button4, Button1);
    Button3->setFocus(Qt::OtherFocusReason);

    // A status bar taller than the classic one, for a large system font, lies below the frames
    // as the classic one does: the content grows by the difference instead of being overlapped.
    StatusBar1->resize(kContentSize.width(), StatusBar1->height());
    client->setMinimumSize(kContentSize + QSize(0, StatusBar1->height() - TStatusBar::kDefaultHeight));
    alignBottom(StatusBar1);

    // Named as in the form's design, so that tools and tests can find each control.
    setObjectName(QStringLiteral("Form1"));
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    RzRadioGroup1->setObjectName(QStringLiteral("RzRadioGroup1"));
    RzGroupBox3->setObjectName(QStringLiteral("RzGroupBox3"));
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4->setObjectName(QStringLiteral("Button4"));
    Button1->setObjectName(QStringLiteral("Button1"));

    OnCreate = bindHandler(this, &TForm1::FormCreate);
}

// The game flow: the window's reactions to the user, from the start-side choice to the
// announced result.

std::int32_t sideToMove = cell::kEmpty;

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

void TForm1::nameCell(int cell, bool winning) {
    // What a screen reader says of a cell: its number and what it shows. The view itself never
    // looks at its Tag; the window knows what it loaded there.
    QString shows;
    switch (cellView(cell)->Tag) {
    case cell::kYellow:
        shows = QStringLiteral("жёлтые");
        break;
    case cell::kRed:
        shows = QStringLiteral("красные");
        break;
    default:
        shows = QStringLiteral("пусто");
        break;
    }
    if (winning)
        shows += QStringLiteral(", выигрышная линия");
    cellView(cell)->setAccessibleName(QStringLiteral("Клетка %1: %2").arg(cell).arg(shows));
}

void TForm1::setCellsEnabled(bool enabled) {
    for (int cell = 1; cell <= kCellCount; ++cell)
        cellView(cell)->setEnabled(enabled);
}

void TForm1::FormCreate(QObject*) {
    for (int cell = 1; cell <= kCellCount; ++cell)
        cellView(cell)->Tag = cell::kEmpty;
    setCellsEnabled(false);
    for (int cell = 1; cell <= kCellCount; ++cell) {
        cellView(cell)->Image().Clear();
        nameCell(cell);
    }
    RzRadioGroup1->setEnabled(true);
    StatusBar1->setPanelText(0, QStringLiteral("Кто же начнёт первым?"));
    RzRadioGroup1->setItemIndex(-1);
}

void TForm1::RzRadioGroup1Click(QObject*) {
    // Two separate tests, as the choice was first written; only one can match.
    if (RzRadioGroup1->ItemIndex() == 0) {
        sideToMove = cell::kYellow;
        StatusBar1->setPanelText(0, QStringLiteral("Жёлтые начинают! Поехали!"));
        setCellsEnabled(true);
        RzRadioGroup1->setEnabled(false);
    }
    if (RzRadioGroup1->ItemIndex() == 1) {
        sideToMove = cell::kRed;
        StatusBar1->setPanelText(0, QStringLiteral("Красные начинают! Поехали!"));
        setCellsEnabled(true);
        RzRadioGroup1->setEnabled(false);
    }
}

void TForm1::cellClick(int cell) {
    TRxGIFAnimator* view = cellView(cell);
    if (view->Tag != cell::kEmpty) {
        ShowMessage(QStringLiteral("Поле уже занято! Попробуй другое."));
        return;
    }
    // The picture is loaded first: if it fails, the board and the side to move stay as they were.
    const std::int32_t piece = pieceOf(sideToMove);
    view->Image().LoadFromFile(piece == cell::kYellow ? kYellowPiecePicture : kRedPiecePicture);
    sideToMove = sideAfter(piece);
    view->Tag = piece;
    nameCell(cell);
    winner(view);
}

void TForm1::winner(QObject*) {
    const Outcome outcome = outcomeOf(cellStates());
    QString prompt;
    switch (outcome.kind) {
    case Outcome::Kind::None:
        return;
    case Outcome::Kind::Win: {
        const bool yellow = outcome.side == cell::kYellow;
        for (int cell : outcome.line) {
            cellView(cell)->Image().LoadFromFile(yellow ? kYellowWinningPicture : kRedWinningPicture);
            nameCell(cell, true);
        }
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
    if (ConfirmationDlg(prompt) == mrYes)
        FormCreate(this);
    else
        Close();
}

void TForm1::Button4Click(QObject* Sender) {
    FormCreate(Sender);
}

void TForm1::Button3Click(QObject*) {
    if (ConfirmationDlg(QStringLiteral("Ты правда хочешь выйти?")) == mrYes)
        Close();
}

void TForm1::Button1Click(QObject*) {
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
