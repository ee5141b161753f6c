#include <string>
#include <vector>

#include "ai/master/MasterEndgames.h"
#include "app/App.h"

int main(int argc, char** argv) {
    // The game plays from the 5-pawn endgame tables once they are built.
    MasterEndgames::setSharedLimit(MasterEndgames::kMaxPawns);
    std::vector<std::string> args(argv + 1, argv + argc);
    return runGame(argc > 0 ? argv[0] : "quillon", args);
}
