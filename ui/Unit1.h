// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Controls.h"
#include "Forms.h"
#include "Rules.h"
#include "RxGIFAnimator.h"

#include <QFont>
#include <QIcon>
#include <QSize>
#include <array>
#include <cstdint>

// The side to move: yellow or red, 0 until the first start-side choice. A new game keeps it.
extern std::int32_t sideToMove;

// The main window. Its controls hold the state of a match: each cell's state is the Tag of its
// view. Built, and its reactions to the user (the game flow) handled, in Unit1.cpp.
class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();

    TStatusBar* StatusBar1;
    TRzGroupBox* RzGroupBox1;
    TPanel* Panel1;
    TRxGIFAnimator* RxGIFAnimator1;
    TPanel* Panel2;
    TRxGIFAnimator* RxGIFAnimator2;
    TPanel* Panel3;
    TRxGIFAnimator* RxGIFAnimator3;
    TPanel* Panel4;
    TRxGIFAnimator* RxGIFAnimator4;
    TPanel* Panel5;
    TRxGIFAnimator* RxGIFAnimator5;
    TPanel* Panel6;
    TRxGIFAnimator* RxGIFAnimator6;
    TPanel* Panel7;
    TRxGIFAnimator* RxGIFAnimator7;
    TPanel* Panel8;
    TRxGIFAnimator* RxGIFAnimator8;
    TPanel* Panel9;
    TRxGIFAnimator* RxGIFAnimator9;
    TRzGroupBox* RzGroupBox2;
    TRzRadioGroup* RzRadioGroup1;
    TRzGroupBox* RzGroupBox3;
    TButton* Button3;
    TButton* Button4;
    TButton* Button1;

    void RzRadioGroup1Click(QObject* Sender);
    void FormCreate(QObject* Sender);
    void Button4Click(QObject* Sender);
    void winner(QObject* Sender);
    void RxGIFAnimator1Click(QObject* Sender);
    void RxGIFAnimator2Click(QObject* Sender);
    void RxGIFAnimator3Click(QObject* Sender);
    void RxGIFAnimator4Click(QObject* Sender);
    void RxGIFAnimator5Click(QObject* Sender);
    void RxGIFAnimator6Click(QObject* Sender);
    void RxGIFAnimator7Click(QObject* Sender);
    void RxGIFAnimator8Click(QObject* Sender);
    void RxGIFAnimator9Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void Button1Click(QObject* Sender);

    // The view of cell 1 to 9.
    TRxGIFAnimator* cellView(int cell) const { return cellViews_.at(static_cast<size_t>(cell - 1)); }
    TPanel* cellPanel(int cell) const { return cellPanels_.at(static_cast<size_t>(cell - 1)); }

    // The window's size with its frame, and the content of its client area, status bar
    // included: a smaller client area scrolls it, a larger one shows background.
    static constexpr QSize kOuterSize{590, 416};
    static constexpr QSize kContentSize{577, 380};
    // The title bar's icon: a glossy round yellow button with a white power symbol.
    static QIcon icon();

private:
    void cellClick(int cell);
    void setCellsEnabled(bool enabled);
    // Gives a cell's view the accessible name that tells its number and what it shows.
    void nameCell(int cell, bool winning = false);
    CellStates cellStates() const;

    std::array<TRxGIFAnimator*, kCellCount> cellViews_{};
    std::array<TPanel*, kCellCount> cellPanels_{};
    // The cells hold a picture that several of them show once, and compose its frames together.
    std::shared_ptr<PictureSharing> cellPictures_ = std::make_shared<PictureSharing>();
};

extern TForm1* Form1;
