#pragma once
// The game: parses the command line, sets up folders and assets, loads the
// start scene and runs the main loop. Returns the process exit code.
#include <string>
#include <vector>

int runGame(const std::string& program, const std::vector<std::string>& args);
