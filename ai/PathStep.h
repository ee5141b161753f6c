#pragma once
// One step of a computer turn: x, y = column and row of the point the step acts
// on; z = a direction bit (move the pawn on that point one step that way) or 0
// (a capture choice: name the pawn on that point). Whole numbers held as floats;
// they are truncated when played.
#include <string>
#include <vector>

struct PathStep {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;

    int col() const { return static_cast<int>(x); }
    int row() const { return static_cast<int>(y); }
    int direction() const { return static_cast<int>(z); }
    bool isCaptureChoice() const { return direction() == 0; }

    friend bool operator==(const PathStep&, const PathStep&) = default;
};

// A candidate path: one pawn's move followed through its capture chain, with a
// capture-choice step after every move that left a choice pending.
using Path = std::vector<PathStep>;

inline PathStep makeStep(int col, int row, int direction) {
    return PathStep{static_cast<float>(col), static_cast<float>(row),
                    static_cast<float>(direction)};
}

// "(col;row;dir) " text of one step as the turn log writes it.
std::string describeStep(const PathStep& step);
