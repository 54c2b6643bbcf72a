#pragma once

#include "toolkit/Forms.h"

// The About box: hidden from start-up, shown modally by the main window's About button.
class TAboutBox : public TForm {
    Q_OBJECT
public:
    TAboutBox();
};

extern TAboutBox* AboutBox;
