/*
 * Defines the AboutBox pointer, initially null, and a constructor that sets the window title.
 */
#include "ui/Unit2.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox() {
    setWindowTitle(QStringLiteral("О программе"));
}
