#pragma once
// The Elo difference a series of games shows, with its 95 % interval: the
// logistic model, draws counting half, and Wilson's score interval on the
// fraction of points (docs/ai.md has the formula).
#include <string>

struct EloEstimate {
    double score = 0.5;  // points per game, a draw counting half
    double elo = 0;      // infinite when every game was won or lost
    double low = 0;      // the 95 % interval; infinite on the open side
    double high = 0;
};

// The difference of a player who won, drew and lost these games, against its
// opponent. No games: 0 with an interval of the whole line.
EloEstimate eloEstimate(int wins, int draws, int losses);

// "+123 [+80, +170]", with "inf" on an open side.
std::string eloText(const EloEstimate& e);
