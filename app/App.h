#pragma once
// The game: parses the command line, sets up folders and assets, loads the
// start scene and runs the main loop. Returns the process exit code.
#include <string>
#include <vector>

int runGame(const std::string& program, const std::vector<std::string>& args);

// Sets the largest endgame tables the master goes on to on this device: the
// 5-pawn tables take about 93 MiB while they are built and 44 MiB after, so
// only a device of the highest memory-based quality level (or one that does
// not tell its memory) builds them; a smaller one keeps to the 4-pawn tables
// and says so in the log.
void chooseEndgameTables();
