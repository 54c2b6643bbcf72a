// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Controls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "RxGIFAnimator.h"

// The About box: hidden from start-up, shown modally by the main window's About button.
// Borderless, so the user can neither move nor resize it; OK, Enter and Space close it.
class TAboutBox : public TForm {
    Q_OBJECT
public:
    TAboutBox();

    TRzGroupBox* RzGroupBox1;
    TRxGIFAnimator* RxGIFAnimator1;
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Copyright;
    TLabel* Comments;
    TButton* OKButton;

    void OKButtonClick(QObject* Sender);
};

extern TAboutBox* AboutBox;
