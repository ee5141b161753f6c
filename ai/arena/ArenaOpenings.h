#pragma once
// The arena's opening book: starting positions for measuring the characters,
// each the first two turns of a game (white's, then black's), one opening per
// line in the game's notation ("1. f3-e3W e4-f3A"). Games from a book start
// from positions a shallow search calls roughly even, so a pairing measures
// the players and not the one opening both always meet.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/master/MasterRules.h"
#include "rules/record/Notation.h"

struct ArenaOpening {
    GameRecord record;     // two turns, white first, no vela
    MasterPosition after;  // the position they lead to, white to move
    int line = 0;          // in the book
};

// Reads a book: every line not empty is one opening of exactly two turns,
// white first, that the rules allow. The first line that is not refuses the
// whole book, with its line.
Parsed<std::vector<ArenaOpening>> parseOpeningBook(std::string_view text);
// The book in a file; an unreadable file gives an error at line 0.
Parsed<std::vector<ArenaOpening>> loadOpeningBook(const std::filesystem::path& file);

// The book kept with the sources (bench/arena/openings.txt).
std::filesystem::path defaultOpeningBook();

// A turn of the master's steps from `before`, as the notation writes it (the
// kind of every capture read from the pawns it removes or the line it names).
Turn notationTurn(const MasterPosition& before, const std::vector<MasterStep>& steps);
