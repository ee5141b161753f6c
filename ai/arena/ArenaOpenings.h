#pragma once
// The arena's opening book: starting positions for measuring the characters,
// each the first whole rounds of a game (white's turn, then black's; the
// book kept with the sources has two rounds), written in the game's notation
// ("1. d2-e3A d3-d2A" on one line a round) with a blank line between two
// openings. Games from a book start from positions a shallow search calls
// roughly even, so a pairing measures the players and not the one opening
// both always meet.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/master/MasterRules.h"
#include "rules/record/Notation.h"

struct ArenaOpening {
    GameRecord record;     // whole rounds, white first, no vela
    MasterPosition after;  // the position they lead to, white to move
    int line = 0;          // in the book
};

// Reads a book: every block of lines between blank lines is one opening of
// whole rounds, white first, that the rules allow, and no result. The first
// block that is not refuses the whole book, with its line.
Parsed<std::vector<ArenaOpening>> parseOpeningBook(std::string_view text);
// The book in a file; an unreadable file gives an error at line 0.
Parsed<std::vector<ArenaOpening>> loadOpeningBook(const std::filesystem::path& file);

// The book kept with the sources (bench/arena/openings.txt).
std::filesystem::path defaultOpeningBook();

// A turn of the master's steps from `before`, as the notation writes it (the
// kind of every capture read from the pawns it removes or the line it names).
Turn notationTurn(const MasterPosition& before, const std::vector<MasterStep>& steps);
