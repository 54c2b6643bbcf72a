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
// last first. Returns the exit code: 0, or 1 when the windows could not be built.
int runApplication(TApplication& application, TShowCommand show,
                   const std::function<void(TApplication&)>& createForms);

// The program: Qt and the application object, the main window and the About box.
int runTarvelon(int& argc, char** argv);
