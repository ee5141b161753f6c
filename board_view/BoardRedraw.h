#pragma once
// Puts the board's pictures back in line with the main board after it was
// set to an earlier state without its events (a take-back): the pawns and the
// marks are drawn from the board at once, and the trails of the turn are
// drawn again from the moves of the turn that are still on the board, as the
// board reported them when they were made.
#include <vector>

namespace engine {
class GameObject;
}

struct TrailStep {
    int col = 0;  // the point left
    int row = 0;
    float angle = 0.0f;  // the step's angle in degrees
    int count = 0;       // the step's number in the turn
};

// Every point, mark and trail under `boardRoot`.
void redrawBoardView(engine::GameObject& boardRoot, const std::vector<TrailStep>& turnSteps);
