// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Forms.h"

#include <functional>

class TApplication;

// How the system asked for the main window to be shown when the program was started. Windows
// passes a show command (maximized, minimized) to every program; an X11 launcher has no such
// thing, so there the window is always shown normally and the window manager's own rules apply.
TShowCommand startupShowCommand();

// The start-up and the end of the program on an existing application object: builds the windows
// with createForms (the first one becomes the main window), shows the main window as told, runs
// the message loop until the program is told to end, then destroys the windows, the one created
// last first. Returns the exit code: 0, or 1 when the windows could not be built. Meanwhile
// SIGTERM, SIGHUP and SIGINT close the main window, so they end the program in the same order
// and with the same exit code 0 as its close box.
int runApplication(TApplication& application, TShowCommand show,
                   const std::function<void(TApplication&)>& createForms);

// What Qt is given of the command line: the program's name alone. The program takes no
// arguments, and none of Qt's own options (-reverse, -style, -geometry, -platform …) may act.
struct ProgramNameOnly {
    ProgramNameOnly(int argc, char** argv);
    int argc = 1;
    char* argv[2];
};

// While it lives, a fatal error of Qt (no display, no usable platform: Qt would abort) is written
// to stderr with the program's name, and the process ends with exit code 1, as for windows that
// cannot be built. Other messages go where they went before.
class FatalStartUpErrorsExitWithOne {
public:
    explicit FatalStartUpErrorsExitWithOne(const char* programFile);
    ~FatalStartUpErrorsExitWithOne();
    FatalStartUpErrorsExitWithOne(const FatalStartUpErrorsExitWithOne&) = delete;
    FatalStartUpErrorsExitWithOne& operator=(const FatalStartUpErrorsExitWithOne&) = delete;
};

// The program: Qt and the application object, the main window and the About box.
int runTarvelon(int argc, char** argv);
