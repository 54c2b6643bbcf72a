#include "Startup.h"

int main(int argc, char** argv) {
    return runTarvelon(argc, argv);
}
