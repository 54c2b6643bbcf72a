#pragma once

// Builds the windows in their fixed order, runs the message loop until the main window is
// closed, then destroys the windows. Returns the process's exit code.
int runTarvelon(int& argc, char** argv);
