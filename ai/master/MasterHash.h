#pragma once
// Zobrist keys of positions at the start of a turn: one random word per
// (colour, point), one for black to move, one per vela master. A position's
// key is the exclusive or of the words of what it holds; it is computed a
// byte of a point set at a time from tables built once from a fixed seed, so
// keys are the same in every run (the endgame file and tests rely on that).
#include <cstdint>

#include "ai/master/MasterRules.h"

namespace MasterHash {

uint64_t pointKey(int colour, int point);  // colour 1 or 2
uint64_t blackToMoveKey();
uint64_t velaKey(int vela);  // 0 for no vela master

uint64_t of(const MasterPosition& p);

}  // namespace MasterHash
