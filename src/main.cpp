// Plenova start-up. The command line and the window arrive with their own
// modules; for now the program prints its version and the facts of its
// name-fold table, the part of the engine that needs no scan source.
#include <cstdio>
#include <cstring>

#include "engine/name_fold.h"

int main(int argc, char** argv) {
    plenova::InitNameFoldTable();
    std::printf("Plenova %s\n", PLENOVA_VERSION);
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) return 0;
    std::printf(
        "No scanner is built yet: the record store, folder totals, name ordering and\n"
        "diagnostic log are in place and covered by `make test`.\n");
    return 0;
}
