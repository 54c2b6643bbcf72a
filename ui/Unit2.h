#pragma once

#include "Controls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "RxGIFAnimator.h"

class QShowEvent;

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

    // The result a click on OKButton gives the modal showing.
    static constexpr int OKButtonModalResult = mrOk;

    void OKButtonClick(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool placed_ = false;
};

extern TAboutBox* AboutBox;
