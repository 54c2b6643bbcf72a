// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

// Hands the command line to runTarvelon and returns its exit code.
int main(int argc, char** argv) {
    return runTarvelon(argc, argv);
}
