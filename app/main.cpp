#include <string>
#include <vector>

#include "app/App.h"

int main(int argc, char** argv) {
    // The game plays from the 5-pawn endgame tables once they are built,
    // where the device has the memory for them.
    chooseEndgameTables();
    std::vector<std::string> args(argv + 1, argv + argc);
    return runGame(argc > 0 ? argv[0] : "quillon", args);
}
