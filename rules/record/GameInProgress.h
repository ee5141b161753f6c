#pragma once
// The local game in progress, kept in one file so that a game survives a
// crash or a closed window: what the game scene needs to start the same game
// again (the stored settings it started from, which colour the computer
// plays) and the game so far as a game file.
//
//   Quillon game in progress 1
//   Computer: black
//   Text: "nameJWhite" "Ravo"
//   Number: "NbManches" 3
//
//   Quillon game 1
//   White: "Ravo"
//   ...
//
// Everything up to the first blank line is this file's own header; the rest
// is a game file whose result is "unfinished". The file is replaced
// atomically (a synced temporary file renamed over it, then the folder
// synced), so a crash leaves the previous turn's save or this one. A file
// that does not read back (not this format, moves the rules refuse, a game
// already over) is set aside under a new name, never removed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/record/GameFile.h"

struct GameInProgress {
    static constexpr int kFormat = 1;

    int computer = 0;  // the colours the computer plays: 1 white, 2 black, 3 both, 0 for two people
    std::vector<std::pair<std::string, std::string>> texts;  // stored text settings
    std::vector<std::pair<std::string, int>> numbers;        // stored number settings
    GameFile game;                                           // not finished

    friend bool operator==(const GameInProgress&, const GameInProgress&) = default;
};

std::string writeGameInProgress(const GameInProgress& saved);
// Refuses anything but this format with a game not yet over; the errors of
// the game part carry the line numbers of the whole file.
Parsed<GameInProgress> parseGameInProgress(std::string_view text);

// The file, replaced atomically; false with an error logged.
bool saveGameInProgress(const std::filesystem::path& file, const GameInProgress& saved);

struct LoadedGame {
    std::optional<GameInProgress> game;  // set when the file was there and good
    std::filesystem::path setAside;      // where a damaged file went; empty otherwise
};
// The game of the file: nothing when there is none; a damaged file is renamed
// to "<stem>.damaged-<n><ext>" beside it (the first free n) with a log line.
LoadedGame loadGameInProgress(const std::filesystem::path& file);
// Removes the file; a missing file is no error.
void removeGameInProgress(const std::filesystem::path& file);
